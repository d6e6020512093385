// The peers of the simple controls: label, group box, check box, check group, combo box, progress
// bar, status bar, page control and its pages, spin edit, labelled edit, arrow, button.
#include <cassert>
#include <cmath>

#include "toolkit/DisplayText.h"
#include "toolkit/Grid.h"
#include "toolkit/gtk2/GtkPeers.h"

namespace tk::gtk2 {
namespace {

template <class T>
T& As(Control& c) {
  return static_cast<T&>(c);
}

class LabelPeer : public ControlPeer {
 public:
  explicit LabelPeer(Control& c) : ControlPeer(c) {
    widget_ = gtk_label_new("");
    gtk_misc_set_alignment(GTK_MISC(widget_), 0, 0);
    // A line wider than the label goes on below rather than being cut off.
    gtk_label_set_line_wrap(GTK_LABEL(widget_), TRUE);
    Own(widget_);
  }

 protected:
  void Mirror(Change what) override {
    if (what == Change::Caption) gtk_label_set_text(GTK_LABEL(widget_), control_.Caption().c_str());
  }
};

// A frame with its caption, in a GtkFixed that also holds the children over the frame.
class FramePeer : public ControlPeer {
 public:
  explicit FramePeer(Control& c) : ControlPeer(c) {
    box_ = gtk_fixed_new();
    widget_ = gtk_frame_new(nullptr);
    gtk_fixed_put(GTK_FIXED(box_), widget_, 0, 0);
    gtk_widget_show(widget_);
    Own(box_);
    Own(widget_);
  }
  GtkWidget* Outer() const override { return box_; }
  GtkFixed* ChildBox() const override { return GTK_FIXED(box_); }

 protected:
  void Mirror(Change what) override {
    if (what == Change::Caption)
      gtk_frame_set_label(GTK_FRAME(widget_), control_.Caption().empty() ? nullptr : control_.Caption().c_str());
  }
  void MirrorBounds() override {
    ControlPeer::MirrorBounds();
    gtk_widget_set_size_request(widget_, control_.Width, control_.Height);
  }
  void MirrorSensitive() override {
    ControlPeer::MirrorSensitive();
    gtk_widget_set_sensitive(widget_, control_.IsEnabled());
  }
  GtkWidget* box_;
};

class CheckBoxPeer : public ControlPeer {
 public:
  explicit CheckBoxPeer(Control& c) : ControlPeer(c) {
    widget_ = gtk_check_button_new_with_label("");
    Own(widget_);
    g_signal_connect(widget_, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer self) {
                       auto* p = static_cast<CheckBoxPeer*>(self);
                       if (p->mirroring_) return;
                       bool checked = gtk_toggle_button_get_active(b);
                       UserAction([&] { As<TCheckBox>(p->control_).UserSetChecked(checked); });
                       p->Update(Change::Checked);  // the component may have refused
                     }),
                     this);
  }

 protected:
  void Mirror(Change what) override {
    if (what == Change::Caption)
      gtk_button_set_label(GTK_BUTTON(widget_), control_.Caption().c_str());
    else if (what == Change::Checked)
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget_), As<TCheckBox>(control_).Checked());
  }
};

class CheckGroupPeer : public FramePeer {
 public:
  explicit CheckGroupPeer(Control& c) : FramePeer(c) {
    auto& group = As<TCheckGroup>(c);
    for (size_t i = 0; i < group.Items.size(); ++i) {
      GtkWidget* check = gtk_check_button_new_with_label(group.Items[i].c_str());
      Own(check);
      g_object_set_data(G_OBJECT(check), "qorvel-index", GINT_TO_POINTER(static_cast<int>(i)));
      g_signal_connect(check, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer self) {
                         auto* p = static_cast<CheckGroupPeer*>(self);
                         if (p->mirroring_) return;
                         int index = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "qorvel-index"));
                         bool checked = gtk_toggle_button_get_active(b);
                         UserAction([&] { As<TCheckGroup>(p->control_).UserSetChecked(index, checked); });
                         p->Update(Change::Checked);
                       }),
                       this);
      gtk_fixed_put(GTK_FIXED(box_), check, 0, 0);
      gtk_widget_show(check);
      checks_.push_back(check);
    }
  }

 protected:
  void Mirror(Change what) override {
    FramePeer::Mirror(what);
    auto& group = As<TCheckGroup>(control_);
    assert(group.Items.size() == checks_.size() && "the items are fixed once the peer exists");
    if (what == Change::Checked)
      for (size_t i = 0; i < checks_.size(); ++i)
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(checks_[i]), group.Checked(static_cast<int>(i)));
  }
  void MirrorBounds() override {
    FramePeer::MirrorBounds();
    if (checks_.empty()) return;
    // One item per line, sharing the client area.
    TRect client = control_.ClientRect();
    int line = client.Height / static_cast<int>(checks_.size());
    for (size_t i = 0; i < checks_.size(); ++i) {
      gtk_fixed_move(GTK_FIXED(box_), checks_[i], client.Left + 4, client.Top + static_cast<int>(i) * line);
      gtk_widget_set_size_request(checks_[i], std::max(client.Width - 8, 1), std::min(line, 24));
    }
  }

 private:
  std::vector<GtkWidget*> checks_;
};

class ComboBoxPeer : public ControlPeer {
 public:
  explicit ComboBoxPeer(Control& c) : ControlPeer(c) {
    auto& combo = As<TComboBox>(c);
    editable_ = combo.Style == TComboBoxStyle::csDropDown;
    widget_ = editable_ ? gtk_combo_box_entry_new_text() : gtk_combo_box_new_text();
    Own(widget_);
    if (editable_) {
      GtkWidget* entry = gtk_bin_get_child(GTK_BIN(widget_));
      g_signal_connect(entry, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer self) {
                         auto* p = static_cast<ComboBoxPeer*>(self);
                         if (p->mirroring_) return;
                         std::string text = gtk_entry_get_text(GTK_ENTRY(e));
                         UserAction([&] { As<TComboBox>(p->control_).UserTypeText(text); });
                       }),
                       this);
      entry_ = entry;
      Own(entry_);
    } else {
      // The item's text keeps no padding above and below: the list's 24 pixels hold it whole.
      GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(widget_));
      for (GList* l = cells; l; l = l->next) g_object_set(l->data, "ypad", 0, nullptr);
      g_list_free(cells);
      g_signal_connect(widget_, "changed", G_CALLBACK(+[](GtkComboBox* box, gpointer self) {
                         auto* p = static_cast<ComboBoxPeer*>(self);
                         if (p->mirroring_) return;
                         int index = gtk_combo_box_get_active(box);
                         UserAction([&] { As<TComboBox>(p->control_).UserSelect(index); });
                         p->Update(Change::ItemIndex);
                       }),
                       this);
    }
  }

 protected:
  void Mirror(Change what) override {
    auto& combo = As<TComboBox>(control_);
    GtkComboBox* box = GTK_COMBO_BOX(widget_);
    if (what == Change::Items) {
      GtkListStore* store = GTK_LIST_STORE(gtk_combo_box_get_model(box));
      gtk_list_store_clear(store);
      for (const std::string& item : combo.Items()) gtk_combo_box_append_text(box, item.c_str());
      what = Change::Text;
    }
    if (what == Change::ItemIndex || what == Change::Text) {
      if (gtk_combo_box_get_active(box) != combo.ItemIndex()) gtk_combo_box_set_active(box, combo.ItemIndex());
      if (entry_ && combo.Text() != gtk_entry_get_text(GTK_ENTRY(entry_)))
        gtk_entry_set_text(GTK_ENTRY(entry_), combo.Text().c_str());
    }
  }

 private:
  bool editable_;
  GtkWidget* entry_ = nullptr;
};

class ProgressBarPeer : public ControlPeer {
 public:
  explicit ProgressBarPeer(Control& c) : ControlPeer(c) {
    widget_ = gtk_progress_bar_new();
    Own(widget_);
  }

 protected:
  void Mirror(Change what) override {
    if (what != Change::Position) return;
    auto& bar = As<TProgressBar>(control_);
    double span = bar.Max - bar.Min;
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(widget_), span > 0 ? (bar.Position() - bar.Min) / span : 0);
  }
};

// The panels as sunken frames with a label each, at their stored widths.
class StatusBarPeer : public ControlPeer {
 public:
  explicit StatusBarPeer(Control& c) : ControlPeer(c) {
    widget_ = gtk_fixed_new();
    Own(widget_);
    for (size_t i = 0; i < As<TStatusBar>(c).Panels.size(); ++i) {
      GtkWidget* frame = gtk_frame_new(nullptr);
      gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
      GtkWidget* label = gtk_label_new("");
      gtk_misc_set_alignment(GTK_MISC(label), 0, 0.5);
      gtk_misc_set_padding(GTK_MISC(label), 2, 0);
      // The last panel shows a file name: one too long loses its start, so its own name stays.
      if (i + 1 == As<TStatusBar>(c).Panels.size()) gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_START);
      gtk_container_add(GTK_CONTAINER(frame), label);
      gtk_fixed_put(GTK_FIXED(widget_), frame, 0, 0);
      gtk_widget_show_all(frame);
      frames_.push_back(frame);
      labels_.push_back(label);
    }
  }

 protected:
  void Mirror(Change what) override {
    if (what != Change::Panels) return;
    auto& bar = As<TStatusBar>(control_);
    // A panel can show a file name, which need not be UTF-8.
    for (size_t i = 0; i < labels_.size() && i < bar.Panels.size(); ++i) {
      std::string shown = DisplayText(bar.Panels[i].Text);
      if (shown != gtk_label_get_text(GTK_LABEL(labels_[i]))) gtk_label_set_text(GTK_LABEL(labels_[i]), shown.c_str());
    }
  }
  void MirrorBounds() override {
    ControlPeer::MirrorBounds();
    auto& bar = As<TStatusBar>(control_);
    int x = 0;
    for (size_t i = 0; i < frames_.size(); ++i) {
      // The last panel reaches the bar's right edge.
      int width = i + 1 == frames_.size() ? std::max(control_.Width - x, bar.Panels[i].Width) : bar.Panels[i].Width;
      gtk_fixed_move(GTK_FIXED(widget_), frames_[i], x, 0);
      gtk_widget_set_size_request(frames_[i], width, control_.Height);
      x += width;
    }
  }

 private:
  std::vector<GtkWidget*> frames_, labels_;
};

class TabSheetPeer : public ControlPeer {
 public:
  explicit TabSheetPeer(Control& c) : ControlPeer(c) {
    widget_ = gtk_fixed_new();
    // Its own window clips the page's children to the room the notebook gives the page.
    gtk_fixed_set_has_window(GTK_FIXED(widget_), TRUE);
    tab_ = gtk_label_new("");
    Own(widget_);
    Own(tab_);
    // The notebook gives the page what its tabs leave, which depends on the theme's tabs; the
    // page's controls are laid out in that room.
    g_signal_connect(widget_, "size-allocate", G_CALLBACK(+[](GtkWidget*, GtkAllocation* a, gpointer self) {
                       Control& sheet = static_cast<TabSheetPeer*>(self)->control_;
                       if (a->width > 1 && a->height > 1 && (a->width != sheet.Width || a->height != sheet.Height))
                         sheet.SetBounds(sheet.Left, sheet.Top, a->width, a->height);
                     }),
                     this);
  }
  GtkFixed* ChildBox() const override { return GTK_FIXED(widget_); }
  GtkWidget* Tab() const { return tab_; }

 protected:
  void Mirror(Change what) override {
    if (what == Change::Caption) gtk_label_set_text(GTK_LABEL(tab_), control_.Caption().c_str());
  }
  void MirrorBounds() override { gtk_widget_set_size_request(widget_, control_.Width, control_.Height); }

 private:
  GtkWidget* tab_;
};

class PageControlPeer : public ControlPeer {
 public:
  explicit PageControlPeer(Control& c) : ControlPeer(c) {
    widget_ = gtk_notebook_new();
    Own(widget_);
    // After the notebook's own handler, so that the page shown is already the new one.
    g_signal_connect_after(widget_, "switch-page", G_CALLBACK(+[](GtkNotebook*, gpointer, guint page, gpointer self) {
                             auto* p = static_cast<PageControlPeer*>(self);
                             if (p->mirroring_) return;
                             UserAction([&] { As<TPageControl>(p->control_).UserSelectPage(static_cast<int>(page)); });
                             p->Update(Change::TabIndex);
                           }),
                           this);
  }
  bool AdoptChild(ControlPeer& child) override {
    auto* sheet = dynamic_cast<TabSheetPeer*>(&child);
    if (!sheet) return false;
    Guard guard(mirroring_);
    gtk_notebook_append_page(GTK_NOTEBOOK(widget_), sheet->Outer(), sheet->Tab());
    gtk_widget_show(sheet->Tab());
    return true;
  }

 protected:
  void Mirror(Change what) override {
    if (what != Change::TabIndex) return;
    int index = As<TPageControl>(control_).TabIndex();
    if (gtk_notebook_get_current_page(GTK_NOTEBOOK(widget_)) != index)
      gtk_notebook_set_current_page(GTK_NOTEBOOK(widget_), index);
  }
};

class SpinEditPeer : public ControlPeer {
 public:
  explicit SpinEditPeer(Control& c) : ControlPeer(c) {
    auto& spin = As<TSpinEdit>(c);
    widget_ = gtk_spin_button_new_with_range(spin.MinValue(), spin.MaxValue(), 1);
    gtk_spin_button_set_digits(GTK_SPIN_BUTTON(widget_), 0);
    gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(widget_), TRUE);
    gtk_entry_set_activates_default(GTK_ENTRY(widget_), TRUE);
    Own(widget_);
    g_signal_connect(widget_, "value-changed", G_CALLBACK(+[](GtkSpinButton* b, gpointer self) {
                       auto* p = static_cast<SpinEditPeer*>(self);
                       if (p->mirroring_) return;
                       int value = gtk_spin_button_get_value_as_int(b);
                       UserAction([&] { As<TSpinEdit>(p->control_).UserSetValue(value); });
                       p->Update(Change::Value);
                     }),
                     this);
  }

 protected:
  void Mirror(Change what) override {
    if (what != Change::Value) return;
    auto& spin = As<TSpinEdit>(control_);
    GtkSpinButton* b = GTK_SPIN_BUTTON(widget_);
    double lo = 0, hi = 0;
    gtk_spin_button_get_range(b, &lo, &hi);
    int caret = gtk_editable_get_position(GTK_EDITABLE(b));
    if (lo != spin.MinValue() || hi != spin.MaxValue()) gtk_spin_button_set_range(b, spin.MinValue(), spin.MaxValue());
    if (gtk_spin_button_get_value_as_int(b) != spin.Value()) gtk_spin_button_set_value(b, spin.Value());
    gtk_editable_set_position(GTK_EDITABLE(b), caret);
  }
};

// What the entry shows for a text of the component. A UTF-8 text is shown as it is; one that is not
// (such as the single byte of a character code from 128 on) byte by byte as Latin-1, so that GTK
// is never handed invalid UTF-8. GTK draws a control character as a box holding its code and a
// line feed as an arrow; NUL and tab, which it would drop or leave blank, show as their pictures.
std::string Shown(const std::string& text) {
  bool utf8 = g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);  // false with a NUL
  std::string shown;
  for (const char *p = text.data(), *end = p + text.size(); p < end;) {
    gunichar ch = utf8 ? g_utf8_get_char(p) : static_cast<unsigned char>(*p);
    p = utf8 ? g_utf8_next_char(p) : p + 1;
    if (ch == 0 || ch == '\t') ch += 0x2400;
    char buffer[6];
    shown.append(buffer, static_cast<size_t>(g_unichar_to_utf8(ch, buffer)));
  }
  return shown;
}

// The one-byte character code of a key, or -1 for a key that stands for no such character.
// Backspace is the one control key reported, as 8; Delete and the other editing keys are not.
int KeyCode(const GdkEventKey* e) {
  if (e->keyval == GDK_BackSpace) return '\b';
  guint32 ch = gdk_keyval_to_unicode(e->keyval);
  if ((ch >= 0x20 && ch < 0x7F) || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<int>(ch);
  return -1;
}

// The edit and its label; the label stands in the parent at its own place. GTK edits the text
// (caret, selection, Backspace, paste); the component hears the keys that stand for characters
// before the entry takes them, and the text that the editing left.
class LabeledEditPeer : public ControlPeer {
 public:
  explicit LabeledEditPeer(Control& c) : ControlPeer(c) {
    widget_ = gtk_entry_new();
    label_ = gtk_label_new("");
    gtk_misc_set_alignment(GTK_MISC(label_), 0, 0);
    gtk_entry_set_activates_default(GTK_ENTRY(widget_), TRUE);
    Own(widget_);
    Own(label_);
    g_signal_connect(widget_, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer self) -> gboolean {
                       return static_cast<LabeledEditPeer*>(self)->KeyPress(e);
                     }),
                     this);
    g_signal_connect(widget_, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer self) {
                       auto* p = static_cast<LabeledEditPeer*>(self);
                       if (p->mirroring_) return;
                       auto& edit = As<TLabeledEdit>(p->control_);
                       std::string text = gtk_entry_get_text(GTK_ENTRY(e));
                       if (text == Shown(edit.Text())) return;
                       UserAction([&] { edit.UserSetText(text); });
                       if (edit.Text() != text) p->Update(Change::Text);  // the component refused it
                     }),
                     this);
  }
  void Attach(GtkFixed* parent, int dx, int dy) override {
    auto& edit = As<TLabeledEdit>(control_);
    labelLeft_ = edit.LabelLeft;
    labelTop_ = edit.LabelTop;
    gtk_fixed_put(parent, label_, labelLeft_ + dx, labelTop_ + dy);
    ControlPeer::Attach(parent, dx, dy);
  }

 protected:
  // The component hears the key first; the entry then takes it as it takes any key, unless the
  // handler dropped it. A field that hears its keys as one-byte characters takes no character
  // that has none (€), which would show a character the handler never heard.
  gboolean KeyPress(GdkEventKey* e) {
    if (e->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return FALSE;
    auto& edit = As<TLabeledEdit>(control_);
    int code = KeyCode(e);
    if (code < 0) return edit.OnKeyPress && gdk_keyval_to_unicode(e->keyval) > 0xFF;
    char key = static_cast<char>(code);
    bool take = true;
    GtkEntry* entry = GTK_ENTRY(widget_);
    std::string before = gtk_entry_get_text(entry);
    Guard ownKey(ownKey_);
    UserAction([&] { take = edit.UserPressKey(key); });
    // A handler that filled the field for this key (the character field writes the key's own
    // character) would have the entry refuse the key with the error bell: the key replaces it.
    if (take && code != '\b' && before != gtk_entry_get_text(entry) && gtk_entry_get_max_length(entry) > 0 &&
        gtk_entry_get_text_length(entry) >= gtk_entry_get_max_length(entry))
      gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
    return !take;
  }
  void Mirror(Change what) override {
    auto& edit = As<TLabeledEdit>(control_);
    GtkEntry* entry = GTK_ENTRY(widget_);
    if (what == Change::Caption) {
      gtk_label_set_text(GTK_LABEL(label_), edit.LabelCaption.c_str());
    } else if (what == Change::Text) {
      if (gtk_entry_get_max_length(entry) != edit.MaxLength()) gtk_entry_set_max_length(entry, edit.MaxLength());
      std::string shown = Shown(edit.Text());
      if (shown == gtk_entry_get_text(entry)) return;
      // The caret stays where the user left it; a text written for the field's own key leaves it
      // at the end, as typing does.
      int caret = ownKey_ ? -1 : gtk_editable_get_position(GTK_EDITABLE(entry));
      gtk_entry_set_text(entry, shown.c_str());
      gtk_editable_set_position(GTK_EDITABLE(entry), caret);
    }
    assert(edit.LabelCaption == gtk_label_get_text(GTK_LABEL(label_)) && edit.LabelLeft == labelLeft_ &&
           edit.LabelTop == labelTop_ && "the label is fixed once the peer exists");
  }
  void MirrorSensitive() override {
    ControlPeer::MirrorSensitive();
    gtk_widget_set_sensitive(label_, control_.IsEnabled());
  }
  void MirrorVisible() override {
    ControlPeer::MirrorVisible();
    if (control_.Visible())
      gtk_widget_show(label_);
    else
      gtk_widget_hide(label_);
  }

 private:
  GtkWidget* label_;
  int labelLeft_ = 0, labelTop_ = 0;
  bool ownKey_ = false;  // the component is hearing a key of this field
};

class ArrowPeer : public ControlPeer {
 public:
  explicit ArrowPeer(Control& c) : ControlPeer(c) {
    static const GtkArrowType kTypes[] = {GTK_ARROW_UP, GTK_ARROW_DOWN, GTK_ARROW_LEFT, GTK_ARROW_RIGHT};
    widget_ = gtk_arrow_new(kTypes[static_cast<int>(As<TArrow>(c).ArrowType)], GTK_SHADOW_NONE);
    Own(widget_);
  }
};

class ButtonPeer : public ControlPeer {
 public:
  explicit ButtonPeer(Control& c) : ControlPeer(c) {
    widget_ = gtk_button_new_with_mnemonic("");
    Own(widget_);
    g_signal_connect(widget_, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                       auto* p = static_cast<ButtonPeer*>(self);
                       UserAction([&] { As<TBitBtn>(p->control_).UserClick(); });
                     }),
                     this);
  }

 protected:
  void Mirror(Change what) override {
    if (what == Change::Caption) gtk_button_set_label(GTK_BUTTON(widget_), Mnemonic(control_.Caption()).c_str());
  }
};

}  // namespace

std::unique_ptr<ControlPeer> MakeControlPeer(Control& c) {
  if (dynamic_cast<TStringGrid*>(&c)) return MakeGridPeer(c);
  if (dynamic_cast<TToolBar*>(&c)) return MakeToolBarPeer(c);
  if (dynamic_cast<TToolButton*>(&c)) return MakeToolButtonPeer(c);
  if (dynamic_cast<TLabel*>(&c)) return std::make_unique<LabelPeer>(c);
  if (dynamic_cast<TGroupBox*>(&c)) return std::make_unique<FramePeer>(c);
  if (dynamic_cast<TCheckBox*>(&c)) return std::make_unique<CheckBoxPeer>(c);
  if (dynamic_cast<TCheckGroup*>(&c)) return std::make_unique<CheckGroupPeer>(c);
  if (dynamic_cast<TComboBox*>(&c)) return std::make_unique<ComboBoxPeer>(c);
  if (dynamic_cast<TProgressBar*>(&c)) return std::make_unique<ProgressBarPeer>(c);
  if (dynamic_cast<TStatusBar*>(&c)) return std::make_unique<StatusBarPeer>(c);
  if (dynamic_cast<TTabSheet*>(&c)) return std::make_unique<TabSheetPeer>(c);
  if (dynamic_cast<TPageControl*>(&c)) return std::make_unique<PageControlPeer>(c);
  if (dynamic_cast<TSpinEdit*>(&c)) return std::make_unique<SpinEditPeer>(c);
  if (dynamic_cast<TLabeledEdit*>(&c)) return std::make_unique<LabeledEditPeer>(c);
  if (dynamic_cast<TArrow*>(&c)) return std::make_unique<ArrowPeer>(c);
  if (dynamic_cast<TBitBtn*>(&c)) return std::make_unique<ButtonPeer>(c);
  return nullptr;
}

}  // namespace tk::gtk2
