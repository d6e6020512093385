// The value dialog on a real display: its two heights from the real menu and toolbar, keys and
// values typed into its real fields reaching the rules, and "Aceptar" by Enter.
#include "files/fill.h"
#include "gtk/GtkDriver.h"
// After GoogleTest, whose names X11's macros would take.

using namespace tk;

class FillDialogGtk : public GtkProgram {
 protected:
  // The top of a button within the dialog's client area.
  static int TopInClient(GtkWidget* button) {
    return button->allocation.y - gtk_widget_get_parent(button)->allocation.y;
  }
  static int ClientHeight(GtkWidget* button) { return gtk_widget_get_parent(button)->allocation.height; }
};

namespace {
// The dialog shown for a fill, the test's keys and checks run in it, then closed with "Cancelar";
// the dialog's modal result.
int WithFillDialog(const std::function<void(GtkWidget* window)>& act) {
  tk::gtk2::SetModalHook([&](GtkWidget* w) {
    act(w);
    if (GTK_WIDGET_VISIBLE(w)) gtk_button_clicked(GTK_BUTTON(tk::gtk2::WidgetOf(*FormFill->BitBtn2)));
  });
  int result = FormFill->Execute("Rellenar", TFormFill::kFillHeight, true);
  tk::gtk2::SetModalHook({});
  return result;
}

const char* EntryText(GtkWidget* entry) {
  return gtk_entry_get_text(GTK_ENTRY(entry));
}

// The dialog has the keyboard focus, as a user's window has it while the user types.
void KeepActive(GtkWidget* window) {
  if (gtk_window_is_active(GTK_WINDOW(window))) return;
  gdk_window_focus(window->window, GDK_CURRENT_TIME);
  EXPECT_TRUE(WaitUntil([&] { return gtk_window_is_active(GTK_WINDOW(window)) != 0; }, 1000));
}

// Selects characters start to end (-1: to the end) of an entry.
void Select(GtkWidget* entry, int start, int end) {
  gtk_editable_select_region(GTK_EDITABLE(entry), start, end);
  Flush();
}

// Types a text over the whole text of an entry that has the focus.
void TypeOver(GtkWidget* window, GtkWidget* entry, const char* text) {
  Select(entry, 0, -1);
  TypeText(window, text);
}
}  // namespace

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
    Select(dec, 0, -1);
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

// The hexadecimal field is edited as any entry: the caret, the selection, Backspace and Delete act
// where the user put them, and the value follows the text they leave.
TEST_F(FillDialogGtk, HexFieldIsEditedWhereTheCaretAndSelectionAre) {
  struct Case {
    const char* how;
    const char* before;  // typed into the emptied field
    std::function<void(GtkWidget*)> place;
    std::vector<guint> keys;
    const char* after;
    int value;
  } cases[] = {
      {"typed over the selection", "41", [](GtkWidget* e) { Select(e, 0, -1); }, {GDK_7, GDK_F}, "7F", 127},
      {"typed after Home", "7", [](GtkWidget*) {}, {GDK_Home, GDK_3}, "37", 0x37},
      {"Backspace over the selection", "41", [](GtkWidget* e) { Select(e, 0, -1); }, {GDK_BackSpace}, "", 0x41},
      {"Backspace over part of it", "41", [](GtkWidget* e) { Select(e, 1, 2); }, {GDK_BackSpace}, "4", 4},
      {"Delete after Home", "41", [](GtkWidget*) {}, {GDK_Home, GDK_Delete}, "1", 1},
      {"lower case", "a", [](GtkWidget*) {}, {GDK_End, GDK_b}, "ab", 0xAB},
  };
  WithFillDialog([&](GtkWidget* w) {
    GtkWidget* hex = W(*FormFill->LabeledEdit1);
    gtk_widget_grab_focus(hex);
    for (const Case& c : cases) {
      TypeOver(w, hex, c.before);
      ASSERT_STREQ(EntryText(hex), c.before) << c.how;
      c.place(hex);
      for (guint key : c.keys) SendKey(w, key);
      EXPECT_STREQ(EntryText(hex), c.after) << c.how;
      EXPECT_EQ(FormFill->LabeledEdit1->Text(), c.after) << c.how;
      EXPECT_EQ(FormFill->SpinEdit3->Value(), c.value) << c.how;
      EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(W(*FormFill->SpinEdit3))), c.value) << c.how;
    }
  });
}

// The character field shows the character of the value: a code from 128 on as its Latin-1
// character, never as the invalid UTF-8 of its single byte; a control character as itself (GTK
// draws a box holding its code), NUL and tab, which GTK would drop or leave blank, as pictures.
TEST_F(FillDialogGtk, CharacterFieldShowsTheCharacterOfTheValue) {
  struct Case {
    const char* hex;
    const char* shown;
  } cases[] = {{"41", "A"},      {"E9", "é"},  {"FF", "ÿ"}, {"07", "\x07"}, {"7F", "\x7F"},
               {"85", "\u0085"}, {"0A", "\n"}, {"00", "␀"}, {"09", "␉"}};
  WithFillDialog([&](GtkWidget* w) {
    GtkWidget* hex = W(*FormFill->LabeledEdit1);
    gtk_widget_grab_focus(hex);
    for (const Case& c : cases) {
      TypeOver(w, hex, c.hex);
      EXPECT_STREQ(EntryText(W(*FormFill->LabeledEdit2)), c.shown) << c.hex;
      EXPECT_EQ(FormFill->LabeledEdit2->Text().size(), 1u) << "the field holds the single byte of the code";
    }
  });
}

// Keys in the character field: the rule hears each key before the field takes it, and the field
// then shows the character of the new value, also when it was full.
TEST_F(FillDialogGtk, KeysInTheCharacterFieldSetTheirCodes) {
  struct Case {
    const char* how;
    guint key;
    int value;
    const char* hex;
    const char* shown;
  } cases[] = {
      {"A", GDK_A, 65, "41", "A"},
      {"then B in the full field", GDK_B, 66, "42", "B"},
      {"é, outside ASCII", GDK_eacute, 233, "E9", "é"},
      {"a key with no one-byte code", GDK_EuroSign, 233, "E9", "é"},
      {"ÿ, the last one-byte code", GDK_ydiaeresis, 255, "FF", "ÿ"},
      {"Backspace", GDK_BackSpace, 8, "08", ""},
      {"a key in the emptied field", GDK_z, 'z', "7A", "z"},
  };
  WithFillDialog([&](GtkWidget* w) {
    GtkWidget* character = W(*FormFill->LabeledEdit2);
    gtk_widget_grab_focus(character);
    for (const Case& c : cases) {
      SendKey(w, c.key);
      EXPECT_EQ(FormFill->SpinEdit3->Value(), c.value) << c.how;
      EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(W(*FormFill->SpinEdit3))), c.value) << c.how;
      EXPECT_STREQ(EntryText(W(*FormFill->LabeledEdit1)), c.hex) << c.how;
      EXPECT_STREQ(EntryText(character), c.shown) << c.how;
    }
  });
  EXPECT_EQ(FormFill->LabeledEdit2->Text(), "z");
}

TEST_F(FillDialogGtk, TabFollowsTheStoredOrderAndEscapeCancels) {
  struct Case {
    const char* how;
    bool rangeShown;
    std::vector<Component*> order;  // from the field that has the focus when the dialog opens
  } cases[] = {
      {"fill",
       true,
       {FormFill->SpinEdit1, FormFill->SpinEdit2, FormFill->LabeledEdit1, FormFill->LabeledEdit2, FormFill->SpinEdit3,
        FormFill->BitBtn1, FormFill->BitBtn2, FormFill->SpinEdit1}},
      {"search",
       false,
       {FormFill->SpinEdit3, FormFill->BitBtn1, FormFill->BitBtn2, FormFill->LabeledEdit1, FormFill->LabeledEdit2,
        FormFill->SpinEdit3}},
  };
  for (const Case& c : cases) {
    tk::gtk2::SetModalHook([&](GtkWidget* w) {
      for (size_t i = 0; i < c.order.size(); ++i) {
        if (i > 0) {
          KeepActive(w);
          SendKey(w, GDK_Tab);
        }
        EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(w)), W(*c.order[i])) << c.how << " step " << i;
      }
      SendKey(w, GDK_Escape);
    });
    EXPECT_EQ(FormFill->Execute(c.how, c.rangeShown ? TFormFill::kFillHeight : TFormFill::kSearchHeight, c.rangeShown),
              mrCancel)
        << c.how;
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(W(*FormFill))) << c.how;
  }
  tk::gtk2::SetModalHook({});
}

TEST_F(FillDialogGtk, EnterInAnyFieldAccepts) {
  for (Component* field :
       {static_cast<Component*>(FormFill->LabeledEdit1), static_cast<Component*>(FormFill->LabeledEdit2),
        static_cast<Component*>(FormFill->SpinEdit1)}) {
    tk::gtk2::SetModalHook([&](GtkWidget* w) {
      gtk_widget_grab_focus(W(*field));
      SendKey(w, GDK_Return);
    });
    EXPECT_EQ(FormFill->Execute("Rellenar", TFormFill::kFillHeight, true), mrOk) << field->Name;
  }
  tk::gtk2::SetModalHook({});
}
