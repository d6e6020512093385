// The string grid's peer, drawn by hand: a drawing area that paints only the rows in view, a
// vertical scroll bar, and one GtkEntry standing on the selected cell as the always-shown editor.
// Cell changes only mark the area for one redraw, so that a transfer of 65536 bytes costs one
// queued redraw and no GTK call per cell.
#include <algorithm>
#include <cstring>

#include "toolkit/Grid.h"
#include "toolkit/gtk2/GtkPeers.h"

namespace tk::gtk2 {
namespace {

class GridPeer : public ControlPeer {
 public:
  explicit GridPeer(Control& c) : ControlPeer(c), grid_(static_cast<TStringGrid&>(c)) {
    box_ = gtk_fixed_new();
    widget_ = gtk_drawing_area_new();
    gtk_widget_add_events(widget_, GDK_BUTTON_PRESS_MASK | GDK_SCROLL_MASK);
    adjustment_ = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 1, 1, 1, 1));
    scroll_ = gtk_vscrollbar_new(adjustment_);
    entry_ = gtk_entry_new();
    gtk_entry_set_has_frame(GTK_ENTRY(entry_), FALSE);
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
    g_signal_connect(entry_, "activate",
                     G_CALLBACK(+[](GtkEntry*, gpointer self) { static_cast<GridPeer*>(self)->FinishEditing(); }),
                     this);
    g_signal_connect(entry_, "focus-out-event",
                     G_CALLBACK(+[](GtkWidget* w, GdkEventFocus*, gpointer self) -> gboolean {
                       // Only when the focus moves to another control, not when the window is
                       // deactivated (a dialog coming up).
                       GtkWidget* top = gtk_widget_get_toplevel(w);
                       auto* p = static_cast<GridPeer*>(self);
                       if (!p->hidingEditor_ && GTK_IS_WINDOW(top) && gtk_window_has_toplevel_focus(GTK_WINDOW(top)))
                         p->FinishEditing();
                       return FALSE;
                     }),
                     this);
    g_signal_connect(entry_, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer self) -> gboolean {
                       return static_cast<GridPeer*>(self)->KeyPress(e);
                     }),
                     this);
  }
  ~GridPeer() override {
    if (redrawTimer_) g_source_remove(redrawTimer_);
    g_signal_handlers_disconnect_matched(adjustment_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    g_object_unref(adjustment_);
    if (layout_) g_object_unref(layout_);
  }

  GtkWidget* Outer() const override { return box_; }
  GtkWidget* FocusWidget() const override { return entry_; }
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
  void MirrorSensitive() override { gtk_widget_set_sensitive(box_, control_.IsEnabled()); }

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

  // The program or the user selected a cell: keep it in view and give its text to the editor.
  void ShowSelection() {
    int row = grid_.Row(), top = Top(), visible = VisibleRows();
    if (row < top)
      ScrollTo(row);
    else if (row >= top + visible)
      ScrollTo(row - visible + 1);
    SyncEditorText();
    PlaceEditor();
    QueueRedraw();
  }

  void SyncEditorText() {
    if (grid_.EditorText() == gtk_entry_get_text(GTK_ENTRY(entry_))) return;
    Guard guard(mirroring_);
    gtk_entry_set_text(GTK_ENTRY(entry_), grid_.EditorText().c_str());
    gtk_editable_set_position(GTK_EDITABLE(entry_), -1);
  }

  void PlaceEditor() {
    bool editable = (grid_.Options & (goEditing | goAlwaysShowEditor)) == (goEditing | goAlwaysShowEditor);
    int row = grid_.Row() - Top(), col = grid_.Col();
    int x = ColLeft(col), w = grid_.ColWidth(col);
    bool inView = editable && grid_.RowCount() > 0 && row >= 0 && row < VisibleRows() && col >= grid_.FixedCols &&
                  x + w <= control_.Width - scrollWidth_;
    if (!inView) {
      // Scrolling the cell out of view does not end its edit.
      Guard hiding(hidingEditor_);
      gtk_widget_hide(entry_);
      return;
    }
    gtk_fixed_move(GTK_FIXED(box_), entry_, x, row * RowHeight());
    gtk_widget_set_size_request(entry_, w, RowHeight());
    gtk_widget_show(entry_);
  }

  void FinishEditing() {
    if (finishing_) return;
    Guard guard(finishing_);
    UserAction([&] { grid_.UserFinishEditing(); });
    SyncEditorText();
  }

  void SelectCell(int col, int row) {
    UserAction([&] { grid_.UserSelectCell(col, row); });
    if (!gtk_widget_has_focus(entry_) && GTK_WIDGET_VISIBLE(entry_)) gtk_widget_grab_focus(entry_);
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

  // Moving the selection from the editor: arrows, Tab, Page Up/Down; Left and Right only at the
  // ends of the text.
  gboolean KeyPress(GdkEventKey* e) {
    int col = grid_.Col(), row = grid_.Row(), last = grid_.ColCount() - 1;
    int caret = gtk_editable_get_position(GTK_EDITABLE(entry_));
    int length = static_cast<int>(g_utf8_strlen(gtk_entry_get_text(GTK_ENTRY(entry_)), -1));
    switch (e->keyval) {
      case GDK_Up:
        --row;
        break;
      case GDK_Down:
        ++row;
        break;
      case GDK_Page_Up:
        row -= VisibleRows();
        break;
      case GDK_Page_Down:
        row += VisibleRows();
        break;
      case GDK_Left:
        if (caret > 0) return FALSE;
        --col;
        break;
      case GDK_Right:
        if (caret < length) return FALSE;
        ++col;
        break;
      case GDK_Tab:
        if (++col > last) col = grid_.FixedCols, ++row;
        break;
      case GDK_ISO_Left_Tab:
        if (--col < grid_.FixedCols) col = last, --row;
        break;
      default:
        return FALSE;
    }
    col = std::clamp(col, grid_.FixedCols, last);
    row = std::clamp(row, 0, std::max(grid_.RowCount() - 1, 0));
    if (col != grid_.Col() || row != grid_.Row()) SelectCell(col, row);
    return TRUE;
  }

  void Expose(GdkEventExpose* e) {
    Guard drawing(drawing_);
    redrawPending_ = false;
    lastDrawUs_ = g_get_monotonic_time();
    SyncScrollRange();
    SyncEditorText();
    GtkStyle* style = widget_->style;
    cairo_t* cr = gdk_cairo_create(widget_->window);
    gdk_cairo_region(cr, e->region);
    cairo_clip(cr);
    gdk_cairo_set_source_color(cr, &style->base[GTK_STATE_NORMAL]);
    cairo_paint(cr);
    if (!layout_) layout_ = gtk_widget_create_pango_layout(widget_, nullptr);
    int rh = RowHeight(), top = Top(), rows = grid_.RowCount(), cols = grid_.ColCount();
    int width = widget_->allocation.width, height = widget_->allocation.height;
    int firstRow = top + e->area.y / rh;
    int lastRow = std::min(rows - 1, top + (e->area.y + e->area.height) / rh);
    int line = grid_.GridLineWidth;
    for (int r = firstRow; r <= lastRow; ++r) {
      int y = (r - top) * rh, x = 0;
      for (int c = 0; c < cols && x < width; ++c) {
        int w = grid_.ColWidth(c);
        bool fixed = c < grid_.FixedCols;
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
        } else if (line > 0) {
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
          gdk_cairo_set_source_color(cr, &style->text[GTK_STATE_NORMAL]);
          cairo_save(cr);
          cairo_rectangle(cr, x, y, w, rh);
          cairo_clip(cr);
          cairo_move_to(cr, x + 2, y + (rh - th) / 2);
          pango_cairo_show_layout(cr, layout_);
          cairo_restore(cr);
        }
        x += w;
      }
    }
    (void)height;
    cairo_destroy(cr);
  }

  TStringGrid& grid_;
  GtkWidget* box_;
  GtkWidget* scroll_;
  GtkWidget* entry_;
  GtkAdjustment* adjustment_;
  PangoLayout* layout_ = nullptr;
  int scrollWidth_ = 0;
  int rangeRows_ = -1, rangePage_ = -1;
  bool redrawPending_ = false;
  guint redrawTimer_ = 0;
  int top_ = 0;
  gint64 lastDrawUs_ = 0;
  bool drawing_ = false;
  bool finishing_ = false;
  bool hidingEditor_ = false;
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
