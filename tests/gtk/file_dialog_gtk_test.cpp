// The file choosers of "Abrir" and "Guardar Como..." on a real display: the save chooser's filter,
// and the open chooser refusing a name that names no file.
#if __has_include("gtk/GtkDriver.h")

#include <fstream>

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

// Asks the chooser to accept, as its Open button does, a few times over half a second; then
// cancels it if it is still up. Whether it was still up is stored in *refused.
void AcceptThenCancel(GtkWidget* dialog, bool* refused) {
  struct State {
    GtkWidget* dialog;
    bool* refused;
    int ticks;
  };
  g_timeout_add(
      50,
      +[](gpointer data) -> gboolean {
        auto* s = static_cast<State*>(data);
        if (++s->ticks <= 10) {
          gtk_dialog_response(GTK_DIALOG(s->dialog), GTK_RESPONSE_ACCEPT);
          return TRUE;
        }
        *s->refused = true;
        gtk_dialog_response(GTK_DIALOG(s->dialog), GTK_RESPONSE_CANCEL);
        delete s;
        return FALSE;
      },
      new State{dialog, refused, 0});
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

TEST_F(FileDialogGtk, OpenChooserAcceptsOnlyAnExistingFile) {
  std::ofstream(dir + "/imagen.bin") << "x";
  for (const std::string name : {"falta.bin", "falta"}) {
    bool refused = false;
    tk::gtk2::SetModalHook([&](GtkWidget* d) {
      GtkFileChooser* chooser = GTK_FILE_CHOOSER(d);
      EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_OPEN);
      gtk_file_chooser_set_current_folder(chooser, dir.c_str());
      gtk_file_chooser_set_filename(chooser, (dir + "/" + name).c_str());
      AcceptThenCancel(d, &refused);
    });
    EXPECT_FALSE(form->OpenDialog1->Execute()) << name;
    EXPECT_TRUE(refused) << name;
  }
  // The existing file is taken as it is.
  tk::gtk2::SetModalHook([&](GtkWidget* d) {
    gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(d), (dir + "/imagen.bin").c_str());
    RespondUntilClosed(d, GTK_RESPONSE_ACCEPT);
  });
  ASSERT_TRUE(form->OpenDialog1->Execute());
  EXPECT_EQ(form->OpenDialog1->FileName, dir + "/imagen.bin");
}
#endif
