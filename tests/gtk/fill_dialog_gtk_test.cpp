// The value dialog on a real display: its two heights from the real menu and toolbar, keys and
// values typed into its real fields reaching the rules, and "Aceptar" by Enter.
#include "files/fill.h"
#include "gtk/GtkDriver.h"

using namespace tk;

class FillDialogGtk : public GtkProgram {
 protected:
  // The top of a button within the dialog's client area.
  static int TopInClient(GtkWidget* button) {
    return button->allocation.y - gtk_widget_get_parent(button)->allocation.y;
  }
  static int ClientHeight(GtkWidget* button) { return gtk_widget_get_parent(button)->allocation.height; }
};

TEST_F(FillDialogGtk, FillAndSearchModesHaveTheirHeightsAndGroups) {
  struct Case {
    const char* how;
    std::function<void()> start;
    const char* title;
    int height, buttonTop;
    bool rangeShown;
    Component* focus;
  } cases[] = {
      {"menu Rellenar", [&] { gtk_menu_item_activate(GTK_MENU_ITEM(W(*form->MenuItem16))); }, "Rellenar", 214, 179,
       true, FormFill->SpinEdit1},
      {"toolbar search", [&] { gtk_button_clicked(GTK_BUTTON(W(*form->ToolButton8))); }, "Buscar", 150, 115, false,
       FormFill->SpinEdit3},
      {"toolbar fill", [&] { gtk_button_clicked(GTK_BUTTON(W(*form->ToolButton7))); }, "Rellenar", 214, 179, true,
       FormFill->SpinEdit1},
  };
  for (const Case& c : cases) {
    bool shown = false;
    tk::gtk2::SetModalHook([&](GtkWidget* w) {
      shown = true;
      EXPECT_EQ(w, W(*FormFill)) << c.how;
      EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(w)), c.title) << c.how;
      GtkWidget* ok = W(*FormFill->BitBtn1);
      GtkWidget* cancel = W(*FormFill->BitBtn2);
      EXPECT_EQ(ClientHeight(ok), c.height) << c.how;
      EXPECT_EQ(TopInClient(ok), c.buttonTop) << c.how;
      EXPECT_EQ(TopInClient(cancel), c.buttonTop) << c.how;
      // What is on the screen: a widget is mapped only when it and all its containers are shown.
      for (Component* range :
           {static_cast<Component*>(FormFill->GroupBox1), static_cast<Component*>(FormFill->SpinEdit1),
            static_cast<Component*>(FormFill->SpinEdit2)})
        EXPECT_EQ(GTK_WIDGET_MAPPED(W(*range)) != 0, c.rangeShown) << c.how << " " << range->Name;
      EXPECT_TRUE(GTK_WIDGET_MAPPED(W(*FormFill->GroupBox2))) << c.how;
      EXPECT_TRUE(GTK_WIDGET_MAPPED(W(*FormFill->SpinEdit3))) << c.how;
      EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(w)), W(*c.focus)) << c.how;
      gtk_button_clicked(GTK_BUTTON(cancel));
    });
    c.start();
    EXPECT_TRUE(shown) << c.how;
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(W(*FormFill))) << c.how;
  }
  tk::gtk2::SetModalHook({});
}

TEST_F(FillDialogGtk, TypedKeyAndValueReachTheRulesAndEnterAccepts) {
  tk::gtk2::SetModalHook([&](GtkWidget* w) {
    GtkWidget* character = W(*FormFill->LabeledEdit2);
    GtkWidget* hex = W(*FormFill->LabeledEdit1);
    GtkWidget* dec = W(*FormFill->SpinEdit3);
    gtk_widget_grab_focus(character);
    SendKey(w, GDK_A);
    Flush();
    EXPECT_EQ(FormFill->SpinEdit3->Value(), 65);
    EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(dec)), 65);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(hex)), "41");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(character)), "A");

    // The decimal field, typed over and confirmed by Enter, which also chooses "Aceptar".
    gtk_widget_grab_focus(dec);
    gtk_editable_select_region(GTK_EDITABLE(dec), 0, -1);
    SendKey(w, GDK_8);
    SendKey(w, GDK_5);
    SendKey(w, GDK_Return);
  });
  gtk_menu_item_activate(GTK_MENU_ITEM(W(*form->MenuItem16)));
  tk::gtk2::SetModalHook({});
  EXPECT_EQ(FormFill->SpinEdit3->Value(), 85);
  EXPECT_EQ(FormFill->LabeledEdit1->Text(), "55");
  EXPECT_EQ(FormFill->LabeledEdit2->Text(), "U");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(W(*FormFill->LabeledEdit1))), "55");
  // Accepted: the whole buffer holds the value.
  for (int r = 0; r < form->StringGrid1->RowCount(); ++r)
    for (int c = 1; c <= 16; ++c) ASSERT_EQ(form->StringGrid1->Cell(c, r), "55") << c << "," << r;
}
