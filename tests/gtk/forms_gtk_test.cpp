// Forms on a real display: modal forms with their buttons, disabled group boxes, labelled edits,
// the About dialog from the real menu, and the end of the event loop, by the window or a signal.
#include <signal.h>
#include <unistd.h>

#include "app/about.h"
#include "gtk/GtkDriver.h"

using namespace tk;

namespace {

// A small dialog of the kinds of control the program's own dialogs use.
class TTestDialog : public TForm {
 public:
  TTestDialog() : TForm("TestDialog") {
    SetCaption("Prueba");
    SetBounds(0, 0, 209, 150);
    BorderStyle = TFormBorderStyle::bsSingle;
    BorderIcons = biMinimize | biMaximize;
    Position = TPosition::poMainFormCenter;
    Group = Make<TGroupBox>("Group", this);
    Group->SetBounds(8, 8, 192, 60);
    Group->SetCaption("Valor");
    Edit = Make<TLabeledEdit>("Edit", Group);
    Edit->SetBounds(6, 24, 32, 24);
    Edit->LabelCaption = "Hex.";
    Edit->LabelTop = 4;
    Edit->LabelLeft = 6;
    Edit->SetMaxLength(2);
    Spin = Make<TSpinEdit>("Spin", Group);
    Spin->SetBounds(100, 24, 50, 24);
    Spin->SetRange(0, 255);
    Check = Make<TCheckBox>("Check", this);
    Check->SetBounds(8, 76, 120, 24);
    Check->SetCaption("Erase");
    Ok = Make<TBitBtn>("Ok", this);
    Ok->SetBounds(8, 115, 88, 30);
    Ok->SetCaption("Aceptar");
    Ok->Kind = TBitBtnKind::bkOK;
    Ok->ModalResult = mrOk;
    Ok->Default = true;
    Ok->Anchors = akLeft | akBottom;
    Cancel = Make<TBitBtn>("Cancel", this);
    Cancel->SetBounds(112, 115, 88, 30);
    Cancel->SetCaption("Cancelar");
    Cancel->ModalResult = mrCancel;
    Cancel->Anchors = akLeft | akBottom;
    SetActiveControl(Edit);
  }
  TGroupBox* Group;
  TLabeledEdit* Edit;
  TSpinEdit* Spin;
  TCheckBox* Check;
  TBitBtn *Ok, *Cancel;
};

// A left click in the middle of a button, as GDK delivers it from the X server: the pointer
// enters the button's window, presses and releases. The events go to that window rather than
// through the pointer, which test processes running side by side on one display share.
void ClickButton(GtkWidget* button) {
  GdkWindow* window = GTK_BUTTON(button)->event_window;
  int width = 0, height = 0;
  gdk_drawable_get_size(window, &width, &height);
  for (GdkEventType type : {GDK_ENTER_NOTIFY, GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE, GDK_LEAVE_NOTIFY}) {
    GdkEvent* e = gdk_event_new(type);
    e->any.window = GDK_WINDOW(g_object_ref(window));
    e->any.send_event = TRUE;
    if (type == GDK_ENTER_NOTIFY || type == GDK_LEAVE_NOTIFY) {
      e->crossing.x = width / 2;
      e->crossing.y = height / 2;
      e->crossing.mode = GDK_CROSSING_NORMAL;
      e->crossing.detail = GDK_NOTIFY_NONLINEAR;
    } else {
      e->button.button = 1;
      e->button.x = width / 2;
      e->button.y = height / 2;
      e->button.time = GDK_CURRENT_TIME;
    }
    gtk_main_do_event(e);
    gdk_event_free(e);
  }
  Flush();
}

}  // namespace

class FormsGtk : public GtkProgram {
 protected:
  void SetUp() override {
    GtkProgram::SetUp();
    Application->CreateForm(dialog);
  }
  TTestDialog* dialog = nullptr;
};

TEST_F(FormsGtk, DefaultButtonTakesEnterAndClosingGivesCancel) {
  struct Case {
    const char* how;
    std::function<void(GtkWidget*)> act;
    int expected;
  } cases[] = {
      {"Enter", [](GtkWidget* w) { SendKey(w, GDK_Return); }, mrOk},
      {"Cancelar", [this](GtkWidget*) { gtk_button_clicked(GTK_BUTTON(W(*dialog->Cancel))); }, mrCancel},
      {"closed", [](GtkWidget* w) { SendDelete(w); }, mrCancel},
  };
  for (const Case& c : cases) {
    bool shown = false;
    tk::gtk2::SetModalHook([&](GtkWidget* w) {
      shown = true;
      EXPECT_EQ(w, W(*dialog));
      EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(w)));
      EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(w)), GTK_WINDOW(W(*form)));
      EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(w)), W(*dialog->Edit));
      c.act(w);
    });
    EXPECT_EQ(dialog->ShowModal(), c.expected) << c.how;
    EXPECT_TRUE(shown) << c.how;
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(W(*dialog))) << c.how;
  }
}

TEST_F(FormsGtk, ProgramChangesReachTheWidgets) {
  // A height change moves the bottom-anchored buttons with it.
  dialog->SetHeight(214);
  EXPECT_EQ(dialog->Ok->Top, 179);
  tk::gtk2::SetModalHook([&](GtkWidget* w) {
    GtkWidget* ok = W(*dialog->Ok);
    GtkWidget* client = gtk_widget_get_parent(ok);
    EXPECT_EQ(client->allocation.height, 214);
    EXPECT_EQ(ok->allocation.y - client->allocation.y, 179);
    EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(w)));
    gtk_button_clicked(GTK_BUTTON(ok));
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);

  // A disabled group disables its children; enabled again, they are back.
  dialog->Group->SetEnabled(false);
  EXPECT_FALSE(GTK_WIDGET_IS_SENSITIVE(W(*dialog->Edit)));
  EXPECT_FALSE(GTK_WIDGET_IS_SENSITIVE(W(*dialog->Spin)));
  dialog->Group->SetEnabled(true);
  EXPECT_TRUE(GTK_WIDGET_IS_SENSITIVE(W(*dialog->Edit)));
  dialog->Spin->SetValue(200);
  EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(W(*dialog->Spin))), 200);
  dialog->Edit->SetText("7F");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(W(*dialog->Edit))), "7F");
}

// Properties the program sets once the peers exist reach the widgets, each on its own.
TEST_F(FormsGtk, PropertiesSetAfterThePeersExistReachTheWidgets) {
  GtkSpinButton* spin = GTK_SPIN_BUTTON(W(*dialog->Spin));
  double lo = 0, hi = 0;
  dialog->Spin->SetValue(50);
  dialog->Spin->SetRange(10, 100);  // the value stays as it was
  gtk_spin_button_get_range(spin, &lo, &hi);
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 100);
  dialog->Spin->SetRange(0, 20);  // the value is cut to the new range
  EXPECT_EQ(dialog->Spin->Value(), 20);
  EXPECT_EQ(gtk_spin_button_get_value_as_int(spin), 20);
  gtk_spin_button_get_range(spin, &lo, &hi);
  EXPECT_EQ(hi, 20);

  dialog->Edit->SetMaxLength(1);
  EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(W(*dialog->Edit))), 1);

  dialog->Check->SetChecked(true);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(W(*dialog->Check))));
  dialog->Check->SetEnabled(false);
  EXPECT_FALSE(GTK_WIDGET_IS_SENSITIVE(W(*dialog->Check)));
}

// A real click on a check box: the component takes the state the widget shows, once per click.
TEST_F(FormsGtk, ClickedCheckBoxReportsTheWidgetsState) {
  std::vector<bool> heard;
  dialog->Check->OnChange = [&](Component*) { heard.push_back(dialog->Check->Checked()); };
  tk::gtk2::SetModalHook([&](GtkWidget*) {
    GtkWidget* check = W(*dialog->Check);
    for (bool expected : {true, false, true}) {
      ClickButton(check);
      EXPECT_TRUE(WaitUntil([&] { return dialog->Check->Checked() == expected; }));
      EXPECT_EQ(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)) != 0, expected);
    }
    gtk_button_clicked(GTK_BUTTON(W(*dialog->Cancel)));
  });
  dialog->ShowModal();
  EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
}

TEST_F(FormsGtk, UserEditsReachTheComponentsAndTheirEvents) {
  std::vector<char> keys;
  int editChanges = 0, spinChanges = 0;
  dialog->Edit->OnKeyPress = [&](Component*, char& key) { keys.push_back(key); };
  dialog->Edit->OnChange = [&](Component*) { ++editChanges; };
  dialog->Spin->OnChange = [&](Component*) { ++spinChanges; };
  tk::gtk2::SetModalHook([&](GtkWidget* w) {
    GtkWidget* edit = W(*dialog->Edit);
    gtk_widget_grab_focus(edit);
    SendKey(w, GDK_a);
    SendKey(w, GDK_1);
    SendKey(w, GDK_2);  // the field is full at two characters
    SendKey(w, GDK_BackSpace);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(edit)), "a");
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(W(*dialog->Spin)), 17);
    gtk_button_clicked(GTK_BUTTON(W(*dialog->Ok)));
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_EQ(keys, (std::vector<char>{'a', '1', '2', '\b'}));
  EXPECT_EQ(dialog->Edit->Text(), "a");
  EXPECT_EQ(editChanges, 3);
  EXPECT_EQ(dialog->Spin->Value(), 17);
  EXPECT_EQ(spinChanges, 1);
  // Program changes raise nothing.
  dialog->Spin->SetValue(3);
  dialog->Edit->SetText("");
  EXPECT_EQ(spinChanges, 1);
  EXPECT_EQ(editChanges, 3);
}

TEST_F(FormsGtk, AboutFromTheRealMenuClosesWithCerrar) {
  int shown = 0;
  tk::gtk2::SetModalHook([&](GtkWidget* w) {
    ++shown;
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(w)), "Acerca de Qorvel");
    GtkWidget* close = W(*FormAbout->BitBtn1);
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(close)), "_Cerrar");
    EXPECT_TRUE(gtk_button_get_use_underline(GTK_BUTTON(close)));
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(w)), close);
    if (shown == 1)
      gtk_button_clicked(GTK_BUTTON(close));
    else
      SendKey(w, GDK_Escape);  // the close button's kind answers Escape
  });
  gtk_menu_item_activate(GTK_MENU_ITEM(W(*form->MenuItem25)));
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(FormAbout->Showing());
  gtk_menu_item_activate(GTK_MENU_ITEM(W(*form->MenuItem25)));
  EXPECT_EQ(shown, 2);
  EXPECT_FALSE(FormAbout->Showing());
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(W(*FormAbout->Label1))), kAboutText);
}

TEST_F(FormsGtk, DisabledActionMakesItsMenuItemAndButtonInsensitive) {
  form->Read_Micro->SetEnabled(false);
  EXPECT_FALSE(GTK_WIDGET_IS_SENSITIVE(W(*form->MenuItem30)));
  EXPECT_FALSE(GTK_WIDGET_IS_SENSITIVE(W(*form->ToolButton9)));
  EXPECT_TRUE(GTK_WIDGET_IS_SENSITIVE(W(*form->MenuItem28)));
  form->Read_Micro->SetEnabled(true);
  EXPECT_TRUE(GTK_WIDGET_IS_SENSITIVE(W(*form->MenuItem30)));
  form->MainMenu1->SetEnabled(false);
  EXPECT_FALSE(GTK_WIDGET_IS_SENSITIVE(W(*form->MenuItem1)));
  form->MainMenu1->SetEnabled(true);
  // The menu's pictures: the item's own bitmap, 17 pixels wide.
  GtkWidget* image = gtk_image_menu_item_get_image(GTK_IMAGE_MENU_ITEM(W(*form->MenuItem30)));
  ASSERT_TRUE(GTK_IS_IMAGE(image));
  EXPECT_EQ(gdk_pixbuf_get_width(gtk_image_get_pixbuf(GTK_IMAGE(image))), 17);
}

// Closing the main window ends the event loop, also while a handler is processing messages.
TEST_F(FormsGtk, ClosingTheMainWindowEndsTheEventLoop) {
  bool loopEnded = false;
  g_idle_add(
      +[](gpointer data) -> gboolean {
        // A long handler that lets the window handle its events, as a serial transfer does.
        g_timeout_add(
            50,
            +[](gpointer) -> gboolean {
              SendDelete(tk::gtk2::WidgetOf(*Form1));
              return FALSE;
            },
            nullptr);
        gint64 end = g_get_monotonic_time() + 3 * G_USEC_PER_SEC;
        while (!Application->Terminated() && g_get_monotonic_time() < end) {
          Application->ProcessMessages();
          g_usleep(1000);
        }
        *static_cast<bool*>(data) = Application->Terminated();
        return FALSE;
      },
      &loopEnded);
  // The guard: should the loop not end, quit it after 5 s.
  guint guard = g_timeout_add(
      5000,
      +[](gpointer) -> gboolean {
        gtk_main_quit();
        return FALSE;
      },
      nullptr);
  RunProgram();
  EXPECT_TRUE(loopEnded) << "the handler did not see the program end";
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(W(*form)));
  if (Application->Terminated()) g_source_remove(guard);
}

// A signal that comes once the window toolkit has started but before the event loop runs ends the
// program as soon as the loop runs.
TEST_F(FormsGtk, ASignalBeforeTheEventLoopEndsTheProgramOnceItRuns) {
  struct sigaction action {};
  ASSERT_EQ(sigaction(SIGTERM, nullptr, &action), 0);
  ASSERT_NE(action.sa_handler, SIG_DFL) << "SIGTERM would end the process at once";
  kill(getpid(), SIGTERM);
  EXPECT_FALSE(Application->Terminated()) << "nothing is done inside the signal handler";
  RunProgramWith();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(W(*form)));
}

// Once the program ends, a handler still running asks nothing more: no dialog would wait for an
// answer under a window that has gone. Each gives what closing it without an answer gives.
TEST_F(FormsGtk, OnceTheProgramEndsNoDialogWaitsForAnAnswer) {
  int shown = 0;
  tk::gtk2::SetModalHook([&](GtkWidget* window) {
    ++shown;
    if (GTK_IS_DIALOG(window))
      gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
    else
      SendDelete(window);
  });
  RunProgramWith([this] {
    gtk_menu_item_activate(GTK_MENU_ITEM(W(*form->MenuItem10)));  // "Salir"
    Application->MessageBox("Iguales");
    EXPECT_EQ(Application->QuestionYesNo("¿Seguro?"), mrNone);
    EXPECT_EQ(Application->InputBox("Comparar", "Buffer:", "2"), "2");
    EXPECT_FALSE(form->OpenDialog1->Execute());
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
  });
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(shown, 0);
}
