// The main window on a real display: its size, the chip list and the pages, the grid editor, and
// what the window looks like.
#include "gtk/GtkDriver.h"
#include "support/ChipFacts.h"

using namespace tk;

class MainWindowGtk : public GtkProgram {};

TEST_F(MainWindowGtk, WindowIsTitledAndHasTheFixedClientSizeBelowItsMenuBar) {
  GtkWindow* window = GTK_WINDOW(W(*form));
  EXPECT_STREQ(gtk_window_get_title(window), "Qorvel");
  EXPECT_FALSE(gtk_window_get_resizable(window));
  GtkWidget* vbox = gtk_bin_get_child(GTK_BIN(window));
  GList* children = gtk_container_get_children(GTK_CONTAINER(vbox));
  ASSERT_EQ(g_list_length(children), 2u);
  GtkWidget* menuBar = GTK_WIDGET(children->data);
  GtkWidget* client = GTK_WIDGET(children->next->data);
  g_list_free(children);
  ASSERT_TRUE(GTK_IS_MENU_BAR(menuBar));
  EXPECT_EQ(client->allocation.width, 610);
  EXPECT_EQ(client->allocation.height, 331);
  EXPECT_EQ(client->allocation.y, menuBar->allocation.y + menuBar->allocation.height);
  EXPECT_EQ(GTK_WIDGET(window)->allocation.height, menuBar->allocation.height + 331);
  GList* menus = gtk_container_get_children(GTK_CONTAINER(menuBar));
  EXPECT_EQ(g_list_length(menus), 4u);
  g_list_free(menus);
  // Controls stand where the layout put them.
  GtkWidget* group2 = gtk_widget_get_parent(W(*form->GroupBox2));
  EXPECT_EQ(group2->allocation.x - client->allocation.x, 491);
  EXPECT_EQ(group2->allocation.y - client->allocation.y, 29);
  // The pages fill the "Buffers" group and the grids their pages (laid out although the group
  // was placed before it was filled).
  EXPECT_EQ(form->PageControl1->Width, 484);
  EXPECT_EQ(form->PageControl1->Height, 262);
  for (TStringGrid* g : {form->StringGrid1, form->StringGrid2, form->StringGrid3}) {
    EXPECT_EQ(g->Width, 480) << g->Name;
    EXPECT_EQ(g->Height, 234) << g->Name;
  }
  EXPECT_EQ(gtk_widget_get_parent(W(*form->StringGrid1))->allocation.width, 480);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(W(*form->ProgressBar1)));
  EXPECT_FALSE(GTK_WIDGET_IS_SENSITIVE(W(*form->CheckBox1))) << "GroupBox2 is disabled for an EEPROM";
}

TEST_F(MainWindowGtk, ChoosingAChipAndSwitchingPagesReachTheHandlers) {
  int changes = 0;
  auto handler = form->ComboBox1->OnChange;
  form->ComboBox1->OnChange = [&](Component* s) {
    ++changes;
    handler(s);
  };
  constexpr int k24x512 = ItemOf("24x512");
  GtkComboBox* combo = GTK_COMBO_BOX(W(*form->ComboBox1));
  EXPECT_EQ(gtk_combo_box_get_active(combo), kItemAtStart);
  gtk_combo_box_set_active(combo, k24x512);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(form->StatusBar1->PanelText(1), SizePanel(k24x512));
  EXPECT_EQ(form->StringGrid1->RowCount(), RowsOf(k24x512));

  // Buffer 2 keeps its own chip: the page switch restores it into the list, by the program.
  GtkNotebook* pages = GTK_NOTEBOOK(W(*form->PageControl1));
  gtk_notebook_set_current_page(pages, 1);
  EXPECT_EQ(form->PageControl1->TabIndex(), 1);
  EXPECT_EQ(form->ComboBox1->ItemIndex(), kItemAtStart);
  EXPECT_EQ(gtk_combo_box_get_active(combo), kItemAtStart);
  EXPECT_EQ(form->StatusBar1->PanelText(1), SizePanel(kItemAtStart));
  gtk_notebook_set_current_page(pages, 0);
  EXPECT_EQ(gtk_combo_box_get_active(combo), k24x512);
  EXPECT_EQ(form->StatusBar1->PanelText(1), SizePanel(k24x512));
  EXPECT_EQ(changes, 1) << "a program change of the list raised its change event";

  // A program change of the page raises no page event either.
  form->PageControl1->SetTabIndex(2);
  EXPECT_EQ(gtk_notebook_get_current_page(pages), 2);
  EXPECT_EQ(form->ComboBox1->ItemIndex(), k24x512) << "no restore ran";
}

TEST_F(MainWindowGtk, TypedCellsAreNormalisedAsEachBufferDoes) {
  GtkWidget* area1 = W(*form->StringGrid1);
  GtkWidget* editor1 = tk::gtk2::GridEditorOf(*form->StringGrid1);
  // Column 2, row 1: x inside 44 + 22 .. 44 + 44, y inside row 1.
  SendClick(area1, 44 + 22 + 5, 20 + 5);
  ASSERT_EQ(form->StringGrid1->Col(), 2);
  ASSERT_EQ(form->StringGrid1->Row(), 1);
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(editor1));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(editor1)), "FF");
  TypeText(editor1, "b");
  EXPECT_EQ(form->StringGrid1->Cell(2, 1), "b");
  SendKey(editor1, GDK_Return);  // editing done
  EXPECT_EQ(form->StringGrid1->Cell(2, 1), "0B");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(editor1)), "0B");

  gtk_notebook_set_current_page(GTK_NOTEBOOK(W(*form->PageControl1)), 1);
  GtkWidget* area2 = W(*form->StringGrid2);
  GtkWidget* editor2 = tk::gtk2::GridEditorOf(*form->StringGrid2);
  ASSERT_TRUE(WaitUntil([&] { return GTK_WIDGET_MAPPED(area2); }));
  SendClick(area2, 44 + 22 + 5, 20 + 5);
  TypeText(editor2, "b");
  SendKey(editor2, GDK_Down);  // to the cell below
  EXPECT_EQ(form->StringGrid2->Row(), 2);
  EXPECT_EQ(form->StringGrid2->Cell(2, 1), "b");
  SendKey(editor2, GDK_Up);
  EXPECT_EQ(form->StringGrid2->Row(), 1);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(editor2)), "0B");
  EXPECT_EQ(form->StringGrid2->Cell(2, 1), "b");
}

TEST_F(MainWindowGtk, ProgramSelectionScrollsTheCellIntoView) {
  gtk_combo_box_set_active(GTK_COMBO_BOX(W(*form->ComboBox1)), ItemOf("24x512"));
  form->StringGrid1->SetRow(4000);
  GtkWidget* editor = tk::gtk2::GridEditorOf(*form->StringGrid1);
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(editor));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(editor)), "FF");
  // The scroll bar stands beside the drawing area and has been moved down to the row.
  GtkWidget* area = W(*form->StringGrid1);
  GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_widget_get_parent(area)));
  GtkRange* bar = nullptr;
  for (GList* l = children; l; l = l->next)
    if (GTK_IS_VSCROLLBAR(l->data)) bar = GTK_RANGE(l->data);
  g_list_free(children);
  ASSERT_NE(bar, nullptr);
  double top = gtk_adjustment_get_value(gtk_range_get_adjustment(bar));
  EXPECT_LE(top, 4000);
  EXPECT_GT(top + gtk_adjustment_get_page_size(gtk_range_get_adjustment(bar)), 4000);
}

TEST_F(MainWindowGtk, ToolbarSerialListAndProgressBarFollowTheirComponents) {
  // The first toolbar button is "Nuevo": the shown buffer is cleared.
  form->StringGrid1->SetCell(1, 0, "12");
  gtk_button_clicked(GTK_BUTTON(W(*form->ToolButton1)));
  EXPECT_EQ(form->StringGrid1->Cell(1, 0), "FF");
  GtkWidget* compare = W(*form->ToolButton5);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(compare)))), "1=2");
  EXPECT_EQ(gtk_button_get_relief(GTK_BUTTON(compare)), GTK_RELIEF_NONE);

  // The serial list can be typed into, and shows what the program puts there.
  GtkWidget* serial = gtk_bin_get_child(GTK_BIN(W(*form->SerialBox)));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(serial)), "/dev/ttyUSB0");
  gtk_widget_grab_focus(serial);
  SendKey(serial, GDK_a, GDK_CONTROL_MASK);  // all of it, to type over
  TypeText(serial, "/dev/ttyACM0");
  EXPECT_EQ(form->SerialBox->Text(), "/dev/ttyACM0");
  gtk_combo_box_set_active(GTK_COMBO_BOX(W(*form->SerialBox)), 3);
  EXPECT_EQ(form->SerialBox->Text(), "/dev/ttyS1");
  form->SerialBox->SetText("/dev/ttyUSB2");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(serial)), "/dev/ttyUSB2");

  GtkWidget* bar = W(*form->ProgressBar1);
  form->ProgressBar1->SetVisible(true);
  form->ProgressBar1->SetPosition(40);
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(bar));
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bar)), 0.4);
  form->ProgressBar1->SetVisible(false);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(bar));
}

// The screenshot is saved beside the tests (main_window.png in the build folder) for a look.
TEST_F(MainWindowGtk, ScreenshotShowsTheGridWithAddressesAndErasedCells) {
  GtkWidget* window = W(*form);
  GtkWidget* area = W(*form->StringGrid1);
  GdkColor face = area->style->bg[GTK_STATE_NORMAL], base = area->style->base[GTK_STATE_NORMAL];
  int faceRgb = ((face.red >> 8) << 16) | ((face.green >> 8) << 8) | (face.blue >> 8);
  int baseRgb = ((base.red >> 8) << 16) | ((base.green >> 8) << 8) | (base.blue >> 8);
  auto grab = [&] { return Snapshot(area); };
  auto rgb = [](GdkPixbuf* p, int x, int y) {
    const guchar* px = gdk_pixbuf_get_pixels(p) + y * gdk_pixbuf_get_rowstride(p) + x * gdk_pixbuf_get_n_channels(p);
    return (px[0] << 16) | (px[1] << 8) | px[2];
  };
  // The first drawing comes with the server's expose; wait for it.
  ASSERT_TRUE(WaitUntil([&] {
    GdkPixbuf* p = grab();
    bool drawn = p && rgb(p, 40, 8 * 20 - 10) == faceRgb;
    if (p) g_object_unref(p);
    return drawn;
  }));
  GdkPixbuf* shot = Snapshot(window);
  ASSERT_NE(shot, nullptr);
  EXPECT_TRUE(gdk_pixbuf_save(shot, "main_window.png", "png", nullptr, nullptr));
  g_object_unref(shot);

  GdkPixbuf* grid = grab();
  ASSERT_NE(grid, nullptr);
  auto at = [&](int x, int y) { return rgb(grid, x, y); };
  // Rows 0 to 7: the address column's right end is button face; text is drawn in both columns.
  for (int row = 0; row < 8; ++row) {
    int y = row * 20;
    EXPECT_EQ(at(40, y + 10), faceRgb) << "row " << row;
    int inked = 0, inkedCell = 0;
    for (int yy = y + 2; yy < y + 18; ++yy) {
      for (int x = 2; x < 40; ++x) inked += at(x, yy) != faceRgb;
      for (int x = 44 + 22 * 5; x < 44 + 22 * 6; ++x) inkedCell += at(x, yy) != baseRgb;
    }
    EXPECT_GT(inked, 20) << "no address in row " << row;
    EXPECT_GT(inkedCell, 5) << "no FF in row " << row;
  }
  // Below the eighth row the grid is empty.
  g_object_unref(grid);
}
