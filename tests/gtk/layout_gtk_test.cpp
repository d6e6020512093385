// The stored layouts on a real display: every text fits the place GTK gives it in the main window,
// the value dialog (both heights) and the About dialog; the grid fills its page; the lists keep
// their height. Each window's screenshot goes to artefacts/ in the working directory.
#include <glib/gstdio.h>

#include <string>
#include <vector>

#include "app/Pictures.h"
#include "app/about.h"
#include "files/fill.h"
#include "gtk/GtkDriver.h"
#include "support/ChipFacts.h"
#include "toolkit/gtk2/GtkPeers.h"

using namespace tk;

namespace {

void Collect(GtkWidget* w, std::vector<GtkWidget*>& out) {
  out.push_back(w);
  if (GTK_IS_CONTAINER(w))
    gtk_container_forall(
        GTK_CONTAINER(w), +[](GtkWidget* c, gpointer all) { Collect(c, *static_cast<std::vector<GtkWidget*>*>(all)); },
        &out);
}

// Every widget of a window, its container's internal children (frame captions, button labels,
// tabs) included.
std::vector<GtkWidget*> WidgetsOf(GtkWidget* top) {
  std::vector<GtkWidget*> all;
  Collect(top, all);
  return all;
}

std::string Describe(GtkWidget* w) {
  std::string text = GTK_IS_LABEL(w) ? gtk_label_get_text(GTK_LABEL(w)) : "";
  return std::string(G_OBJECT_TYPE_NAME(w)) + " \"" + text.substr(0, 40) + "\"";
}

// Where a widget's allocation lies in an ancestor's, as a list of the ancestors it overflows.
std::string Overflows(GtkWidget* w) {
  std::string out;
  for (GtkWidget* a = gtk_widget_get_parent(w); a; a = gtk_widget_get_parent(a)) {
    if (GTK_IS_WINDOW(a)) break;
    int x = 0, y = 0;
    if (!gtk_widget_translate_coordinates(w, a, 0, 0, &x, &y)) continue;
    if (x < 0 || y < 0 || x + w->allocation.width > a->allocation.width ||
        y + w->allocation.height > a->allocation.height)
      out += std::string(" ") + G_OBJECT_TYPE_NAME(a) + " (" + std::to_string(x) + "," + std::to_string(y) + " in " +
             std::to_string(a->allocation.width) + "x" + std::to_string(a->allocation.height) + ")";
  }
  return out;
}

// Every text shown in the window is whole: its Pango layout fits the label's allocation less its
// padding, no line was wrapped (the text's own lines are the layout's), and the label lies inside
// each of its containers.
void ExpectTextsFit(GtkWidget* top, const char* where) {
  int labels = 0;
  for (GtkWidget* w : WidgetsOf(top)) {
    if (!GTK_IS_LABEL(w) || !GTK_WIDGET_MAPPED(w)) continue;
    const char* text = gtk_label_get_text(GTK_LABEL(w));
    if (!*text) continue;
    ++labels;
    PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(w));
    int width = 0, height = 0, xpad = 0, ypad = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    gtk_misc_get_padding(GTK_MISC(w), &xpad, &ypad);
    EXPECT_LE(width + 2 * xpad, w->allocation.width) << where << ": " << Describe(w);
    EXPECT_LE(height + 2 * ypad, w->allocation.height) << where << ": " << Describe(w);
    int lines = 1;
    for (const char* p = text; *p; ++p) lines += *p == '\n';
    EXPECT_EQ(pango_layout_get_line_count(layout), lines) << where << ": a line was wrapped in " << Describe(w);
    if (gtk_label_get_ellipsize(GTK_LABEL(w)) == PANGO_ELLIPSIZE_NONE) {
      EXPECT_FALSE(pango_layout_is_ellipsized(layout)) << where << ": " << Describe(w);
    }
    EXPECT_EQ(Overflows(w), "") << where << ": " << Describe(w);
  }
  EXPECT_GT(labels, 0) << where;
}

void SaveArtefact(GdkPixbuf* picture, const std::string& name) {
  ASSERT_NE(picture, nullptr) << name;
  g_mkdir_with_parents("artefacts", 0755);
  EXPECT_TRUE(gdk_pixbuf_save(picture, ("artefacts/" + name).c_str(), "png", nullptr, nullptr)) << name;
}

// A window as the user sees it, once it is on the screen and drawn.
void SaveScreenshot(GtkWidget* window, const std::string& name) {
  ASSERT_TRUE(WaitUntil([&] { return GTK_WIDGET_MAPPED(window) && GTK_WIDGET_DRAWABLE(window); }));
  gdk_window_process_all_updates();
  Flush();
  GdkPixbuf* shot = Snapshot(window);
  SaveArtefact(shot, name);
  if (shot) g_object_unref(shot);
}

// The notebook page that holds a grid's drawing area.
GtkWidget* PageOf(GtkWidget* gridArea) {
  GtkWidget* page = gridArea;
  while (page && !GTK_IS_NOTEBOOK(gtk_widget_get_parent(page))) page = gtk_widget_get_parent(page);
  return page;
}

// The grid's scroll bar, beside its drawing area.
GtkWidget* ScrollBarBeside(GtkWidget* gridArea) {
  GtkWidget* bar = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_widget_get_parent(gridArea)));
  for (GList* l = children; l; l = l->next)
    if (GTK_IS_VSCROLLBAR(l->data)) bar = GTK_WIDGET(l->data);
  g_list_free(children);
  return bar;
}

// The grid and its scroll bar fill the page exactly, the bar's arrows included.
void ExpectGridFillsItsPage(GtkWidget* area, const std::string& where) {
  GtkWidget* page = PageOf(area);
  GtkWidget* bar = ScrollBarBeside(area);
  ASSERT_NE(page, nullptr) << where;
  ASSERT_NE(bar, nullptr) << where;
  int x = 0, y = 0;
  ASSERT_TRUE(gtk_widget_translate_coordinates(bar, page, 0, 0, &x, &y));
  EXPECT_EQ(y, 0) << where;
  EXPECT_EQ(x + bar->allocation.width, page->allocation.width) << where;
  EXPECT_EQ(y + bar->allocation.height, page->allocation.height) << where << ": the scroll bar's foot is cut";
  EXPECT_EQ(area->allocation.height, page->allocation.height) << where;
  EXPECT_EQ(area->allocation.width + bar->allocation.width, page->allocation.width) << where;
}

}  // namespace

class LayoutGtk : public GtkProgram {
 protected:
  GtkWidget* PanelLabel(int index) {
    std::vector<GtkWidget*> labels;
    for (GtkWidget* w : WidgetsOf(W(*form->StatusBar1)))
      if (GTK_IS_LABEL(w)) labels.push_back(w);
    EXPECT_EQ(labels.size(), 3u);
    return labels.at(static_cast<size_t>(index));
  }
  // Runs a check on a modal form once it shows, then closes it with its button.
  void WhileShown(TForm& shown, TBitBtn& close, const std::function<void()>& start,
                  const std::function<void(GtkWidget*)>& check) {
    bool seen = false;
    tk::gtk2::SetModalHook([&](GtkWidget* w) {
      seen = true;
      EXPECT_EQ(w, W(shown));
      if (WaitUntil([&] { return GTK_WIDGET_MAPPED(w) && GTK_WIDGET_MAPPED(W(close)); })) {
        Flush();
        check(w);
      }
      gtk_button_clicked(GTK_BUTTON(W(close)));
    });
    start();
    tk::gtk2::SetModalHook({});
    EXPECT_TRUE(seen) << shown.Name;
  }
};

TEST_F(LayoutGtk, MainWindowTextsFitTheirPlaces) {
  // The smallest and the widest size the panel shows.
  struct Case {
    const char* port;
    std::string size;
  } cases[] = {{"Ready", SizePanel(kItemAtStart)},
               {"Error puerto paralelo", std::to_string(LargestChipSize()) + " Bytes"}};
  for (const Case& c : cases) {
    form->StatusBar1->SetPanelText(0, c.port);
    form->StatusBar1->SetPanelText(1, c.size);
    form->StatusBar1->SetPanelText(2, "/tmp/a.bin");
    GtkWidget* panel0 = PanelLabel(0);
    ASSERT_TRUE(WaitUntil([&] { return std::string(gtk_label_get_text(GTK_LABEL(panel0))) == c.port; }));
    Flush();
    ExpectTextsFit(W(*form), c.port);
  }
  // Every control lies inside its containers; the lists place their arrows themselves, a pixel
  // over their inner box, which clips nothing (their text is checked on its own).
  for (GtkWidget* w : WidgetsOf(W(*form))) {
    if (!GTK_WIDGET_MAPPED(w) || gtk_widget_get_ancestor(w, GTK_TYPE_COMBO_BOX)) continue;
    EXPECT_EQ(Overflows(w), "") << Describe(w);
  }
  EXPECT_FALSE(pango_layout_is_ellipsized(gtk_label_get_layout(GTK_LABEL(PanelLabel(2)))));
}

TEST_F(LayoutGtk, LastPanelReachesTheRightEdgeAndCutsALongNameAtItsStart) {
  GtkWidget* bar = W(*form->StatusBar1);
  GtkWidget* label = PanelLabel(2);
  GtkWidget* frame = gtk_widget_get_parent(label);
  int x = 0, y = 0;
  ASSERT_TRUE(gtk_widget_translate_coordinates(frame, bar, 0, 0, &x, &y));
  EXPECT_EQ(x, 145 + 99);
  EXPECT_EQ(x + frame->allocation.width, bar->allocation.width);
  EXPECT_EQ(bar->allocation.width, 610);

  const std::string name = "/tmp/qorvel-pruebas/una carpeta con un nombre largo/otra carpeta/memoria-24c64.hex";
  form->StatusBar1->SetPanelText(2, name);
  ASSERT_TRUE(WaitUntil([&] { return name == gtk_label_get_text(GTK_LABEL(label)); }));
  Flush();
  PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(label));
  EXPECT_EQ(gtk_label_get_ellipsize(GTK_LABEL(label)), PANGO_ELLIPSIZE_START);
  EXPECT_TRUE(pango_layout_is_ellipsized(layout));
  // What is shown ends with the file's own name: its last character stands at the panel's end,
  // and the file name's own width is all there.
  int shown = 0, height = 0;
  pango_layout_get_pixel_size(layout, &shown, &height);
  PangoLayout* own = gtk_widget_create_pango_layout(label, "memoria-24c64.hex");
  int ownWidth = 0;
  pango_layout_get_pixel_size(own, &ownWidth, &height);
  g_object_unref(own);
  EXPECT_GT(shown, ownWidth);
  EXPECT_LE(shown + 4, label->allocation.width);
  int index = 0, trailing = 0;
  ASSERT_TRUE(pango_layout_xy_to_index(layout, (shown - 2) * PANGO_SCALE, PANGO_SCALE, &index, &trailing));
  EXPECT_EQ(name[static_cast<size_t>(index)], 'x') << "the end of the name is not what is shown last";
  ExpectTextsFit(W(*form), "long file name");
}

TEST_F(LayoutGtk, ListsAreTwentyFourPixelsHighAndShowTheirTextWhole) {
  for (TComboBox* box : {form->SerialBox, form->ComboBox1}) {
    GtkWidget* w = W(*box);
    EXPECT_EQ(w->allocation.height, 24) << box->Name;
    EXPECT_EQ(box->Height, 24) << box->Name;
    EXPECT_EQ(box->Top, 0) << box->Name;
    for (GtkWidget* part : WidgetsOf(w)) {
      if (!GTK_WIDGET_MAPPED(part)) continue;
      // The chip list's cell holds each of its items whole.
      if (GTK_IS_CELL_VIEW(part)) {
        EXPECT_EQ(Overflows(part), "") << box->Name;
        GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(w));
        ASSERT_EQ(g_list_length(cells), 1u);
        guint xpad = 0, ypad = 0;
        g_object_get(cells->data, "xpad", &xpad, "ypad", &ypad, nullptr);
        g_list_free(cells);
        for (const std::string& item : box->Items()) {
          PangoLayout* layout = gtk_widget_create_pango_layout(part, item.c_str());
          int width = 0, height = 0;
          pango_layout_get_pixel_size(layout, &width, &height);
          g_object_unref(layout);
          EXPECT_LE(width + 2 * static_cast<int>(xpad), part->allocation.width) << item;
          EXPECT_LE(height + 2 * static_cast<int>(ypad), part->allocation.height) << item;
        }
      }
      // The serial list's typed text: the entry's text area lies within its frame and inner border.
      if (GTK_IS_ENTRY(part)) {
        EXPECT_EQ(Overflows(part), "") << box->Name;
        int width = 0, height = 0;
        pango_layout_get_pixel_size(gtk_entry_get_layout(GTK_ENTRY(part)), &width, &height);
        EXPECT_LE(height + 2 * (part->style->ythickness + 2), part->allocation.height) << box->Name;
        EXPECT_LE(width + 2 * (part->style->xthickness + 2), part->allocation.width) << box->Name;
      }
    }
  }
}

TEST_F(LayoutGtk, GridsFillTheirPagesWithTheScrollBarWhole) {
  GtkNotebook* pages = GTK_NOTEBOOK(W(*form->PageControl1));
  TStringGrid* grids[] = {form->StringGrid1, form->StringGrid2, form->StringGrid3};
  for (int i = 0; i < 3; ++i) {
    gtk_notebook_set_current_page(pages, i);
    GtkWidget* area = W(*grids[i]);
    ASSERT_TRUE(WaitUntil([&] { return GTK_WIDGET_MAPPED(area); }));
    Flush();
    ExpectGridFillsItsPage(area, grids[i]->Name);
  }
  gtk_notebook_set_current_page(pages, 0);
  // Taller tabs (a theme's, a larger font's) leave the page less room; the grid follows it.
  GtkWidget* area = W(*form->StringGrid1);
  GtkWidget* page = PageOf(area);
  int before = page->allocation.height;
  GtkWidget* tab = gtk_notebook_get_tab_label(pages, page);
  PangoFontDescription* big = pango_font_description_from_string("Sans 14");
  gtk_widget_modify_font(tab, big);
  pango_font_description_free(big);
  ASSERT_TRUE(WaitUntil([&] { return page->allocation.height < before && area->allocation.height < before; }));
  Flush();
  EXPECT_EQ(form->TabSheet1->Height, page->allocation.height);
  EXPECT_EQ(form->StringGrid1->Height, page->allocation.height);
  ExpectGridFillsItsPage(area, "taller tabs");
}

TEST_F(LayoutGtk, FillDialogTextsFitAtBothHeights) {
  struct Case {
    TMenuItem* item;
    int height;
    const char* shot;
  } cases[] = {{form->MenuItem16, 214, "fill_dialog.png"}, {form->MenuItem19, 150, "fill_dialog_search.png"}};
  for (const Case& c : cases) {
    WhileShown(
        *FormFill, *FormFill->BitBtn2, [&] { gtk_menu_item_activate(GTK_MENU_ITEM(W(*c.item))); },
        [&](GtkWidget* window) {
          EXPECT_EQ(gtk_widget_get_parent(W(*FormFill->BitBtn1))->allocation.height, c.height);
          ExpectTextsFit(window, c.shot);
          for (GtkWidget* w : WidgetsOf(window)) {
            if (!GTK_WIDGET_MAPPED(w)) continue;
            EXPECT_EQ(Overflows(w), "") << c.shot << ": " << Describe(w);
          }
          SaveScreenshot(window, c.shot);
        });
  }
}

TEST_F(LayoutGtk, AboutTextKeepsItsOwnLines) {
  WhileShown(
      *FormAbout, *FormAbout->BitBtn1, [&] { gtk_menu_item_activate(GTK_MENU_ITEM(W(*form->MenuItem25))); },
      [&](GtkWidget* window) {
        ExpectTextsFit(window, "About");
        // The text stands above the button.
        GtkWidget* text = W(*FormAbout->Label1);
        int width = 0, height = 0;
        pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(text)), &width, &height);
        EXPECT_LE(9 + height, 224);
        EXPECT_EQ(text->allocation.width, 341);
        SaveScreenshot(window, "about.png");
      });
}

// The main window as the user first sees it, and the toolbar and menu pictures eight times
// enlarged.
TEST_F(LayoutGtk, ScreenshotsOfTheMainWindowAndItsPictures) {
  SaveScreenshot(W(*form), "main_window.png");
  std::vector<TPicture> pictures = ToolbarPictures();
  pictures.push_back(ReadMenuPicture());
  pictures.push_back(ProgramMenuPicture());
  const int scale = 8, cell = 18 * scale;
  GdkPixbuf* sheet = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, cell * static_cast<int>(pictures.size()), cell);
  gdk_pixbuf_fill(sheet, 0xE0E0E0FF);
  for (size_t i = 0; i < pictures.size(); ++i) {
    GdkPixbuf* p = tk::gtk2::PixbufOf(pictures[i]);
    ASSERT_NE(p, nullptr);
    int x = static_cast<int>(i) * cell;
    gdk_pixbuf_composite(p, sheet, x + scale, scale, pictures[i].Width * scale, pictures[i].Height * scale, x + scale,
                         scale, scale, scale, GDK_INTERP_NEAREST, 255);
    g_object_unref(p);
  }
  SaveArtefact(sheet, "pictures_x8.png");
  g_object_unref(sheet);
}

// A file name need not be UTF-8: the panel and the recent-file item show its other bytes escaped,
// and GTK is never handed invalid UTF-8.
TEST_F(LayoutGtk, FileNamesThatAreNotUtf8AreShownEscaped) {
  const std::string name = "/tmp/copia-\xE9.bin";
  form->StatusBar1->SetPanelText(2, name);
  form->MenuItem32->SetCaption(name);
  GtkWidget* item = gtk_bin_get_child(GTK_BIN(W(*form->MenuItem32)));
  for (GtkWidget* label : {PanelLabel(2), item})
    EXPECT_TRUE(WaitUntil([&] { return std::string(gtk_label_get_text(GTK_LABEL(label))) == "/tmp/copia-\\xE9.bin"; }))
        << gtk_label_get_text(GTK_LABEL(label));
  EXPECT_EQ(form->StatusBar1->Panels[2].Text, name) << "the component keeps the name itself";
}
