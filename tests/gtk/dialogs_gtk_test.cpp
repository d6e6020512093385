// The modal services on a real display: message boxes, the Yes/No question, the input box, the
// file choosers, and forms shown modally. Each dialog is answered by the modal hook.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "gtk/GtkDriver.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Exceptions.h"

using namespace tk;

namespace {

std::string DialogText(GtkWidget* dialog) {
  gchar* text = nullptr;
  g_object_get(dialog, "text", &text, nullptr);
  std::string s = text ? text : "";
  g_free(text);
  return s;
}

GtkMessageType MessageType(GtkWidget* dialog) {
  GtkMessageType type = GTK_MESSAGE_OTHER;
  g_object_get(dialog, "message-type", &type, nullptr);
  return type;
}

// The visible top-level windows of one type other than those given.
GtkWidget* FindWindow(GType type, GtkWidget* other) {
  GtkWidget* found = nullptr;
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l; l = l->next)
    if (l->data != other && G_TYPE_CHECK_INSTANCE_TYPE(l->data, type) && GTK_WIDGET_VISIBLE(l->data))
      found = GTK_WIDGET(l->data);
  g_list_free(tops);
  return found;
}

}  // namespace

class DialogsGtk : public GtkProgramWithFolder {};

TEST_F(DialogsGtk, MessageAndErrorDialogsShowTheirTextWithOneButton) {
  std::vector<std::pair<GtkMessageType, std::string>> seen;
  tk::gtk2::SetModalHook([&](GtkWidget* d) {
    ASSERT_TRUE(GTK_IS_MESSAGE_DIALOG(d));
    seen.emplace_back(MessageType(d), DialogText(d));
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  });
  Application->MessageBox("Hola\nmundo");
  Application->ShowException(EConvertError("'zz' no es un valor hexadecimal"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(GTK_MESSAGE_INFO, std::string("Hola\nmundo")));
  EXPECT_EQ(seen[1], std::make_pair(GTK_MESSAGE_ERROR, std::string("'zz' no es un valor hexadecimal")));
}

TEST_F(DialogsGtk, ErrorInAUserEventGoesToTheErrorDialogAndTheProgramGoesOn) {
  std::string shown;
  tk::gtk2::SetModalHook([&](GtkWidget* d) {
    shown = DialogText(d);
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  });
  GtkWidget* editor = tk::gtk2::GridEditorOf(*form->StringGrid1);
  SendClick(W(*form->StringGrid1), 44 + 5, 5);
  gtk_entry_set_text(GTK_ENTRY(editor), "zz");
  gtk_widget_activate(editor);
  EXPECT_NE(shown.find("zz"), std::string::npos) << shown;
  EXPECT_EQ(form->StringGrid1->Cell(1, 0), "zz") << "the cell keeps what was typed";
}

TEST_F(DialogsGtk, QuestionAnswersYesNoEscapeAndClosing) {
  struct Case {
    const char* how;
    std::function<void(GtkWidget*)> answer;
    int expected;
  } cases[] = {
      {"Yes", [](GtkWidget* d) { gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_YES); }, mrYes},
      {"No", [](GtkWidget* d) { gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_NO); }, mrNo},
      {"Escape", [](GtkWidget* d) { SendKey(d, GDK_Escape); }, mrNo},
      {"closed", [](GtkWidget* d) { SendDelete(d); }, mrNone},
  };
  for (const Case& c : cases) {
    bool asked = false;
    tk::gtk2::SetModalHook([&](GtkWidget* d) {
      asked = true;
      EXPECT_EQ(MessageType(d), GTK_MESSAGE_QUESTION);
      EXPECT_EQ(DialogText(d), "¿Seguro?");
      c.answer(d);
    });
    EXPECT_EQ(Application->QuestionYesNo("¿Seguro?"), c.expected) << c.how;
    EXPECT_TRUE(asked) << c.how;
  }
}

TEST_F(DialogsGtk, InputBoxReturnsTheTextOrTheInitialTextWhenCancelled) {
  GtkWidget* entryOf = nullptr;
  auto findEntry = [&](GtkWidget* w) {
    std::function<void(GtkWidget*)> walk = [&](GtkWidget* x) {
      if (GTK_IS_ENTRY(x)) entryOf = x;
      if (GTK_IS_CONTAINER(x))
        gtk_container_foreach(
            GTK_CONTAINER(x), [](GtkWidget* c, gpointer f) { (*static_cast<std::function<void(GtkWidget*)>*>(f))(c); },
            &walk);
    };
    walk(w);
  };
  tk::gtk2::SetModalHook([&](GtkWidget* d) {
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Dirección");
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
  });
  EXPECT_EQ(Application->InputBox("Dirección", "Desde:", "0"), "0");
  tk::gtk2::SetModalHook([&](GtkWidget* d) { SendDelete(d); });
  EXPECT_EQ(Application->InputBox("Dirección", "Desde:", "0"), "0");
  tk::gtk2::SetModalHook([&](GtkWidget* d) {
    findEntry(d);
    ASSERT_NE(entryOf, nullptr);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entryOf)), "0");
    gtk_entry_set_text(GTK_ENTRY(entryOf), "1F0");
    gtk_widget_activate(entryOf);  // Enter is OK
  });
  EXPECT_EQ(Application->InputBox("Dirección", "Desde:", "0"), "1F0");
}

TEST_F(DialogsGtk, OpenDialogIsAnOpenChooserWithTheThreeFilters) {
  bool shown = false;
  tk::gtk2::SetModalHook([&](GtkWidget* d) {
    shown = true;
    ASSERT_TRUE(GTK_IS_FILE_CHOOSER(d));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(d);
    EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_OPEN);
    std::vector<std::string> names;
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    for (GSList* l = filters; l; l = l->next) names.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(l->data)));
    g_slist_free(filters);
    EXPECT_EQ(names, (std::vector<std::string>{"All", "Hex", "Bin"}));
    EXPECT_STREQ(gtk_file_filter_get_name(gtk_file_chooser_get_filter(chooser)), "All");
    // The "Hex" filter takes both letter cases and nothing else.
    GtkFileFilter* hex = GTK_FILE_FILTER(g_slist_nth_data(gtk_file_chooser_list_filters(chooser), 1));
    for (auto [name, wanted] : {std::pair{"a.hex", true}, {"a.HEX", true}, {"a.bin", false}}) {
      GtkFileFilterInfo info{};
      info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
      info.display_name = name;
      EXPECT_EQ(gtk_file_filter_filter(hex, &info) != 0, wanted) << name;
    }
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
  });
  EXPECT_FALSE(form->OpenDialog1->Execute());
  EXPECT_TRUE(shown);
}

TEST_F(DialogsGtk, SaveDialogAddsBinToANewNameAndAsksBeforeReplacing) {
  // A new name without an extension gets ".bin"; no question is asked.
  tk::gtk2::SetModalHook([&](GtkWidget* d) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(d);
    EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_SAVE);
    EXPECT_TRUE(gtk_file_chooser_get_do_overwrite_confirmation(chooser));
    gtk_file_chooser_set_current_folder(chooser, dir.c_str());
    gtk_file_chooser_set_current_name(chooser, "nuevo");
    RespondUntilClosed(d, GTK_RESPONSE_ACCEPT);
  });
  ASSERT_TRUE(form->SaveDialog1->Execute());
  EXPECT_EQ(form->SaveDialog1->FileName, dir + "/nuevo.bin");

  // An existing name is kept as it is, once the user agrees to replace it.
  std::ofstream(dir + "/imagen") << "x";
  form->SaveDialog1->FileName = dir + "/imagen";
  bool asked = false;
  tk::gtk2::SetModalHook([&](GtkWidget* d) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(d);
    gchar* start = gtk_file_chooser_get_filename(chooser);
    EXPECT_STREQ(start, (dir + "/imagen").c_str()) << "the dialog starts with the component's name";
    g_free(start);
    // The replace question comes up inside the chooser's response; answer it from a timer.
    g_timeout_add(
        20,
        +[](gpointer data) -> gboolean {
          auto* state = static_cast<std::pair<GtkWidget*, bool*>*>(data);
          GtkWidget* question = FindWindow(GTK_TYPE_MESSAGE_DIALOG, state->first);
          if (!question) return TRUE;
          *state->second = true;
          gtk_dialog_response(GTK_DIALOG(question), GTK_RESPONSE_ACCEPT);
          delete state;
          return FALSE;
        },
        new std::pair<GtkWidget*, bool*>(d, &asked));
    RespondUntilClosed(d, GTK_RESPONSE_ACCEPT);
  });
  ASSERT_TRUE(form->SaveDialog1->Execute());
  EXPECT_TRUE(asked);
  EXPECT_EQ(form->SaveDialog1->FileName, dir + "/imagen");
}

TEST(DefaultExt, IsAddedOnlyToANewNameWithoutExtension) {
  char pattern[] = "/tmp/qorvel-ext-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string dir = pattern;
  std::ofstream(dir + "/imagen") << "x";
  EXPECT_EQ(ApplyDefaultExt(dir + "/imagen", ".bin"), dir + "/imagen");
  EXPECT_EQ(ApplyDefaultExt(dir + "/nuevo", ".bin"), dir + "/nuevo.bin");
  EXPECT_EQ(ApplyDefaultExt(dir + "/nuevo.hex", ".bin"), dir + "/nuevo.hex");
  std::remove((dir + "/imagen").c_str());
  rmdir(dir.c_str());
}
