// The string grid's peer, drawn by hand: a drawing area that paints only the rows in view, a
// vertical scroll bar, and one GtkEntry standing on the selected cell as the always-shown editor.
// Cell changes only mark the area for one redraw, so that a transfer of 65536 bytes costs one
// queued redraw and no GTK call per cell.
//
// The entry owns the text being edited (caret, selection, input methods); the grid hears the
// resulting text and the keys that move the selection. What the program changes (the selection,
// the selected cell's text) flows the other way, with the entry's signal blocked.
#include <algorithm>
#include <optional>
#include <string>

#include "toolkit/Grid.h"
#include "toolkit/gtk2/GtkPeers.h"

namespace tk::gtk2 {
namespace {

// The keys that move the selection, and how.
std::optional<TGridMove> MoveOf(const GdkEventKey* e) {
  const guint mods = e->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK);
  const bool plain = mods == 0, ctrl = mods == GDK_CONTROL_MASK;
  switch (e->keyval) {
    case GDK_Up:
    case GDK_KP_Up:
      if (plain) return TGridMove::Up;
      break;
    case GDK_Down:
    case GDK_KP_Down:
      if (plain) return TGridMove::Down;
      break;
    case GDK_Page_Up:
    case GDK_KP_Page_Up:
      if (plain) return TGridMove::PageUp;
      break;
    case GDK_Page_Down:
    case GDK_KP_Page_Down:
      if (plain) return TGridMove::PageDown;
      break;
    case GDK_Left:
    case GDK_KP_Left:
      if (plain) return TGridMove::Left;
      break;
    case GDK_Right:
    case GDK_KP_Right:
      if (plain) return TGridMove::Right;
      break;
    case GDK_Home:
    case GDK_KP_Home:
      if (plain || ctrl) return ctrl ? TGridMove::First : TGridMove::RowStart;
      break;
    case GDK_End:
    case GDK_KP_End:
      if (plain || ctrl) return ctrl ? TGridMove::Last : TGridMove::RowEnd;
      break;
    case GDK_Tab:
    case GDK_KP_Tab:
      if (plain) return TGridMove::Next;
      if (mods == GDK_SHIFT_MASK) return TGridMove::Previous;
      break;
    case GDK_ISO_Left_Tab:
      if (mods == GDK_SHIFT_MASK || plain) return TGridMove::Previous;
      break;
    default:
      break;
  }
  return std::nullopt;
}

// Neighbouring cells keep at least this many pixels between their digits.
constexpr int kCellGap = 4;

class GridPeer : public ControlPeer {
 public:
  explicit GridPeer(Control& c) : ControlPeer(c), grid_(static_cast<TStringGrid&>(c)) {
    box_ = gtk_fixed_new();
    widget_ = gtk_drawing_area_new();
    gtk_widget_add_events(widget_,
                          GDK_BUTTON_PRESS_MASK | GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_FOCUS_CHANGE_MASK);
    adjustment_ = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 1, 1, 1, 1));
    scroll_ = gtk_vscrollbar_new(adjustment_);
    entry_ = gtk_entry_new();
    gtk_entry_set_has_frame(GTK_ENTRY(entry_), FALSE);
    // The editor's text stands where the cell's own is painted: centred, no inner margin.
    GtkBorder none = {0, 0, 0, 0};
    gtk_entry_set_inner_border(GTK_ENTRY(entry_), &none);
    gtk_entry_set_alignment(GTK_ENTRY(entry_), 0.5);
    for (GtkWidget* w : {box_, widget_, scroll_, entry_}) Own(w);
    g_object_ref_sink(adjustment_);
    gtk_fixed_put(GTK_FIXED(box_), widget_, 0, 0);
    gtk_fixed_put(GTK_FIXED(box_), scroll_, 0, 0);
    gtk_fixed_put(GTK_FIXED(box_), entry_, 0, 0);
    gtk_widget_show(widget_);
    gtk_widget_show(scroll_);
    GtkRequisition req;
    gtk_widget_size_request(scroll_, &req);
    scrollWidth_ = req.width;

    g_signal_connect(widget_, "expose-event", G_CALLBACK(+[](GtkWidget*, GdkEventExpose* e, gpointer self) -> gboolean {
                       static_cast<GridPeer*>(self)->Expose(e);
                       return TRUE;
                     }),
                     this);
    g_signal_connect(widget_, "style-set", G_CALLBACK(+[](GtkWidget*, GtkStyle*, gpointer self) {
                       static_cast<GridPeer*>(self)->ChooseCellFont();
                     }),
                     this);
    g_signal_connect(widget_, "button-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer self) -> gboolean {
                       return static_cast<GridPeer*>(self)->ButtonPress(e);
                     }),
                     this);
    g_signal_connect(widget_, "scroll-event", G_CALLBACK(+[](GtkWidget*, GdkEventScroll* e, gpointer self) -> gboolean {
                       auto* p = static_cast<GridPeer*>(self);
                       int step = e->direction == GDK_SCROLL_UP ? -3 : e->direction == GDK_SCROLL_DOWN ? 3 : 0;
                       p->ScrollTo(p->Top() + step);
                       return TRUE;
                     }),
                     this);
    g_signal_connect(widget_, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer self) -> gboolean {
                       return static_cast<GridPeer*>(self)->AreaKeyPress(e);
                     }),
                     this);
    g_signal_connect(adjustment_, "value-changed", G_CALLBACK(+[](GtkAdjustment* a, gpointer self) {
                       auto* p = static_cast<GridPeer*>(self);
                       p->top_ = static_cast<int>(gtk_adjustment_get_value(a));
                       p->PlaceEditor();
                       if (!p->drawing_) gtk_widget_queue_draw(p->widget_);
                     }),
                     this);
    g_signal_connect(entry_, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer self) {
                       auto* p = static_cast<GridPeer*>(self);
                       if (p->mirroring_) return;
                       std::string text = gtk_entry_get_text(GTK_ENTRY(e));
                       UserAction([&] { p->grid_.UserEditText(text); });
                     }),
                     this);
    // A click on the editor's cell takes the cell as a click on any other cell does, wholly
    // selected, when the keyboard is elsewhere or the user has not typed into it yet; a click
    // into a text the user is typing places its caret, and the user edits it from there.
    g_signal_connect(entry_, "button-press-event",
                     G_CALLBACK(+[](GtkWidget* w, GdkEventButton* e, gpointer self) -> gboolean {
                       auto* p = static_cast<GridPeer*>(self);
                       if (e->button == 1 && e->type == GDK_BUTTON_PRESS &&
                           (p->grid_.KeyReplacesText() || !gtk_widget_has_focus(w))) {
                         gtk_widget_grab_focus(w);
                         UserAction([&] { p->grid_.UserSelectWholeText(); });
                         p->ShowEditorText();
                         return TRUE;
                       }
                       UserAction([&] { p->grid_.UserPlaceCaret(); });
                       p->UpdateEditorLook();
                       return FALSE;
                     }),
                     this);
    g_signal_connect(entry_, "activate",
                     G_CALLBACK(+[](GtkEntry*, gpointer self) { static_cast<GridPeer*>(self)->FinishEditing(); }),
                     this);
    g_signal_connect(entry_, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEventFocus*, gpointer self) -> gboolean {
                       static_cast<GridPeer*>(self)->UpdateEditorLook();
                       return FALSE;
                     }),
                     this);
    g_signal_connect(entry_, "focus-out-event",
                     G_CALLBACK(+[](GtkWidget* w, GdkEventFocus*, gpointer self) -> gboolean {
                       // Only when the focus moves to another control, not when the window is
                       // deactivated (a dialog coming up). GTK is still moving the focus (and
                       // handling the click that moves it): an error dialog waits until it is done.
                       GtkWidget* top = gtk_widget_get_toplevel(w);
                       auto* p = static_cast<GridPeer*>(self);
                       if (!p->hidingEditor_ && GTK_IS_WINDOW(top) && gtk_window_has_toplevel_focus(GTK_WINDOW(top))) {
                         TApplication::ErrorsAfterEvent later;
                         p->FinishEditing();
                       }
                       p->UpdateEditorLook();
                       return FALSE;
                     }),
                     this);
    for (const char* property : {"notify::cursor-position", "notify::selection-bound"})
      g_signal_connect(entry_, property, G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                         static_cast<GridPeer*>(self)->UpdateEditorLook();
                       }),
                       this);
    g_signal_connect(entry_, "style-set", G_CALLBACK(+[](GtkWidget*, GtkStyle*, gpointer self) {
                       static_cast<GridPeer*>(self)->MatchSelectionColours();
                     }),
                     this);
    g_signal_connect(entry_, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer self) -> gboolean {
                       return static_cast<GridPeer*>(self)->EditorKeyPress(e);
                     }),
                     this);
  }
  ~GridPeer() override {
    if (redrawTimer_) g_source_remove(redrawTimer_);
    if (editorTextIdle_) g_source_remove(editorTextIdle_);
    g_signal_handlers_disconnect_matched(adjustment_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    g_object_unref(adjustment_);
    if (layout_) g_object_unref(layout_);
    if (cellFont_) pango_font_description_free(cellFont_);
  }

  GtkWidget* Outer() const override { return box_; }
  // While the selected cell is out of view the drawing area holds the keyboard for the grid.
  GtkWidget* FocusWidget() const override { return GTK_WIDGET_VISIBLE(entry_) ? entry_ : widget_; }
  GtkWidget* Editor() const { return entry_; }

  void Update(Change what) override {
    switch (what) {
      case Change::Cell:
        // Once a redraw is on its way, and for a cell out of view, a change costs nothing more.
        if (redrawPending_ || redrawTimer_) break;
        if (grid_.LastChangedRow() < top_ || grid_.LastChangedRow() > top_ + VisibleRows()) break;
        QueueRedraw();
        break;
      case Change::Cells:
        QueueRedraw();
        break;
      case Change::ColWidths:
        PlaceEditor();
        QueueRedraw();
        break;
      case Change::Selection:
        ShowSelection();
        break;
      case Change::Text:
        // The program rewrote the selected cell: the edit gives way to the new text, which a
        // typed key replaces (rather than mixing with it). Shown before the next event is
        // handled, once however often a transfer rewrites the cell meanwhile: showing a selected
        // text is a round trip to the X server (the primary selection).
        if (!editorTextIdle_)
          editorTextIdle_ = g_idle_add_full(
              G_PRIORITY_HIGH,
              [](gpointer self) -> gboolean {
                auto* peer = static_cast<GridPeer*>(self);
                peer->editorTextIdle_ = 0;
                peer->ShowEditorText();
                return FALSE;
              },
              this, nullptr);
        break;
      default:
        ControlPeer::Update(what);
    }
  }
  void MirrorAll() override {
    ControlPeer::MirrorAll();
    ShowSelection();
  }

 protected:
  void MirrorBounds() override {
    ControlPeer::MirrorBounds();
    int w = std::max(control_.Width - scrollWidth_, 1), h = std::max(control_.Height, 1);
    gtk_widget_set_size_request(widget_, w, h);
    gtk_fixed_move(GTK_FIXED(box_), scroll_, w, 0);
    gtk_widget_set_size_request(scroll_, scrollWidth_, h);
    SyncScrollRange();
    PlaceEditor();
  }
  void MirrorSensitive() override {
    gtk_widget_set_sensitive(box_, control_.IsEnabled());
    UpdateEditorLook();
  }

 private:
  int RowHeight() const { return std::max(grid_.DefaultRowHeight, 1); }
  int VisibleRows() const { return std::max(control_.Height / RowHeight(), 1); }
  // The first row shown, kept from the adjustment's value-changed signal so that a cell change
  // asks GTK nothing.
  int Top() const { return top_; }
  int ColLeft(int col) const {
    int x = 0;
    for (int c = 0; c < col; ++c) x += grid_.ColWidth(c);
    return x;
  }
  static bool IsWindowFocus(GtkWidget* w) {
    GtkWidget* top = gtk_widget_get_toplevel(w);
    return GTK_IS_WINDOW(top) && gtk_window_get_focus(GTK_WINDOW(top)) == w;
  }

  // Cells change at the speed of a transfer, and every redraw paints all visible rows: draw at
  // most once a frame, so a change costs one queued redraw per frame and nothing per cell.
  static constexpr gint64 kFrameUs = 40000;
  void QueueRedraw() {
    if (redrawPending_ || redrawTimer_) return;
    redrawPending_ = true;
    gint64 wait = lastDrawUs_ + kFrameUs - g_get_monotonic_time();
    if (wait <= 0) {
      gtk_widget_queue_draw(widget_);
      return;
    }
    redrawTimer_ = g_timeout_add(
        static_cast<guint>(wait / 1000 + 1),
        [](gpointer self) -> gboolean {
          auto* peer = static_cast<GridPeer*>(self);
          peer->redrawTimer_ = 0;
          gtk_widget_queue_draw(peer->widget_);
          return FALSE;
        },
        this);
  }

  // The scroll range follows the row count.
  void SyncScrollRange() {
    int rows = grid_.RowCount(), page = std::min(VisibleRows(), std::max(rows, 1));
    if (rows == rangeRows_ && page == rangePage_) return;
    rangeRows_ = rows;
    rangePage_ = page;
    double value = std::clamp<double>(gtk_adjustment_get_value(adjustment_), 0, std::max(rows - page, 0));
    gtk_adjustment_configure(adjustment_, value, 0, std::max(rows, 1), 1, page, page);
  }

  void ScrollTo(int top) {
    SyncScrollRange();
    top = std::clamp(top, 0, std::max(grid_.RowCount() - VisibleRows(), 0));
    if (top != Top()) gtk_adjustment_set_value(adjustment_, top);
  }

  void ScrollIntoView() {
    int row = grid_.Row(), top = Top(), visible = VisibleRows();
    if (row < top)
      ScrollTo(row);
    else if (row >= top + visible)
      ScrollTo(row - visible + 1);
  }

  // The program or the user selected a cell: keep it in view and give its text to the editor,
  // wholly selected, so that a typed key replaces it.
  void ShowSelection() {
    ScrollIntoView();
    ShowEditorText();
    PlaceEditor();
    QueueRedraw();
  }

  bool WholeTextSelected() const {
    gint start = 0, end = 0;
    return gtk_editable_get_selection_bounds(GTK_EDITABLE(entry_), &start, &end) && start == 0 &&
           end == gtk_entry_get_text_length(GTK_ENTRY(entry_));
  }

  // The editor shows the grid's editor text, wholly selected while a typed key is to replace it.
  // The entry's selection alone does not say that a key replaces the text: the entry drops it
  // whenever another window claims the X primary selection.
  void ShowEditorText() {
    if (editorTextIdle_) g_source_remove(editorTextIdle_);
    editorTextIdle_ = 0;
    Guard guard(mirroring_);
    const std::string text(grid_.EditorText());
    if (text != gtk_entry_get_text(GTK_ENTRY(entry_))) gtk_entry_set_text(GTK_ENTRY(entry_), text.c_str());
    if (grid_.KeyReplacesText()) gtk_editable_select_region(GTK_EDITABLE(entry_), 0, -1);
    UpdateEditorLook();
  }

  // The selected cell shows the theme's selection colours, with the focus or without: the editor
  // takes them while its whole text is selected or the focus is elsewhere, and the plain look
  // while the user edits in it.
  void UpdateEditorLook() {
    if (!GTK_WIDGET_IS_SENSITIVE(entry_)) return;
    const bool marked = !gtk_widget_has_focus(entry_) || grid_.KeyReplacesText() || WholeTextSelected();
    const GtkStateType state = marked ? GTK_STATE_SELECTED : GTK_STATE_NORMAL;
    if (GTK_WIDGET_STATE(entry_) != state) gtk_widget_set_state(entry_, state);
  }
  // The marked editor is one colour, the grid's selection colour: an entry paints its background
  // in the selected state with the "bg" colour, and its selection without the focus in the
  // "active" colours.
  void MatchSelectionColours() {
    const GdkColor base = entry_->style->base[GTK_STATE_SELECTED], text = entry_->style->text[GTK_STATE_SELECTED];
    if (!gdk_color_equal(&entry_->style->bg[GTK_STATE_SELECTED], &base))
      gtk_widget_modify_bg(entry_, GTK_STATE_SELECTED, &base);
    if (!gdk_color_equal(&entry_->style->base[GTK_STATE_ACTIVE], &base))
      gtk_widget_modify_base(entry_, GTK_STATE_ACTIVE, &base);
    if (!gdk_color_equal(&entry_->style->text[GTK_STATE_ACTIVE], &text))
      gtk_widget_modify_text(entry_, GTK_STATE_ACTIVE, &text);
  }

  // The theme's font for the cells, narrowed (condensed, then smaller) only as far as a column
  // needs so that the digits of neighbouring cells keep a gap.
  void ChooseCellFont() {
    if (layout_) g_object_unref(layout_);
    layout_ = gtk_widget_create_pango_layout(widget_, nullptr);
    PangoFontDescription* font = pango_font_description_copy(widget_->style->font_desc);
    const int room = grid_.DefaultColWidth - kCellGap;
    auto widest = [&] {
      pango_layout_set_font_description(layout_, font);
      int most = 0;
      for (const char* d = "0123456789ABCDEF"; *d; ++d) {
        const char pair[2] = {*d, *d};
        pango_layout_set_text(layout_, pair, 2);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout_, &w, &h);
        most = std::max(most, w);
      }
      return most;
    };
    if (widest() > room) pango_font_description_set_stretch(font, PANGO_STRETCH_CONDENSED);
    const bool absolute = pango_font_description_get_size_is_absolute(font);
    for (int size = pango_font_description_get_size(font); size > 6 * PANGO_SCALE && widest() > room;) {
      size -= PANGO_SCALE / 2;
      if (absolute)
        pango_font_description_set_absolute_size(font, size);
      else
        pango_font_description_set_size(font, size);
    }
    pango_layout_set_font_description(layout_, font);
    if (!cellFont_ || !pango_font_description_equal(cellFont_, font)) gtk_widget_modify_font(entry_, font);
    if (cellFont_) pango_font_description_free(cellFont_);
    cellFont_ = font;
  }

  // Gives the editor the focus, its caret and selection as they were.
  void FocusEditor() {
    if (gtk_widget_has_focus(entry_) || !GTK_WIDGET_VISIBLE(entry_)) return;
    gint caret = 0, bound = 0;
    g_object_get(entry_, "cursor-position", &caret, "selection-bound", &bound, nullptr);
    gtk_widget_grab_focus(entry_);
    gtk_editable_select_region(GTK_EDITABLE(entry_), bound, caret);
  }

  void PlaceEditor() {
    bool editable = (grid_.Options & (goEditing | goAlwaysShowEditor)) == (goEditing | goAlwaysShowEditor);
    int row = grid_.Row() - Top(), col = grid_.Col();
    int x = ColLeft(col), w = grid_.ColWidth(col);
    bool inView = editable && grid_.RowCount() > 0 && row >= 0 && row < VisibleRows() && col >= grid_.FixedCols &&
                  x + w <= control_.Width - scrollWidth_;
    if (!inView) {
      if (!GTK_WIDGET_VISIBLE(entry_)) return;
      // Scrolling the cell out of view does not end its edit, and the keyboard stays with the
      // grid: the drawing area holds it until the cell comes back.
      Guard hiding(hidingEditor_);
      if (IsWindowFocus(entry_)) {
        GTK_WIDGET_SET_FLAGS(widget_, GTK_CAN_FOCUS);
        gtk_widget_grab_focus(widget_);
      }
      gtk_widget_hide(entry_);
      return;
    }
    int y = row * RowHeight();
    if (x != editorX_ || y != editorY_ || w != editorWidth_) {
      gtk_fixed_move(GTK_FIXED(box_), entry_, x, y);
      gtk_widget_set_size_request(entry_, w, RowHeight());
      editorX_ = x, editorY_ = y, editorWidth_ = w;
    }
    gtk_widget_show(entry_);
    if (IsWindowFocus(widget_)) FocusEditor();
    // Only a hidden editor leaves the area in the focus chain.
    GTK_WIDGET_UNSET_FLAGS(widget_, GTK_CAN_FOCUS);
  }

  void FinishEditing() {
    if (finishing_) return;
    Guard guard(finishing_);
    UserAction([&] { grid_.UserFinishEditing(); });
    ShowEditorText();
  }

  void SelectCell(int col, int row) {
    UserAction([&] { grid_.UserSelectCell(col, row); });
    if (GTK_WIDGET_VISIBLE(entry_)) FocusEditor();
  }

  gboolean ButtonPress(GdkEventButton* e) {
    if (e->type != GDK_BUTTON_PRESS || e->button != 1) return FALSE;
    int row = Top() + static_cast<int>(e->y) / RowHeight(), col = -1;
    for (int c = 0, x = 0; c < grid_.ColCount(); ++c) {
      x += grid_.ColWidth(c);
      if (e->x < x) {
        col = c;
        break;
      }
    }
    if (col >= 0 && row < grid_.RowCount()) SelectCell(col, row);
    return TRUE;
  }

  // Keys in the editor: the moves of the selection go to the grid; Left and Right only when the
  // whole text is selected or the caret stands at that end of it, else they move the caret.
  gboolean EditorKeyPress(GdkEventKey* e) {
    if (editorTextIdle_) ShowEditorText();
    if (e->keyval == GDK_Escape && !(e->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK))) {
      UserAction([&] { grid_.UserUndoEdit(); });
      ShowEditorText();
      return TRUE;
    }
    std::optional<TGridMove> move = MoveOf(e);
    if (!move) {
      // While a key is to replace the whole text, an editing key does, whatever is selected.
      if (grid_.KeyReplacesText() && !e->is_modifier && !WholeTextSelected()) {
        Guard guard(mirroring_);
        gtk_editable_select_region(GTK_EDITABLE(entry_), 0, -1);
      }
      return FALSE;
    }
    if ((*move == TGridMove::Left || *move == TGridMove::Right) && !grid_.KeyReplacesText() && !WholeTextSelected()) {
      const bool selection = gtk_editable_get_selection_bounds(GTK_EDITABLE(entry_), nullptr, nullptr);
      const gint caret = gtk_editable_get_position(GTK_EDITABLE(entry_));
      const gint end = *move == TGridMove::Left ? 0 : gtk_entry_get_text_length(GTK_ENTRY(entry_));
      if (selection || caret != end) return FALSE;
    }
    bool moved = false;
    UserAction([&] { moved = grid_.UserMove(*move, VisibleRows()); });
    // Tab past the last cell (Shift+Tab before the first) moves the focus on.
    return moved;
  }

  // A key while the drawing area holds the keyboard: the selected cell comes back into view and
  // its editor takes the key.
  gboolean AreaKeyPress(GdkEventKey* e) {
    if (e->is_modifier || grid_.RowCount() == 0) return FALSE;
    ScrollIntoView();
    PlaceEditor();
    if (!IsWindowFocus(entry_)) return FALSE;
    return gtk_widget_event(entry_, reinterpret_cast<GdkEvent*>(e));
  }

  void Expose(GdkEventExpose* e) {
    Guard drawing(drawing_);
    redrawPending_ = false;
    lastDrawUs_ = g_get_monotonic_time();
    SyncScrollRange();
    GtkStyle* style = widget_->style;
    cairo_t* cr = gdk_cairo_create(widget_->window);
    gdk_cairo_region(cr, e->region);
    cairo_clip(cr);
    gdk_cairo_set_source_color(cr, &style->base[GTK_STATE_NORMAL]);
    cairo_paint(cr);
    if (!layout_) ChooseCellFont();
    int rh = RowHeight(), top = Top(), rows = grid_.RowCount(), cols = grid_.ColCount();
    int width = widget_->allocation.width;
    int firstRow = top + e->area.y / rh;
    int lastRow = std::min(rows - 1, top + (e->area.y + e->area.height) / rh);
    int line = grid_.GridLineWidth;
    for (int r = firstRow; r <= lastRow; ++r) {
      int y = (r - top) * rh, x = 0;
      for (int c = 0; c < cols && x < width; ++c) {
        int w = grid_.ColWidth(c);
        bool fixed = c < grid_.FixedCols, selected = c == grid_.Col() && r == grid_.Row();
        if (fixed) {
          // The fixed column in the button face colour, with a flat bevel.
          gdk_cairo_set_source_color(cr, &style->bg[GTK_STATE_NORMAL]);
          cairo_rectangle(cr, x, y, w, rh);
          cairo_fill(cr);
          gdk_cairo_set_source_color(cr, &style->dark[GTK_STATE_NORMAL]);
          cairo_rectangle(cr, x + w - 1, y, 1, rh);
          cairo_rectangle(cr, x, y + rh - 1, w, 1);
          cairo_fill(cr);
          gdk_cairo_set_source_color(cr, &style->light[GTK_STATE_NORMAL]);
          cairo_rectangle(cr, x, y, w - 1, 1);
          cairo_rectangle(cr, x, y, 1, rh - 1);
          cairo_fill(cr);
        } else if (selected) {
          gdk_cairo_set_source_color(cr, &style->base[GTK_STATE_SELECTED]);
          cairo_rectangle(cr, x, y, w, rh);
          cairo_fill(cr);
        }
        if (!fixed && !selected && line > 0) {
          gdk_cairo_set_source_color(cr, &style->mid[GTK_STATE_NORMAL]);
          cairo_rectangle(cr, x + w - line, y, line, rh);
          cairo_rectangle(cr, x, y + rh - line, w, line);
          cairo_fill(cr);
        }
        const std::string_view text = grid_.Cell(c, r);
        if (!text.empty()) {
          pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
          int tw = 0, th = 0;
          pango_layout_get_pixel_size(layout_, &tw, &th);
          gdk_cairo_set_source_color(cr, &style->text[selected ? GTK_STATE_SELECTED : GTK_STATE_NORMAL]);
          cairo_save(cr);
          cairo_rectangle(cr, x, y, w, rh);
          cairo_clip(cr);
          // Centred, as the editor shows it; a text wider than its cell starts at the left.
          cairo_move_to(cr, tw <= w ? x + (w - tw) / 2 : x + 1, y + (rh - th) / 2);
          pango_cairo_show_layout(cr, layout_);
          cairo_restore(cr);
        }
        x += w;
      }
    }
    cairo_destroy(cr);
  }

  TStringGrid& grid_;
  GtkWidget* box_;
  GtkWidget* scroll_;
  GtkWidget* entry_;
  GtkAdjustment* adjustment_;
  PangoLayout* layout_ = nullptr;
  PangoFontDescription* cellFont_ = nullptr;
  int scrollWidth_ = 0;
  int rangeRows_ = -1, rangePage_ = -1;
  int editorX_ = -1, editorY_ = -1, editorWidth_ = -1;
  bool redrawPending_ = false;
  guint redrawTimer_ = 0;
  int top_ = 0;
  gint64 lastDrawUs_ = 0;
  bool drawing_ = false;
  bool finishing_ = false;
  bool hidingEditor_ = false;
  guint editorTextIdle_ = 0;
};

}  // namespace

std::unique_ptr<ControlPeer> MakeGridPeer(Control& grid) {
  return std::make_unique<GridPeer>(grid);
}

GtkWidget* GridEditorOf(const tk::Component& grid) {
  auto* peer = dynamic_cast<GridPeer*>(grid.GetPeer());
  return peer ? peer->Editor() : nullptr;
}

}  // namespace tk::gtk2
