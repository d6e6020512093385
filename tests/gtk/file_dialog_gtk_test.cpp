// The file choosers of "Abrir" and "Guardar Como..." on a real display: the filter, the folder
// they start in, the open chooser refusing a typed name that names no file, and that they leave
// the user's home untouched.
#if __has_include("gtk/GtkDriver.h")

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "gtk/GtkDriver.h"
#include "toolkit/gtk2/Gtk2WidgetSet.h"

class FileDialogGtk : public GtkProgramWithFolder {};

namespace {

bool Passes(GtkFileFilter* filter, const char* name) {
  GtkFileFilterInfo info{};
  info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
  info.display_name = name;
  return gtk_file_filter_filter(filter, &info) != 0;
}

std::string Take(gchar* text) {
  std::string s = text ? text : "";
  g_free(text);
  return s;
}

std::string CurrentFolder(GtkWidget* chooser) {
  return Take(gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser)));
}

std::string ChosenName(GtkWidget* chooser) {
  return Take(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser)));
}

// The name field a user types in: the one text entry the chooser shows.
GtkWidget* NameField(GtkWidget* chooser) {
  GtkWidget* found = nullptr;
  std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
    if (GTK_IS_ENTRY(w) && GTK_WIDGET_MAPPED(w)) found = w;
    if (GTK_IS_CONTAINER(w))
      gtk_container_foreach(
          GTK_CONTAINER(w), [](GtkWidget* c, gpointer f) { (*static_cast<std::function<void(GtkWidget*)>*>(f))(c); },
          &walk);
  };
  walk(chooser);
  return found;
}

std::string MessageText(GtkWidget* dialog) {
  gchar* text = nullptr;
  g_object_get(dialog, "text", &text, nullptr);
  return Take(text);
}

}  // namespace

TEST_F(FileDialogGtk, SaveChooserHasTheThreeFiltersInBothLetterCases) {
  bool shown = false;
  tk::gtk2::SetModalHook([&](GtkWidget* d) {
    shown = true;
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(d);
    EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_SAVE);
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    ASSERT_EQ(g_slist_length(filters), 3u);
    auto* all = GTK_FILE_FILTER(g_slist_nth_data(filters, 0));
    auto* hex = GTK_FILE_FILTER(g_slist_nth_data(filters, 1));
    auto* bin = GTK_FILE_FILTER(g_slist_nth_data(filters, 2));
    EXPECT_STREQ(gtk_file_filter_get_name(all), "All");
    EXPECT_STREQ(gtk_file_filter_get_name(hex), "Hex");
    EXPECT_STREQ(gtk_file_filter_get_name(bin), "Bin");
    for (const char* name : {"a.hex", "a.HEX", "a.bin", "a.BIN", "a"}) EXPECT_TRUE(Passes(all, name)) << name;
    for (const char* name : {"a.bin", "a.BIN"}) EXPECT_TRUE(Passes(bin, name)) << name;
    for (const char* name : {"a.hex", "a", "a.bin.txt"}) EXPECT_FALSE(Passes(bin, name)) << name;
    EXPECT_FALSE(Passes(hex, "a.hex.txt"));
    g_slist_free(filters);
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
  });
  EXPECT_FALSE(form->SaveDialog1->Execute());
  EXPECT_TRUE(shown);
}

TEST_F(FileDialogGtk, DialogsStartInTheFolderOfTheirNameElseInTheWorkingFolder) {
  std::filesystem::create_directory(dir + "/sub");
  std::ofstream(dir + "/sub/imagen.bin") << "x";
  std::string cwd = Take(g_get_current_dir());
  struct Case {
    bool save;
    std::string fileName, folder, chosen;
  } cases[] = {
      {false, "", cwd, ""},
      {false, dir + "/sub/imagen.bin", dir + "/sub", dir + "/sub/imagen.bin"},
      {false, dir + "/sub/falta.bin", dir + "/sub", ""},
      {false, dir + "/gone/imagen.bin", cwd, ""},
      {true, "", cwd, ""},
      {true, dir + "/sub/imagen.bin", dir + "/sub", dir + "/sub/imagen.bin"},
      {true, dir + "/sub/nuevo", dir + "/sub", dir + "/sub/nuevo"},
  };
  // With no chooser settings saved, and with those a user may have saved from other programs.
  const std::string ini = std::string(g_get_user_config_dir()) + "/gtk-2.0/gtkfilechooser.ini";
  for (const char* saved :
       {"", "[Filechooser Settings]\nLocationMode=path-bar\nStartupMode=recent\n",
        "[Filechooser Settings]\nLocationMode=filename-entry\nStartupMode=cwd\nShowHidden=true\n"}) {
    if (*saved) {
      std::filesystem::create_directories(std::filesystem::path(ini).parent_path());
      std::ofstream(ini) << saved;
    }
    for (const Case& c : cases) {
      tk::TOpenDialog& dialog = c.save ? *form->SaveDialog1 : *form->OpenDialog1;
      dialog.FileName = c.fileName;
      std::string where = (c.save ? "save " : "open ") + c.fileName + " with " + saved;
      bool shown = false;
      tk::gtk2::SetModalHook([&](GtkWidget* d) {
        shown = true;
        EXPECT_TRUE(WaitUntil([&] { return CurrentFolder(d) == c.folder; })) << where << ": " << CurrentFolder(d);
        if (!c.chosen.empty()) {
          EXPECT_TRUE(WaitUntil([&] { return ChosenName(d) == c.chosen; })) << where << ": " << ChosenName(d);
        }
        // Both choosers have a name field to type in.
        EXPECT_NE(NameField(d), nullptr) << where;
        gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
      });
      EXPECT_FALSE(dialog.Execute()) << where;
      EXPECT_TRUE(shown) << where;
    }
    std::filesystem::remove(ini);
  }
}

TEST_F(FileDialogGtk, OpenChooserRefusesATypedNameThatNamesNoFile) {
  std::ofstream(dir + "/imagen.bin") << "x";
  form->OpenDialog1->FileName = dir + "/imagen.bin";
  std::vector<std::string> messages;
  std::vector<bool> stayedOpen;
  tk::gtk2::SetModalHook([&](GtkWidget* d) {
    if (GTK_IS_MESSAGE_DIALOG(d)) {
      messages.push_back(MessageText(d));
      gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
      return;
    }
    GtkWidget* field = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
      field = NameField(d);
      return field && gtk_window_get_focus(GTK_WINDOW(d)) == field && ChosenName(d) == dir + "/imagen.bin";
    }));
    // Empties the field, types a name and presses Enter. GTK completes a typed name from the folder's
    // files as it reads them, selecting what it adds, and keeps that selection only while the
    // window has the focus: a user who sees another name in the field types it again.
    auto enter = [&](const std::string& name) {
      for (int attempt = 0; attempt < 5 && gtk_entry_get_text(GTK_ENTRY(field)) != name; ++attempt) {
        SendKey(field, GDK_End);
        for (int i = 0; i < 100 && *gtk_entry_get_text(GTK_ENTRY(field)); ++i) SendKey(field, GDK_BackSpace);
        TypeText(field, name.c_str());
      }
      EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(field)), name);
      SendKey(field, GDK_Return);
    };
    // The name offered is selected: what the user types first replaces it.
    TypeText(field, "falta");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(field)), "falta");
    for (const char* name : {"falta", "falta.bin"}) {
      size_t before = messages.size();
      enter(name);
      EXPECT_TRUE(WaitUntil([&] { return messages.size() > before; })) << name;
      stayedOpen.push_back(GTK_WIDGET_VISIBLE(d));
    }
    enter("imagen.bin");
  });
  ASSERT_TRUE(form->OpenDialog1->Execute());
  EXPECT_EQ(form->OpenDialog1->FileName, dir + "/imagen.bin");
  EXPECT_EQ(messages, (std::vector<std::string>{"Archivo no existe", "Archivo no existe"}));
  EXPECT_EQ(stayedOpen, (std::vector<bool>{true, true}));
}

TEST_F(FileDialogGtk, UsingTheDialogsWritesNothingUnderHome) {
  ASSERT_EQ(std::string(g_get_home_dir()), TestHome());
  ASSERT_EQ(std::string(g_get_user_config_dir()).rfind(TestHome(), 0), 0u);
  ASSERT_EQ(std::string(g_get_user_data_dir()).rfind(TestHome(), 0), 0u);
  auto snapshot = [] {
    std::map<std::string, std::pair<long long, std::uintmax_t>> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(TestHome())) {
      struct stat st;
      if (lstat(e.path().c_str(), &st) == 0)
        files[e.path()] = {st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                           e.is_regular_file() ? e.file_size() : 0};
    }
    return files;
  };
  std::ofstream(dir + "/imagen.bin") << "x";
  auto before = snapshot();
  // An open and a save chooser, each accepted, and one cancelled.
  form->OpenDialog1->FileName = dir + "/imagen.bin";
  tk::gtk2::SetModalHook([&](GtkWidget* d) {
    EXPECT_TRUE(WaitUntil([&] { return ChosenName(d) == dir + "/imagen.bin"; }));
    RespondUntilClosed(d, GTK_RESPONSE_ACCEPT);
  });
  EXPECT_TRUE(form->OpenDialog1->Execute());
  form->SaveDialog1->FileName = dir + "/nuevo.bin";
  tk::gtk2::SetModalHook([&](GtkWidget* d) {
    EXPECT_TRUE(WaitUntil([&] { return ChosenName(d) == dir + "/nuevo.bin"; }));
    RespondUntilClosed(d, GTK_RESPONSE_ACCEPT);
  });
  EXPECT_TRUE(form->SaveDialog1->Execute());
  tk::gtk2::SetModalHook([&](GtkWidget* d) { gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL); });
  EXPECT_FALSE(form->OpenDialog1->Execute());
  // GTK writes its recently used list a quarter of a second after a change: give it time to.
  WaitUntil([] { return false; }, 600);
  auto after = snapshot();
  for (const auto& [path, stamp] : after)
    EXPECT_TRUE(before.count(path) && before[path] == stamp) << "written: " << path;
}
#endif
