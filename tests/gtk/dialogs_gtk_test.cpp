// The modal services on a real display: message boxes, the Yes/No question, the input box, the
// file choosers, and forms shown modally. Each dialog is answered by the modal hook.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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
  TypeText(editor, "zz");
  SendKey(editor, GDK_Return);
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
    gtk_widget_grab_focus(entryOf);
    SendKey(entryOf, GDK_a, GDK_CONTROL_MASK);  // all of it, to type over
    TypeText(entryOf, "1F0");
    SendKey(entryOf, GDK_Return);  // Enter is OK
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

// "Guardar Como..." with the buffer named as given: the question, if any, names the file that
// would be replaced, which is the one with the default extension when that is added; No goes back
// to the chooser, and the file is kept unless the user agrees.
TEST_F(DialogsGtk, SaveDialogAsksBeforeReplacingTheNameItReturns) {
  struct Case {
    const char* how;
    std::string name;  // the buffer's name, offered by the chooser
    // Files in the folder, each holding "x". Where "imagen.bin" is the only name that begins with the
    // buffer's, GTK's completion may turn the name offered into that one before Save is pressed;
    // "imagen2.bin" keeps it as it is.
    std::vector<std::string> existing;
    std::vector<int> answers;  // to each replace question, in turn
    int chooserLast;           // the chooser's answer once the questions are answered
    std::string saved;         // the file written; empty when nothing is
    std::string asked;         // the name the questions are about
  } cases[] = {
      {"new name", "nuevo", {}, {}, GTK_RESPONSE_ACCEPT, "nuevo.bin", ""},
      {"with .bin existing, No then cancel",
       "imagen",
       {"imagen.bin", "imagen2.bin"},
       {GTK_RESPONSE_CANCEL},
       GTK_RESPONSE_CANCEL,
       "",
       "imagen.bin"},
      {"with .bin existing, No then Replace",
       "imagen",
       {"imagen.bin", "imagen2.bin"},
       {GTK_RESPONSE_CANCEL, GTK_RESPONSE_ACCEPT},
       GTK_RESPONSE_ACCEPT,
       "imagen.bin",
       "imagen.bin"},
      {"existing without extension",
       "imagen",
       {"imagen", "imagen.bin"},
       {GTK_RESPONSE_ACCEPT},
       GTK_RESPONSE_ACCEPT,
       "imagen",
       "imagen"},
  };
  for (const Case& c : cases) {
    std::string folder = dir + "/" + std::to_string(&c - cases);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    for (const std::string& name : c.existing) std::ofstream(folder + "/" + name) << "x";
    form->StatusBar1->SetPanelText(2, folder + "/" + c.name);
    std::vector<std::string> questions;
    tk::gtk2::SetModalHook([&](GtkWidget* d) {
      if (GTK_IS_MESSAGE_DIALOG(d)) {
        questions.push_back(DialogText(d));
        size_t i = questions.size() - 1;
        gtk_dialog_response(GTK_DIALOG(d), i < c.answers.size() ? c.answers[i] : GTK_RESPONSE_CANCEL);
        return;
      }
      // The chooser has loaded its folder and shows the buffer's name before Save is pressed.
      std::string shown;
      EXPECT_TRUE(WaitUntil([&] {
        gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d));
        shown = name ? name : "";
        g_free(name);
        return shown == folder + "/" + c.name;
      })) << c.how
          << ": " << shown;
      WhileAlive(d, 200, [&](GtkWidget* chooser) {
        if (Covered(chooser)) return;
        bool answered = questions.size() >= c.answers.size();
        gtk_dialog_response(GTK_DIALOG(chooser), answered ? c.chooserLast : GTK_RESPONSE_ACCEPT);
      });
    });
    gtk_menu_item_activate(GTK_MENU_ITEM(W(*form->MenuItemSaveAs)));
    EXPECT_EQ(questions.size(), c.answers.size()) << c.how;
    // About the name the dialog returns, never about another.
    for (const std::string& q : questions) {
      EXPECT_NE(q.find(c.asked), std::string::npos) << c.how << ": " << q;
      EXPECT_EQ(q.find(c.asked + ".bin"), std::string::npos) << c.how << ": " << q;
    }
    for (const std::string& name : c.existing) {
      std::ifstream in(folder + "/" + name);
      std::string content((std::istreambuf_iterator<char>(in)), {});
      EXPECT_EQ(content == "x", name != c.saved) << c.how << ": " << name;
    }
    std::string recorded = c.saved.empty() ? folder + "/" + c.name : folder + "/" + c.saved;
    EXPECT_EQ(form->StatusBar1->PanelText(2), recorded) << c.how;
    if (!c.saved.empty()) {
      EXPECT_TRUE(std::filesystem::exists(recorded)) << c.how;
    }
  }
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
