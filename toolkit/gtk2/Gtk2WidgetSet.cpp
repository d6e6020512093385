// The GTK+ 2 widget set: starts GTK, makes the peers of each form's components, runs the event
// loop and the modal loops, and shows the dialogs.
#include "toolkit/gtk2/Gtk2WidgetSet.h"

#include <glib-unix.h>

#include <csignal>
#include <functional>
#include <set>
#include <vector>

#include "toolkit/gtk2/Gtk2Dialogs.h"
#include "toolkit/gtk2/GtkPeers.h"

namespace tk::gtk2 {
namespace {

ModalHook& Hook() {
  static ModalHook hook;
  return hook;
}

class Gtk2WidgetSet : public WidgetSet {
 public:
  Gtk2WidgetSet(int* argc, char*** argv) : argc_(argc), argv_(argv) {}

  void Initialize() override {
    WatchEndSignals();
    static bool started = false;
    if (started) return;
    gtk_init(argc_, argv_);
    // The stored layouts were measured with a small font: every text fits its place at this size,
    // whatever the desktop's default.
    gtk_rc_parse_string(
        "style \"qorvel-font\" { font_name = \"Sans 8\" }\n"
        "widget \"*\" style \"qorvel-font\"\n");
    started = true;
  }

  // SIGTERM, SIGHUP and SIGINT end the program as "Salir" does, so that a transfer in progress
  // ends between two bytes and puts the line back. GLib's handler only notes the signal; it is
  // acted on by the event loop, a modal loop, or a transfer's own handling of events. The watches
  // stay until the widget set goes, so that a second signal while the program ends is noted
  // likewise instead of killing the process.
  void WatchEndSignals() {
    if (!signalSources_.empty()) return;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
      signalSources_.push_back(g_unix_signal_add(
          signal,
          +[](gpointer) -> gboolean {
            if (Application) Application->Terminate();
            return G_SOURCE_CONTINUE;
          },
          nullptr));
  }

  void FormCreated(TForm& form) override {
    auto owned = std::make_unique<FormPeer>(form);
    FormPeer* peer = owned.get();
    form.SetPeer(std::move(owned));
    peer->MirrorAll();
    Build(form, *peer);
  }

  void Run(TForm& mainForm) override {
    FormPeer* peer = FormPeerOf(mainForm);
    if (!peer) return;
    mainForm.SetShowing(true);
    peer->Show(true);
    if (!Application->Terminated()) gtk_main();
    mainForm.SetShowing(false);
    peer->Show(false);
  }

  // A serial transfer calls this after every byte, up to tens of thousands of times a second.
  // Asking the display connection for events costs a system call each time; asking at most every
  // kEventCheckUs keeps the window as lively (events wait a fraction of a millisecond) at a small
  // part of the cost.
  static constexpr gint64 kEventCheckUs = 200;
  void ProcessMessages() override {
    gint64 now = g_get_monotonic_time();
    if (now - lastEventCheckUs_ < kEventCheckUs) return;
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    lastEventCheckUs_ = g_get_monotonic_time();
  }
  gint64 lastEventCheckUs_ = 0;

  void ShowForm(TForm& form, bool show) override {
    if (FormPeer* peer = FormPeerOf(form)) peer->Show(show);
  }

  int ShowModal(TForm& form) override {
    FormPeer* peer = FormPeerOf(form);
    if (!peer || Ending()) return mrCancel;
    form.ResetModalResult();
    gtk_window_set_modal(peer->Window(), TRUE);
    peer->Show(true);
    ScheduleModalHook(peer->Main());
    // The form's modal result ends the loop; closing its window sets mrCancel (TForm::Close).
    while (form.ModalResult() == mrNone && !Application->Terminated()) gtk_main_iteration();
    gtk_window_set_modal(peer->Window(), FALSE);
    peer->Show(false);
    return form.ModalResult() == mrNone ? mrCancel : form.ModalResult();
  }

  void EndModal(TForm& form) override {
    FormPeer* peer = FormPeerOf(form);
    // A form shown without a modal loop simply goes away.
    if (peer && !gtk_window_get_modal(peer->Window())) {
      form.SetShowing(false);
      peer->Show(false);
    }
    // The modal loop looks at the result after every event; make sure one comes.
    g_main_context_wakeup(nullptr);
  }

  void CloseMainForm(TForm& form) override {
    // Also from a handler that is itself processing messages: gtk_main ends once it unwinds.
    if (FormPeer* peer = FormPeerOf(form)) peer->Show(false);
    form.SetShowing(false);
    // A dialog still waiting for an answer (the program was told to end by a signal) goes as if
    // closed without one; its caller then ends as it does after a "No" or a "Cancel".
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next)
      if (GTK_IS_DIALOG(l->data) && GTK_WIDGET_VISIBLE(l->data))
        gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_DELETE_EVENT);
    g_list_free(tops);
    if (gtk_main_level() > 0) gtk_main_quit();
    g_main_context_wakeup(nullptr);
  }

  // Once the program is ending no dialog shows: none would wait for an answer under a window that
  // has gone. Each gives what closing it gives.
  void MessageBox(TMsgKind kind, const std::string& text) override {
    if (!Ending()) RunMessageBox(kind, text);
  }
  int QuestionYesNo(const std::string& text) override { return Ending() ? mrNone : RunQuestionYesNo(text); }
  bool InputBox(const std::string& caption, const std::string& prompt, std::string& text) override {
    return !Ending() && RunInputBox(caption, prompt, text);
  }
  bool ExecuteFileDialog(TOpenDialog& dialog) override { return !Ending() && RunFileDialog(dialog); }

  // After the event being handled and what it queued for drawing; an action still waiting when the
  // widget set goes (the program ends) is dropped.
  void Later(std::function<void()> action) override {
    auto* pending = new Pending{this, std::move(action)};
    pending->source = g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        +[](gpointer data) -> gboolean {
          auto* p = static_cast<Pending*>(data);
          p->owner->pending_.erase(p);
          p->source = 0;
          p->action();
          return FALSE;
        },
        pending, +[](gpointer data) { delete static_cast<Pending*>(data); });
    pending_.insert(pending);
  }
  ~Gtk2WidgetSet() override {
    for (Pending* p : std::set<Pending*>(pending_)) g_source_remove(p->source);
    for (guint source : signalSources_) g_source_remove(source);
  }

 private:
  static bool Ending() { return Application && Application->Terminated(); }

  // The peers of a control's children, then theirs; each child is placed in its parent's box at
  // the parent's client offset.
  void Build(Control& parent, ControlPeer& parentPeer) {
    TRect client = parent.ClientRect();
    for (Control* child : parent.Children()) {
      auto owned = MakeControlPeer(*child);
      if (!owned) continue;
      ControlPeer* peer = owned.get();
      child->SetPeer(std::move(owned));
      if (!parentPeer.AdoptChild(*peer)) {
        GtkFixed* box = parentPeer.ChildBox();
        if (!box) continue;
        peer->Attach(box, client.Left, client.Top);
      }
      Build(*child, *peer);
      peer->MirrorAll();
    }
  }

  struct Pending {
    Gtk2WidgetSet* owner;
    std::function<void()> action;
    guint source = 0;
  };
  std::set<Pending*> pending_;
  std::vector<guint> signalSources_;
  int* argc_;
  char*** argv_;
};

}  // namespace

std::unique_ptr<WidgetSet> CreateWidgetSet(int* argc, char*** argv) {
  return std::make_unique<Gtk2WidgetSet>(argc, argv);
}

GtkWidget* WidgetOf(const Component& component) {
  auto* peer = dynamic_cast<GtkPeer*>(component.GetPeer());
  return peer ? peer->Main() : nullptr;
}

void SetModalHook(ModalHook hook) {
  Hook() = std::move(hook);
}

void ScheduleModalHook(GtkWidget* window) {
  if (!Hook()) return;
  g_object_ref(window);
  g_idle_add(
      +[](gpointer data) -> gboolean {
        auto* w = static_cast<GtkWidget*>(data);
        ModalHook hook = Hook();
        try {
          if (hook) hook(w);
        } catch (...) {
          // A test's hook must not unwind through GTK.
        }
        g_object_unref(w);
        return FALSE;
      },
      window);
}

}  // namespace tk::gtk2
