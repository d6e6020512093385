#include "toolkit/gtk2/Gtk2Dialogs.h"

#include <sys/stat.h>

#include <vector>

#include "toolkit/gtk2/GtkPeers.h"

namespace tk::gtk2 {
namespace {

// Dialogs stand over the main window when it is up.
GtkWindow* ParentWindow() {
  TForm* main = Application ? Application->MainForm() : nullptr;
  FormPeer* peer = main ? FormPeerOf(*main) : nullptr;
  return peer && GTK_WIDGET_VISIBLE(peer->Main()) ? peer->Window() : nullptr;
}

int Run(GtkWidget* dialog) {
  if (Application) gtk_window_set_title(GTK_WINDOW(dialog), Application->Title.c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  gtk_widget_show(dialog);
  ScheduleModalHook(dialog);
  int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response;
}

// "Name|patterns|Name|patterns...", patterns separated by ';'.
std::vector<std::pair<std::string, std::vector<std::string>>> ParseFilter(const std::string& filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= filter.size()) {
    size_t bar = filter.find('|', start);
    if (bar == std::string::npos) bar = filter.size();
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> filters;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::vector<std::string> patterns;
    size_t s = 0;
    const std::string& p = parts[i + 1];
    while (s <= p.size()) {
      size_t semi = p.find(';', s);
      if (semi == std::string::npos) semi = p.size();
      if (semi > s) patterns.push_back(p.substr(s, semi - s));
      s = semi + 1;
    }
    filters.emplace_back(parts[i], std::move(patterns));
  }
  return filters;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// A message box with one OK button over a given window.
void ShowMessage(GtkWindow* parent, GtkMessageType type, const std::string& text) {
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s", text.c_str());
  Run(dialog);
}

// The question GTK's own chooser asks before a file is replaced, in GTK's words: asked here for the
// name the dialog will return, which is not always the one typed (the default extension). True
// for "Replace".
bool AskReplace(GtkWindow* chooser, const std::string& path) {
  gchar* base = g_filename_display_basename(path.c_str());
  gchar* dir = g_path_get_dirname(path.c_str());
  gchar* folder = g_filename_display_basename(dir);
  GtkWidget* dialog = gtk_message_dialog_new(
      chooser, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION,
      GTK_BUTTONS_NONE, g_dgettext("gtk20", "A file named \"%s\" already exists.  Do you want to replace it?"), base);
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog),
      g_dgettext("gtk20", "The file already exists in \"%s\".  Replacing it will overwrite its contents."), folder);
  g_free(base);
  g_free(dir);
  g_free(folder);
  gtk_dialog_add_button(GTK_DIALOG(dialog), GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL);
  GtkWidget* replace = gtk_button_new_with_mnemonic(g_dgettext("gtk20", "_Replace"));
  gtk_button_set_image(GTK_BUTTON(replace), gtk_image_new_from_stock(GTK_STOCK_SAVE_AS, GTK_ICON_SIZE_BUTTON));
  GTK_WIDGET_SET_FLAGS(replace, GTK_CAN_DEFAULT);
  gtk_widget_show(replace);
  gtk_dialog_add_action_widget(GTK_DIALOG(dialog), replace, GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_alternative_button_order(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT, GTK_RESPONSE_CANCEL, -1);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  return Run(dialog) == GTK_RESPONSE_ACCEPT;
}

// The chooser's own widget inside its dialog (GTK's GtkFileChooserDefault, a private type).
GtkWidget* ChooserImpl(GtkWidget* w) {
  static GType type = g_type_from_name("GtkFileChooserDefault");
  if (type && G_TYPE_CHECK_INSTANCE_TYPE(w, type)) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* found = nullptr;
  for (GList* l = children; l && !found; l = l->next) found = ChooserImpl(GTK_WIDGET(l->data));
  g_list_free(children);
  return found;
}

// The folder the dialog starts in: that of the name it holds, else the working folder; always an
// explicit folder, so that GTK does not start on its recently used files.
std::string StartFolder(const std::string& fileName) {
  gchar* cwd = g_get_current_dir();
  std::string folder = cwd;
  if (fileName.find('/') != std::string::npos) {
    gchar* dir = g_path_get_dirname(fileName.c_str());
    gchar* full = g_path_is_absolute(dir) ? g_strdup(dir) : g_build_filename(cwd, dir, nullptr);
    if (g_file_test(full, G_FILE_TEST_IS_DIR)) folder = full;
    g_free(full);
    g_free(dir);
  }
  g_free(cwd);
  return folder;
}

// The program keeps no recent files between runs, and GTK is to keep none on its behalf: its
// chooser adds every accepted file to the desktop's recently used list, which the manager writes
// out in the class handler of its "changed" signal, taken away here.
void KeepNoRecentFiles() {
  static auto* manager = static_cast<GtkRecentManagerClass*>(g_type_class_ref(GTK_TYPE_RECENT_MANAGER));
  manager->changed = nullptr;
}

// What the dialog's response handler decides; it runs before gtk_dialog_run's own handler and
// stops the response when the dialog must stay open.
struct FileDialogRun {
  TOpenDialog* d;
  std::string chosen;
};

void OnFileDialogResponse(GtkDialog* dialog, gint response, gpointer data) {
  if (response != GTK_RESPONSE_ACCEPT) return;
  auto* run = static_cast<FileDialogRun*>(data);
  TOpenDialog& d = *run->d;
  gchar* raw = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
  std::string name = raw ? raw : "";
  g_free(raw);
  std::string chosen = ApplyDefaultExt(name, d.DefaultExt);
  bool accept = !name.empty();
  if (accept && (d.Options & ofFileMustExist) && !Exists(chosen)) {
    // Said as the open command says it of a name that names no file.
    ShowMessage(GTK_WINDOW(dialog), GTK_MESSAGE_INFO, "Archivo no existe");
    accept = false;
  } else if (accept && (d.Options & ofOverwritePrompt) && Exists(chosen)) {
    accept = AskReplace(GTK_WINDOW(dialog), chosen);
  }
  if (accept)
    run->chosen = chosen;
  else
    g_signal_stop_emission_by_name(dialog, "response");
}

}  // namespace

void RunMessageBox(TMsgKind kind, const std::string& text) {
  GtkMessageType type = kind == TMsgKind::Error          ? GTK_MESSAGE_ERROR
                        : kind == TMsgKind::Confirmation ? GTK_MESSAGE_QUESTION
                                                         : GTK_MESSAGE_INFO;
  ShowMessage(ParentWindow(), type, text);
}

int RunQuestionYesNo(const std::string& text) {
  GtkWidget* dialog = gtk_message_dialog_new(ParentWindow(), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
                                             "%s", text.c_str());
  // Escape answers No; closing the window gives no answer.
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(+[](GtkWidget* d, GdkEventKey* e, gpointer) -> gboolean {
                     if (e->keyval != GDK_Escape) return FALSE;
                     gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_NO);
                     return TRUE;
                   }),
                   nullptr);
  switch (Run(dialog)) {
    case GTK_RESPONSE_YES:
      return mrYes;
    case GTK_RESPONSE_NO:
      return mrNo;
    default:
      return mrNone;
  }
}

bool RunInputBox(const std::string& caption, const std::string& prompt, std::string& text) {
  GtkWidget* dialog = gtk_dialog_new_with_buttons(caption.c_str(), ParentWindow(), GTK_DIALOG_MODAL, GTK_STOCK_CANCEL,
                                                  GTK_RESPONSE_CANCEL, GTK_STOCK_OK, GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  GtkWidget* box = gtk_vbox_new(FALSE, 6);
  gtk_container_set_border_width(GTK_CONTAINER(box), 8);
  GtkWidget* label = gtk_label_new(prompt.c_str());
  gtk_misc_set_alignment(GTK_MISC(label), 0, 0.5);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), entry, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog)->vbox), box, TRUE, TRUE, 0);
  gtk_widget_show_all(box);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  gtk_widget_show(dialog);
  ScheduleModalHook(dialog);
  int response = gtk_dialog_run(GTK_DIALOG(dialog));
  bool ok = response == GTK_RESPONSE_OK;
  if (ok) text = gtk_entry_get_text(GTK_ENTRY(entry));
  gtk_widget_destroy(dialog);
  return ok;
}

bool RunFileDialog(TOpenDialog& d) {
  bool save = d.IsSaveDialog();
  std::string title = !d.Title.empty() ? d.Title : save ? "Guardar como" : "Abrir";
  KeepNoRecentFiles();
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      title.c_str(), ParentWindow(), save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, save ? GTK_STOCK_SAVE : GTK_STOCK_OPEN, GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  GtkWidget* impl = ChooserImpl(dialog);
  // GTK saves its chooser's view settings in the user's configuration when the dialog goes away;
  // this program stores nothing between runs.
  if (impl)
    g_signal_handlers_block_matched(dialog, GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
                                    g_signal_lookup("unmap", GTK_TYPE_WIDGET), 0, nullptr, nullptr, impl);
  auto filters = ParseFilter(d.Filter);
  GtkFileFilter* initial = nullptr;
  for (size_t i = 0; i < filters.size(); ++i) {
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, filters[i].first.c_str());
    for (const std::string& pattern : filters[i].second) gtk_file_filter_add_pattern(f, pattern.c_str());
    gtk_file_chooser_add_filter(chooser, f);
    // FilterIndex counts from 1; 0 stands for the first.
    if (static_cast<int>(i) == std::max(d.FilterIndex, 1) - 1) initial = f;
  }
  if (initial) gtk_file_chooser_set_filter(chooser, initial);
  // The replace question is asked in the response, about the name that will be returned.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
  gtk_file_chooser_set_current_folder(chooser, StartFolder(d.FileName).c_str());
  gchar* base = d.FileName.empty() ? g_strdup("") : g_path_get_basename(d.FileName.c_str());
  if (!d.FileName.empty() && g_file_test(d.FileName.c_str(), G_FILE_TEST_IS_REGULAR))
    gtk_file_chooser_set_filename(chooser, d.FileName.c_str());
  else if (save)
    gtk_file_chooser_set_current_name(chooser, base);
  FileDialogRun run{&d, {}};
  g_signal_connect(dialog, "response", G_CALLBACK(OnFileDialogResponse), &run);
  gtk_widget_show(dialog);
  // The open chooser shows its name field too (GTK shows it only on Ctrl+L), with the name held,
  // selected, so that a name typed replaces it.
  if (!save && impl) {
    g_signal_emit_by_name(impl, "location-popup", base);
    GtkWidget* field = gtk_window_get_focus(GTK_WINDOW(dialog));
    if (field && GTK_IS_ENTRY(field)) gtk_editable_select_region(GTK_EDITABLE(field), 0, -1);
  }
  g_free(base);
  ScheduleModalHook(dialog);
  bool ok = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT && !run.chosen.empty();
  if (ok) d.FileName = run.chosen;
  gtk_widget_destroy(dialog);
  return ok;
}

}  // namespace tk::gtk2
