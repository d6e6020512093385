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

}  // namespace

void RunMessageBox(TMsgKind kind, const std::string& text) {
  GtkMessageType type = kind == TMsgKind::Error          ? GTK_MESSAGE_ERROR
                        : kind == TMsgKind::Confirmation ? GTK_MESSAGE_QUESTION
                                                         : GTK_MESSAGE_INFO;
  GtkWidget* dialog =
      gtk_message_dialog_new(ParentWindow(), GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s", text.c_str());
  Run(dialog);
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
  // The open chooser takes only an existing file.
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      title.c_str(), ParentWindow(), save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, save ? GTK_STOCK_SAVE : GTK_STOCK_OPEN, GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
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
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, (d.Options & ofOverwritePrompt) != 0);
  if (!d.FileName.empty()) {
    if (Exists(d.FileName)) {
      gtk_file_chooser_set_filename(chooser, d.FileName.c_str());
    } else if (save) {
      gchar* dir = g_path_get_dirname(d.FileName.c_str());
      gchar* base = g_path_get_basename(d.FileName.c_str());
      if (g_path_is_absolute(d.FileName.c_str())) gtk_file_chooser_set_current_folder(chooser, dir);
      gtk_file_chooser_set_current_name(chooser, base);
      g_free(dir);
      g_free(base);
    }
  }
  gtk_widget_show(dialog);
  ScheduleModalHook(dialog);
  bool ok = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT;
  if (ok) {
    gchar* name = gtk_file_chooser_get_filename(chooser);
    ok = name != nullptr;
    if (name) d.FileName = ApplyDefaultExt(name, d.DefaultExt);
    g_free(name);
  }
  gtk_widget_destroy(dialog);
  return ok;
}

}  // namespace tk::gtk2
