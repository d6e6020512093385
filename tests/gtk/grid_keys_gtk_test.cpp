// The buffer grids at the real window, driven by real key events: the keys that move the
// selection, typing over the selected cell, the editor and the cell agreeing, scrolling, and the
// look of the selected cell and of neighbouring digits.
#include "gtk/GtkDriver.h"
#include "support/ChipFacts.h"

using namespace tk;

namespace {

int Rgb(GdkPixbuf* p, int x, int y) {
  const guchar* px = gdk_pixbuf_get_pixels(p) + y * gdk_pixbuf_get_rowstride(p) + x * gdk_pixbuf_get_n_channels(p);
  return (px[0] << 16) | (px[1] << 8) | px[2];
}

int Rgb(const GdkColor& c) {
  return ((c.red >> 8) << 16) | ((c.green >> 8) << 8) | (c.blue >> 8);
}

// The share of a rectangle's pixels that have one colour.
double Share(GdkPixbuf* p, int x0, int y0, int w, int h, int rgb) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += Rgb(p, x, y) == rgb;
  return double(n) / (w * h);
}

}  // namespace

class GridKeysGtk : public GtkProgram {
 protected:
  static constexpr int kAddress = 44, kCol = 22, kRow = 20;
  TStringGrid& Grid() const { return *form->CurrentGrid(); }
  GtkWidget* Editor() const { return tk::gtk2::GridEditorOf(Grid()); }
  GtkWidget* Area() const { return W(Grid()); }
  GtkAdjustment* Scroll() const {
    GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_widget_get_parent(Area())));
    GtkAdjustment* a = nullptr;
    for (GList* l = children; l; l = l->next)
      if (GTK_IS_VSCROLLBAR(l->data)) a = gtk_range_get_adjustment(GTK_RANGE(l->data));
    g_list_free(children);
    return a;
  }
  int Top() const { return static_cast<int>(gtk_adjustment_get_value(Scroll())); }
  // The editor is the window's focus widget (whether or not the display gives the window the
  // keyboard focus at that moment).
  bool EditorHasFocus() const {
    return gtk_window_get_focus(GTK_WINDOW(gtk_widget_get_toplevel(Editor()))) == Editor();
  }
  std::string EditorText() const { return gtk_entry_get_text(GTK_ENTRY(Editor())); }
  // The editor is marked in the selection colours: a typed key replaces its whole text.
  bool MarkedWhole() const { return GTK_WIDGET_STATE(Editor()) == GTK_STATE_SELECTED; }
  // A click on a byte cell among the rows shown; the editor then has the focus.
  void ClickCell(int col, int row) {
    SendClick(Area(), kAddress + (col - 1) * kCol + kCol / 2, (row - Top()) * kRow + kRow / 2);
    ASSERT_EQ(Grid().Col(), col);
    ASSERT_EQ(Grid().Row(), row);
    ASSERT_TRUE(WaitUntil([&] { return EditorHasFocus(); }));
  }
  void Key(guint keyval, GdkModifierType modifiers = GdkModifierType(0), GtkWidget* to = nullptr) {
    SendKey(to ? to : Editor(), keyval, modifiers);
  }
  void Type(const char* text, GtkWidget* to = nullptr) { TypeText(to ? to : Editor(), text); }
  void ShowBuffer(int page) {
    gtk_notebook_set_current_page(GTK_NOTEBOOK(W(*form->PageControl1)), page);
    ASSERT_TRUE(WaitUntil([&] { return GTK_WIDGET_MAPPED(Area()); }));
  }
  void ChooseLargestChip() {
    gtk_combo_box_set_active(GTK_COMBO_BOX(W(*form->ComboBox1)), ItemOf("24x512"));
    ASSERT_EQ(Grid().RowCount(), RowsOf(ItemOf("24x512")));
  }
};

TEST_F(GridKeysGtk, TheEditorTakesACellWhollySelectedSoATypedKeyReplacesIt) {
  ClickCell(1, 0);
  EXPECT_TRUE(MarkedWhole());
  Key(GDK_Right);
  ASSERT_EQ(Grid().Col(), 2);
  EXPECT_EQ(EditorText(), "FF");
  EXPECT_TRUE(MarkedWhole());
  Type("b");
  EXPECT_EQ(Grid().Cell(2, 0), "b");
  Key(GDK_Return);
  EXPECT_EQ(Grid().Cell(2, 0), "0B");
  EXPECT_EQ(EditorText(), "0B");
  // After Enter the whole text is selected again: Right goes on to the next cell.
  Key(GDK_Right);
  ASSERT_EQ(Grid().Col(), 3);
  Type("7");
  Key(GDK_Return);
  EXPECT_EQ(Grid().Cell(3, 0), "07");
  EXPECT_EQ(Grid().Cell(1, 0), "FF");
}

TEST_F(GridKeysGtk, LeftAndRightMoveTheCaretInsideATypedTextAndLeaveItAtItsEnds) {
  ClickCell(5, 2);
  Type("12");
  // The caret stands after "12": Right leaves the cell at once, Left walks the text first.
  struct Step {
    guint key;
    int col, caret;
  } steps[] = {{GDK_Left, 5, 1}, {GDK_Left, 5, 0}, {GDK_Left, 4, -1}};
  for (const Step& s : steps) {
    Key(s.key);
    EXPECT_EQ(Grid().Col(), s.col);
    if (s.caret >= 0) {
      EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(Editor())), s.caret);
    }
  }
  EXPECT_EQ(Grid().Cell(5, 2), "12");
  Key(GDK_Right);
  EXPECT_EQ(Grid().Col(), 5);
  Type("3");
  Key(GDK_Right);
  EXPECT_EQ(Grid().Col(), 6) << "the caret stood at the end of the text";
  EXPECT_EQ(Grid().Cell(5, 2), "03");
}

// A click on the selected cell takes it again while the user has not typed into it; a click into
// a text being typed places the caret there.
TEST_F(GridKeysGtk, AClickIntoATypedTextPlacesTheCaret) {
  ClickCell(5, 2);
  ClickCell(5, 2);
  EXPECT_TRUE(MarkedWhole());
  Type("12");
  SendClick(Area(), kAddress + 4 * kCol + 1, (2 - Top()) * kRow + kRow / 2);  // before the "1"
  EXPECT_FALSE(MarkedWhole());
  Type("3");
  EXPECT_EQ(Grid().Cell(5, 2), "312");
}

// Once the keys edit the text from a caret, a move to another cell hands them its text whole
// again, however the caret came there and however the user moves.
TEST_F(GridKeysGtk, AfterAClickIntoTheTextTheNextCellsTextIsReplacedByAKey) {
  GtkWidget* editor = Editor();
  auto clickText = [&] { SendClick(editor, editor->allocation.width / 2, editor->allocation.height / 2); };
  struct Case {
    const char* what;
    std::function<void()> intoText, move;
    int col, row;      // the cell moved to
    const char* left;  // what the cell left holds then
  } cases[] = {
      {"a double click, then Down", [&] { clickText(), clickText(); }, [&] { Key(GDK_Down); }, 5, 3, "5A"},
      {"a double click, then a click on another cell", [&] { clickText(), clickText(); }, [&] { ClickCell(8, 1); }, 8,
       1, "5A"},
      {"a click into a typed text, then Tab", [&] { Type("1"), clickText(); }, [&] { Key(GDK_Tab); }, 6, 2, "01"},
  };
  for (const Case& c : cases) {
    // Texts of their own, so that the editor shows a new text as it moves.
    Grid().SetCell(5, 2, "5A");
    Grid().SetCell(c.col, c.row, "3C");
    ClickCell(5, 2);
    c.intoText();
    ASSERT_FALSE(Grid().KeyReplacesText()) << c.what << ": the click did not reach the text";
    c.move();
    ASSERT_EQ(Grid().Col(), c.col) << c.what;
    ASSERT_EQ(Grid().Row(), c.row) << c.what;
    EXPECT_EQ(Grid().Cell(5, 2), c.left) << c.what;
    EXPECT_EQ(EditorText(), "3C") << c.what;
    Type("7");
    EXPECT_EQ(Grid().Cell(c.col, c.row), "7") << c.what;
    EXPECT_EQ(EditorText(), "7") << c.what;
    Key(GDK_Escape);
  }
}

TEST_F(GridKeysGtk, MovingKeysGoWhereAGridEditorGoes) {
  ChooseLargestChip();
  ClickCell(8, 3);
  const int page = Grid().Height / kRow;
  const int last = Grid().RowCount() - 1;
  struct Case {
    const char* what;
    guint key;
    GdkModifierType mods;
    int col, row;
  } cases[] = {
      {"Down", GDK_Down, GdkModifierType(0), 8, 4},
      {"Up", GDK_Up, GdkModifierType(0), 8, 3},
      {"Page Down", GDK_Page_Down, GdkModifierType(0), 8, 3 + page},
      {"Page Up", GDK_Page_Up, GdkModifierType(0), 8, 3},
      {"End", GDK_End, GdkModifierType(0), 16, 3},
      {"Tab on the row's last cell", GDK_Tab, GdkModifierType(0), 1, 4},
      {"Shift+Tab on the row's first cell", GDK_Tab, GDK_SHIFT_MASK, 16, 3},
      {"Shift+Tab", GDK_Tab, GDK_SHIFT_MASK, 15, 3},
      {"Tab", GDK_Tab, GdkModifierType(0), 16, 3},
      {"Home", GDK_Home, GdkModifierType(0), 1, 3},
      {"Left on the first byte cell", GDK_Left, GdkModifierType(0), 1, 3},
      {"Ctrl+End", GDK_End, GDK_CONTROL_MASK, 16, last},
      {"Down on the last row", GDK_Down, GdkModifierType(0), 16, last},
      {"Ctrl+Home", GDK_Home, GDK_CONTROL_MASK, 1, 0},
      {"Up on the first row", GDK_Up, GdkModifierType(0), 1, 0},
  };
  for (const Case& c : cases) {
    Key(c.key, c.mods);
    EXPECT_EQ(Grid().Col(), c.col) << c.what;
    EXPECT_EQ(Grid().Row(), c.row) << c.what;
    // The selected cell is in view, its editor shown with the focus and its text selected.
    EXPECT_LE(Top(), c.row) << c.what;
    EXPECT_LT(c.row, Top() + page) << c.what;
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(Editor())) << c.what;
    EXPECT_TRUE(EditorHasFocus()) << c.what;
    EXPECT_TRUE(MarkedWhole()) << c.what;
  }
}

TEST_F(GridKeysGtk, TabOnTheLastCellMovesTheFocusOutOfTheGrid) {
  // Ctrl+End brings the last cell into view, whatever the rows of the start chip.
  const int last = RowsOf(kItemAtStart) - 1;
  ClickCell(1, 0);
  Key(GDK_End, GDK_CONTROL_MASK);
  ASSERT_EQ(Grid().Col(), 16);
  ASSERT_EQ(Grid().Row(), last);
  ASSERT_TRUE(EditorHasFocus());
  Key(GDK_Tab);
  EXPECT_EQ(Grid().Col(), 16);
  EXPECT_EQ(Grid().Row(), last);
  EXPECT_FALSE(EditorHasFocus());
}

TEST_F(GridKeysGtk, DownOnTheLastRowInViewScrollsByOneRow) {
  ChooseLargestChip();
  const int page = Grid().Height / kRow;
  ClickCell(2, page - 1);
  ASSERT_EQ(Top(), 0);
  Key(GDK_Down);
  EXPECT_EQ(Grid().Row(), page);
  EXPECT_EQ(Top(), 1);
  GtkWidget* editor = Editor();
  ASSERT_TRUE(WaitUntil([&] { return editor->allocation.y - Area()->allocation.y == (page - 1) * kRow; }));
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(editor));
  EXPECT_EQ(editor->allocation.x - Area()->allocation.x, kAddress + kCol);
  EXPECT_TRUE(EditorHasFocus());
}

TEST_F(GridKeysGtk, KeyboardWorksAfterTheSelectedCellIsScrolledOutOfView) {
  ChooseLargestChip();
  for (bool typeDigit : {true, false}) {
    ClickCell(2, 1);
    // The mouse wheel takes the view far below the cell: its editor goes out of sight.
    for (int i = 0; i < 10; ++i) {
      GdkEvent* e = gdk_event_new(GDK_SCROLL);
      e->scroll.window = GDK_WINDOW(g_object_ref(Area()->window));
      e->scroll.send_event = TRUE;
      e->scroll.direction = GDK_SCROLL_DOWN;
      gtk_widget_event(Area(), e);
      gdk_event_free(e);
    }
    ASSERT_GT(Top(), 20);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(Editor()));
    if (typeDigit) {
      Type("7", Area());
      EXPECT_EQ(Grid().Row(), 1);
      EXPECT_EQ(Grid().Cell(2, 1), "7") << "the key replaced the cell's text";
      Key(GDK_Return);
      EXPECT_EQ(Grid().Cell(2, 1), "07");
    } else {
      Key(GDK_Down, GdkModifierType(0), Area());
      EXPECT_EQ(Grid().Row(), 2);
    }
    EXPECT_LE(Top(), Grid().Row()) << "the cell came back into view";
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(Editor()));
    EXPECT_TRUE(EditorHasFocus());
  }
}

TEST_F(GridKeysGtk, BufferTwosCellAndEditorAgreeOnceTheEditorLeaves) {
  ShowBuffer(1);
  ClickCell(2, 1);
  Type("b");
  Key(GDK_Down);
  EXPECT_EQ(Grid().Cell(2, 1), "b") << "typed text stands as typed";
  Key(GDK_Up);
  EXPECT_EQ(EditorText(), "0B") << "the editor takes the text normalised";
  Key(GDK_Tab);
  EXPECT_EQ(Grid().Cell(2, 1), "0B") << "and the text it took reaches the cell";
  EXPECT_EQ(Grid().Cell(3, 1), "FF");
}

TEST_F(GridKeysGtk, AProgramWriteIntoTheSelectedCellReplacesAnUnfinishedEdit) {
  ClickCell(3, 2);
  Type("1");
  ASSERT_EQ(Grid().Cell(3, 2), "1");
  form->StringGrid1->SetCell(3, 2, "5A");
  ASSERT_TRUE(WaitUntil([&] { return EditorText() == "5A"; }));
  EXPECT_TRUE(MarkedWhole());
  // "Nuevo" from the toolbar clears the buffer under the edit.
  Type("2");
  gtk_button_clicked(GTK_BUTTON(W(*form->ToolButton1)));
  ASSERT_TRUE(WaitUntil([&] { return EditorText() == "FF"; }));
  Type("c");
  EXPECT_EQ(Grid().Cell(3, 2), "c") << "the next key replaced the new text";
  Key(GDK_Tab);
  EXPECT_EQ(Grid().Cell(3, 2), "0C");
}

TEST_F(GridKeysGtk, TheSelectedCellKeepsTheSelectionColoursWithoutTheFocus) {
  ClickCell(5, 3);
  // The focus goes to another control, as when the user clicks the serial list.
  gtk_widget_grab_focus(gtk_bin_get_child(GTK_BIN(W(*form->SerialBox))));
  ASSERT_TRUE(WaitUntil([&] { return !EditorHasFocus(); }));
  GtkStyle* style = Area()->style;
  const int selected = Rgb(style->base[GTK_STATE_SELECTED]), base = Rgb(style->base[GTK_STATE_NORMAL]);
  ASSERT_NE(selected, base);
  const int x = kAddress + 4 * kCol, y = 3 * kRow;
  // What the grid paints there, and the editor standing over it.
  GdkPixbuf* shot = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    if (shot) g_object_unref(shot);
    shot = Snapshot(Area());
    return shot && Share(shot, x, y, kCol, kRow, selected) > 0.6;
  })) << "the grid's paint";
  EXPECT_GT(Share(shot, x + kCol, y, kCol, kRow, base), 0.6) << "the neighbour is not marked";
  EXPECT_LT(Share(shot, x + kCol, y, kCol, kRow, selected), 0.05);
  g_object_unref(shot);
  GdkPixbuf* editor = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    if (editor) g_object_unref(editor);
    editor = Snapshot(Editor());
    return editor && Share(editor, 0, 0, gdk_pixbuf_get_width(editor), gdk_pixbuf_get_height(editor), selected) > 0.6;
  })) << "the editor";
  g_object_unref(editor);
  // Back in the grid, the editor is marked while its text is wholly selected and plain while the
  // user types.
  ClickCell(6, 3);
  EXPECT_EQ(GTK_WIDGET_STATE(Editor()), GTK_STATE_SELECTED);
  Type("4");
  ASSERT_EQ(Grid().Cell(6, 3), "4");
  // (Unless another window has just taken the keyboard: then the editor is marked again.)
  EXPECT_TRUE(GTK_WIDGET_STATE(Editor()) == GTK_STATE_NORMAL || !gtk_widget_has_focus(Editor()));
}

TEST_F(GridKeysGtk, DigitsOfNeighbouringCellsKeepAGap) {
  for (int c = 1; c <= 16; ++c) form->StringGrid1->SetCell(c, 2, c % 2 ? "DD" : "00");
  form->StringGrid1->SetCell(1, 4, "88");
  const int base = Rgb(Area()->style->base[GTK_STATE_NORMAL]);
  GdkPixbuf* shot = nullptr;
  auto inked = [&](int x) {
    for (int y = 2 * kRow; y < 3 * kRow; ++y)
      if (Rgb(shot, x, y) != base) return true;
    return false;
  };
  // The first painting after the change comes within a frame or two.
  ASSERT_TRUE(WaitUntil([&] {
    if (shot) g_object_unref(shot);
    shot = Snapshot(Area());
    return shot && inked(kAddress + 7 * kCol + kCol / 2);
  }));
  gdk_pixbuf_save(shot, "grid_digits.png", "png", nullptr, nullptr);
  // Between the digits of each two neighbouring cells stand columns of no ink.
  for (int c = 1; c < 16; ++c) {
    const int border = kAddress + c * kCol;
    int left = border, right = border;
    while (left > border - kCol && !inked(left - 1)) --left;
    while (right < border + kCol && !inked(right)) ++right;
    EXPECT_GE(right - left, 3) << "between columns " << c << " and " << c + 1;
    EXPECT_GT(border - left, 0);
    EXPECT_GT(right - border, 0);
  }
  g_object_unref(shot);
}

TEST_F(GridKeysGtk, EscapePutsBackTheTextTheEditorTook) {
  struct Case {
    int page;
    const char* cell;   // the cell's text before it is selected
    const char* taken;  // what the editor takes of it
  } cases[] = {{0, "4c", "4c"}, {1, "b", "0B"}};
  for (const Case& c : cases) {
    ShowBuffer(c.page);
    Grid().SetCell(6, 2, c.cell);
    ClickCell(6, 2);
    ASSERT_EQ(EditorText(), c.taken);
    Type("12");
    ASSERT_EQ(Grid().Cell(6, 2), "12");
    Key(GDK_Escape);
    EXPECT_EQ(EditorText(), c.taken) << c.cell;
    EXPECT_EQ(Grid().Cell(6, 2), c.taken) << c.cell;
    EXPECT_TRUE(MarkedWhole()) << c.cell;
    // The edit is undone, not done: the next key starts a new text.
    Type("3");
    EXPECT_EQ(Grid().Cell(6, 2), "3") << c.cell;
  }
}

TEST_F(GridKeysGtk, UpOnTheFirstRowKeepsTheTextBeingTyped) {
  ClickCell(4, 0);
  Type("1");
  Key(GDK_Up);
  ASSERT_EQ(Grid().Row(), 0);
  Type("2");
  EXPECT_EQ(Grid().Cell(4, 0), "12");
  EXPECT_EQ(EditorText(), "12");
}

// Another window taking the X primary selection makes the editor drop its selection; the cell it
// took is still replaced whole by the next key.
TEST_F(GridKeysGtk, AKeyReplacesTheWholeTextAfterAnotherWindowTookThePrimarySelection) {
  ClickCell(3, 1);
  ASSERT_TRUE(MarkedWhole());
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* entry = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(other), entry);
  gtk_widget_show_all(other);
  // The user goes to the other window, types there and selects what was typed.
  gdk_window_focus(other->window, GDK_CURRENT_TIME);
  ASSERT_TRUE(WaitUntil([&] { return gtk_window_is_active(GTK_WINDOW(other)) != 0; }));
  TypeText(entry, "otra");
  SendKey(entry, GDK_Home, GDK_SHIFT_MASK);
  ASSERT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "otra");
  ASSERT_TRUE(gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), nullptr, nullptr));
  ASSERT_TRUE(WaitUntil([&] { return !gtk_editable_get_selection_bounds(GTK_EDITABLE(Editor()), nullptr, nullptr); }))
      << "the editor kept its selection: the test shows nothing";
  // The user comes back to the main window.
  GtkWidget* main = gtk_widget_get_toplevel(Editor());
  gtk_widget_hide(other);
  gdk_window_focus(main->window, GDK_CURRENT_TIME);
  ASSERT_TRUE(WaitUntil([&] { return gtk_window_is_active(GTK_WINDOW(main)) != 0; }));
  ASSERT_TRUE(EditorHasFocus());
  Type("7");
  EXPECT_EQ(Grid().Cell(3, 1), "7");
  gtk_widget_destroy(other);
}

// A bad text typed into Buffer 1 is reported when the user clicks another page's tab: after the
// page has come up, so that the click is not lost and GTK finishes the change of focus first.
TEST_F(GridKeysGtk, ABadCellLeftByClickingATabIsReportedOnceThePageShows) {
  // The editor's caret blinks fast, so that its timer runs while the message is up.
  GtkSettings* settings = gtk_widget_get_settings(Editor());
  struct Blink {
    GtkSettings* settings;
    gint before = 0;
    explicit Blink(GtkSettings* s) : settings(s) {
      g_object_get(settings, "gtk-cursor-blink-time", &before, nullptr);
      g_object_set(settings, "gtk-cursor-blink-time", 100, nullptr);
    }
    ~Blink() { g_object_set(settings, "gtk-cursor-blink-time", before, nullptr); }
  } fast(settings);
  GtkWidget* notebook = W(*form->PageControl1);
  ClickCell(2, 1);
  Type("g");
  std::string shown;
  int pageUnderMessage = -1;
  tk::gtk2::SetModalHook([&](GtkWidget* d) {
    shown = gtk_label_get_text(GTK_LABEL(GTK_MESSAGE_DIALOG(d)->label));
    pageUnderMessage = gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook));
    // The user reads the message for a while, then answers it.
    WhileAlive(d, 8, [ticks = 0](GtkWidget* d) mutable {
      if (++ticks == 8) gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    });
  });
  GtkWidget* tab =
      gtk_notebook_get_tab_label(GTK_NOTEBOOK(notebook), gtk_notebook_get_nth_page(GTK_NOTEBOOK(notebook), 1));
  SendClick(tab, tab->allocation.x + tab->allocation.width / 2, tab->allocation.y + tab->allocation.height / 2);
  ASSERT_TRUE(WaitUntil([&] { return !shown.empty(); }));
  ASSERT_TRUE(WaitUntil([&] {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(gtk_widget_get_toplevel(notebook)));
    return gtk_window_is_active(GTK_WINDOW(gtk_widget_get_toplevel(notebook))) && focus == Editor();
  }));
  tk::gtk2::SetModalHook({});
  EXPECT_NE(shown.find("g"), std::string::npos) << shown;
  EXPECT_EQ(pageUnderMessage, 1) << "the click on the tab came first";
  EXPECT_EQ(form->PageControl1->TabIndex(), 1);
  EXPECT_EQ(form->StringGrid1->Cell(2, 1), "g") << "the cell keeps what was typed";
  // The keyboard is with the page shown: its selected cell takes the keys, and so does any cell
  // clicked there.
  ASSERT_EQ(&Grid(), form->StringGrid2);
  const int col = Grid().Col(), row = Grid().Row();
  Type("5A");
  EXPECT_EQ(Grid().Cell(col, row), "5A");
  ClickCell(9, 4);
  Type("c");
  EXPECT_EQ(Grid().Cell(9, 4), "c");
  EXPECT_EQ(form->StringGrid1->Cell(2, 1), "g");
}

// An error raised while GTK moves the focus waits for the move, and only that one: the next error,
// raised by a key, is shown while the key is handled, before the keys typed after it reach the grid.
TEST_F(GridKeysGtk, AfterADeferredErrorTheNextIsShownBeforeTheNextKey) {
  GtkWidget* notebook = W(*form->PageControl1);
  std::vector<std::string> shown;
  std::string cellUnderMessage;
  tk::gtk2::SetModalHook([&](GtkWidget* d) {
    shown.push_back(gtk_label_get_text(GTK_LABEL(GTK_MESSAGE_DIALOG(d)->label)));
    cellUnderMessage = form->StringGrid2->Cell(3, 1);
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  });
  // Buffer 1's bad text, left by a click on Buffer 2's tab.
  ClickCell(2, 1);
  Type("g");
  GtkWidget* tab =
      gtk_notebook_get_tab_label(GTK_NOTEBOOK(notebook), gtk_notebook_get_nth_page(GTK_NOTEBOOK(notebook), 1));
  SendClick(tab, tab->allocation.x + tab->allocation.width / 2, tab->allocation.y + tab->allocation.height / 2);
  ASSERT_TRUE(WaitUntil([&] { return shown.size() == 1 && EditorHasFocus(); }));
  ASSERT_EQ(&Grid(), form->StringGrid2);
  // Buffer 2 keeps a bad text as typed; taking the cell again, its editor cannot normalise it.
  ClickCell(3, 1);
  Type("q");
  Key(GDK_Down);
  ASSERT_EQ(shown.size(), 1u);
  TypeAhead(Editor(), {GDK_Up, GDK_5});
  ASSERT_TRUE(WaitUntil([&] { return shown.size() >= 2; }));
  Flush();
  tk::gtk2::SetModalHook({});
  ASSERT_EQ(shown.size(), 2u) << "each error once";
  EXPECT_NE(shown[0].find("g"), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("q"), std::string::npos) << shown[1];
  EXPECT_EQ(cellUnderMessage, "q") << "the key typed after Up came before the message";
  EXPECT_EQ(Grid().Row(), 1);
}
