#include "gtk/GtkDriver.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

namespace {
// Made while the program's statics are initialised, before any test (and so GTK) starts.
class PrivateHome {
 public:
  PrivateHome() {
    char pattern[] = "/tmp/qorvel-home-XXXXXX";
    if (!mkdtemp(pattern)) {
      std::perror("mkdtemp");
      std::abort();
    }
    root_ = pattern;
    setenv("HOME", root_.c_str(), 1);
    for (auto [variable, folder] : {std::pair{"XDG_CONFIG_HOME", "/.config"},
                                    {"XDG_DATA_HOME", "/.local/share"},
                                    {"XDG_CACHE_HOME", "/.cache"},
                                    {"XDG_RUNTIME_DIR", "/.runtime"}}) {
      std::string path = root_ + folder;
      std::filesystem::create_directories(path);
      chmod(path.c_str(), 0700);
      setenv(variable, path.c_str(), 1);
    }
  }
  ~PrivateHome() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
};
const PrivateHome privateHome;

// A virtual display of the process's own: windows of other test programs on a shared display take
// the keyboard focus from this one's at any time, and a window losing the focus changes what it
// holds (a spin button takes its text as its value, an entry drops the selection that typing
// would replace). Without Xvfb the display the tests were started on is used.
class PrivateDisplay {
 public:
  PrivateDisplay() {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server ends with the tests, however they end
      std::string fd = std::to_string(ready[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c;
    while (pid_ > 0 && poll(&wait, 1, 10000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (!number.empty()) setenv("DISPLAY", (":" + number).c_str(), 1);
  }
  ~PrivateDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = 0;
};
const PrivateDisplay privateDisplay;
}  // namespace

const std::string& TestHome() {
  return privateHome.Root();
}

bool WaitUntil(const std::function<bool()>& condition, int milliseconds) {
  gint64 end = g_get_monotonic_time() + gint64{milliseconds} * 1000;
  while (!condition()) {
    if (g_get_monotonic_time() > end) return condition();
    if (!gtk_main_iteration_do(FALSE)) g_usleep(1000);
  }
  return true;
}

void Flush() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

namespace {
// Waits until the X server has delivered what was sent and GTK has handled it.
void Settle() {
  gdk_display_sync(gdk_display_get_default());
  Flush();
}

// For a key the keyboard map has no key code for: the event GTK would make of it.
void SendUnmappedKey(GtkWidget* top, guint keyval, GdkModifierType modifiers) {
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* e = gdk_event_new(type);
    e->key.window = GDK_WINDOW(g_object_ref(top->window));
    e->key.send_event = TRUE;
    e->key.time = GDK_CURRENT_TIME;
    e->key.keyval = keyval;
    e->key.state = modifiers;
    gtk_main_do_event(e);
    gdk_event_free(e);
  }
}

// A key's press and release, queued for GTK to handle.
bool QueueKey(GtkWidget* top, guint keyval, GdkModifierType modifiers) {
  // A key value on the shifted level of its key (A, ?) is typed with Shift, as a user does.
  GdkKeymapKey* keys = nullptr;
  gint n = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_default(), keyval, &keys, &n) && n > 0 && keys[0].level == 1)
    modifiers = GdkModifierType(modifiers | GDK_SHIFT_MASK);
  g_free(keys);
  return gdk_test_simulate_key(top->window, -1, -1, keyval, modifiers, GDK_KEY_PRESS) &&
         gdk_test_simulate_key(top->window, -1, -1, keyval, modifiers, GDK_KEY_RELEASE);
}
}  // namespace

void SendKey(GtkWidget* widget, guint keyval, GdkModifierType modifiers) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  Settle();
  if (!QueueKey(top, keyval, modifiers)) SendUnmappedKey(top, keyval, modifiers);
  Settle();
}

void TypeAhead(GtkWidget* widget, std::initializer_list<guint> keyvals) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  Settle();
  for (guint keyval : keyvals) ASSERT_TRUE(QueueKey(top, keyval, GdkModifierType(0))) << "a key the keyboard lacks";
  Settle();
}

void TypeText(GtkWidget* widget, const char* utf8) {
  for (const char* p = utf8; *p; p = g_utf8_next_char(p)) SendKey(widget, gdk_unicode_to_keyval(g_utf8_get_char(p)));
}

void SendDelete(GtkWidget* window) {
  GdkEvent* e = gdk_event_new(GDK_DELETE);
  e->any.window = GDK_WINDOW(g_object_ref(window->window));
  e->any.send_event = TRUE;
  gtk_main_do_event(e);
  gdk_event_free(e);
}

void SendClick(GtkWidget* widget, int x, int y) {
  // The pointer goes to that place on the screen, and the button is pressed in whatever window
  // lies there (the grid's editor over its cell, a dialog over the window), as a user's click.
  Settle();
  GdkDisplay* display = gdk_display_get_default();
  gint left = 0, top = 0;
  gdk_window_get_origin(widget->window, &left, &top);
  gdk_display_warp_pointer(display, gdk_drawable_get_screen(widget->window), left + x, top + y);
  Settle();
  gint wx = x, wy = y;
  GdkWindow* target = gdk_display_get_window_at_pointer(display, &wx, &wy);
  ASSERT_NE(target, nullptr) << "no window of the program under the pointer";
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE})
    ASSERT_TRUE(gdk_test_simulate_button(target, wx, wy, 1, GdkModifierType(0), type));
  Settle();
}

void WhileAlive(GtkWidget* dialog, int times, std::function<void(GtkWidget*)> tick) {
  struct State {
    GtkWidget* dialog;  // null once the dialog is destroyed
    int left;
    std::function<void(GtkWidget*)> tick;
    gulong destroyed = 0;
  };
  auto* s = new State{dialog, times, std::move(tick)};
  s->destroyed =
      g_signal_connect(dialog, "destroy",
                       G_CALLBACK(+[](GtkWidget*, gpointer data) { static_cast<State*>(data)->dialog = nullptr; }), s);
  g_timeout_add(
      50,
      +[](gpointer data) -> gboolean {
        auto* s = static_cast<State*>(data);
        if (s->dialog && s->left-- > 0) {
          s->tick(s->dialog);
          return TRUE;
        }
        if (s->dialog) g_signal_handler_disconnect(s->dialog, s->destroyed);
        delete s;
        return FALSE;
      },
      s);
}

bool Covered(GtkWidget* dialog) {
  bool covered = false;
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l; l = l->next)
    if (l->data != dialog && GTK_IS_DIALOG(l->data) && GTK_WIDGET_VISIBLE(l->data) &&
        gtk_window_get_transient_for(GTK_WINDOW(l->data)) == GTK_WINDOW(dialog))
      covered = true;
  g_list_free(tops);
  return covered;
}

void RespondUntilClosed(GtkWidget* dialog, int response) {
  WhileAlive(dialog, 60, [response](GtkWidget* d) {
    if (GTK_WIDGET_VISIBLE(d) && !Covered(d)) gtk_dialog_response(GTK_DIALOG(d), response);
  });
}

void RunProgramWith(std::function<void()> first) {
  struct Step {
    std::function<void()> run;
    guint source = 0;
  } step{std::move(first)};
  if (step.run)
    step.source = g_idle_add(
        +[](gpointer data) -> gboolean {
          auto* s = static_cast<Step*>(data);
          s->source = 0;
          s->run();
          return FALSE;
        },
        &step);
  bool late = false;
  guint guard = g_timeout_add_seconds(
      20,
      +[](gpointer data) -> gboolean {
        *static_cast<bool*>(data) = true;
        tk::Application->Terminate();
        return FALSE;
      },
      &late);
  RunProgram();
  if (!late) g_source_remove(guard);
  if (step.source) g_source_remove(step.source);
  EXPECT_FALSE(late) << "the program did not end";
}

GdkPixbuf* Snapshot(GtkWidget* widget) {
  GdkPixmap* pixmap = gtk_widget_get_snapshot(widget, nullptr);
  if (!pixmap) return nullptr;
  int width = 0, height = 0;
  gdk_drawable_get_size(pixmap, &width, &height);
  GdkPixbuf* p = gdk_pixbuf_get_from_drawable(nullptr, pixmap, gdk_drawable_get_colormap(widget->window), 0, 0, 0, 0,
                                              width, height);
  g_object_unref(pixmap);
  return p;
}

namespace {
// GTK's and GLib's warnings and criticals are faults of the program (a handler that broke GTK's
// own handling of an event, a call on a widget in the wrong state): each one fails the test in
// which it is logged. Every message is still printed as GLib prints it.
class LogWatch {
 public:
  LogWatch() { g_log_set_default_handler(Handle, this); }
  // The faults logged since the last call.
  std::vector<std::string> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(faults_, {});
  }

 private:
  static bool IsFault(GLogLevelFlags level) {
    return level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING);
  }
  static void Handle(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer self) {
    if (IsFault(level)) {
      auto* watch = static_cast<LogWatch*>(self);
      std::lock_guard lock(watch->mutex_);
      watch->faults_.push_back(std::string(domain ? domain : "") +
                               (level & G_LOG_LEVEL_WARNING ? "-WARNING: " : "-CRITICAL: ") + message);
    }
    g_log_default_handler(domain, level, message, nullptr);
  }
  std::mutex mutex_;
  std::vector<std::string> faults_;
};
LogWatch& Logs() {
  static LogWatch watch;
  return watch;
}

// Should a test leave a modal window unanswered, the watchdog closes it after 10 s (and every
// 100 ms after that) and fails the test, so that no test hangs.
gboolean Watchdog(gpointer started) {
  if (g_get_monotonic_time() - *static_cast<gint64*>(started) < 10 * G_USEC_PER_SEC) return TRUE;
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l; l = l->next) {
    GtkWidget* w = GTK_WIDGET(l->data);
    if (!GTK_WIDGET_VISIBLE(w) || !gtk_window_get_modal(GTK_WINDOW(w))) continue;
    ADD_FAILURE() << "a modal window was left unanswered: " << G_OBJECT_TYPE_NAME(w);
    if (GTK_IS_DIALOG(w))
      gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_DELETE_EVENT);
    else
      SendDelete(w);
  }
  g_list_free(tops);
  return TRUE;
}
}  // namespace

void GtkProgram::SetUp() {
  Logs();
  // The virtual display now and then refuses a connection while many test processes start at
  // once; open it here, trying again for a while, before the program's own gtk_init (which would
  // end the process).
  for (int attempt = 0; attempt < 50 && !gdk_display_get_default(); ++attempt)
    if (!gtk_init_check(nullptr, nullptr)) g_usleep(100 * 1000);
  ASSERT_NE(gdk_display_get_default(), nullptr) << "no display";
  static gint64 started;
  started = g_get_monotonic_time();
  watchdog_ = g_timeout_add(100, Watchdog, &started);
  static int argc = 1;
  static char name[] = "qorvel_gtk_tests";
  static char* args[] = {name, nullptr};
  static char** argv = args;
  StartProgram(tk::gtk2::CreateWidgetSet(&argc, &argv), port);
  form = Form1;
  tk::Application->Widgets().ShowForm(*form, true);
  GtkWidget* grid = W(*form->StringGrid1);
  ASSERT_TRUE(WaitUntil([&] { return GTK_WIDGET_MAPPED(grid) && grid->allocation.width > 1; }));
  Flush();
}

void GtkProgram::TearDown() {
  g_source_remove(watchdog_);
  tk::gtk2::SetModalHook({});
  EndProgram();
  Flush();
  for (const std::string& fault : Logs().Take()) ADD_FAILURE() << "logged: " << fault;
}

GtkWidget* GtkProgram::W(const tk::Component& c) {
  GtkWidget* w = tk::gtk2::WidgetOf(c);
  EXPECT_NE(w, nullptr) << c.Name;
  return w;
}

void GtkProgramWithFolder::SetUp() {
  GtkProgram::SetUp();
  char pattern[] = "/tmp/qorvel-gtk-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir = pattern;
}

void GtkProgramWithFolder::TearDown() {
  GtkProgram::TearDown();
  std::string cmd = "rm -rf '" + dir + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}
