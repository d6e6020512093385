// Drives the real program on a virtual display: starts it with the GTK widget set, shows the main
// window, and acts on widgets as a user would (keys, clicks, window closing), every wait bounded.
#pragma once
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "app/Program.h"
#include "app/Unit1.h"
#include "support/RecordingPortIO.h"
#include "toolkit/gtk2/Gtk2WidgetSet.h"

// Runs GTK's events until the condition holds or the time is up; the condition's last value.
bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 3000);
// Handles whatever events are pending.
void Flush();
// A key pressed (and released) in the toplevel window of a widget, as the keyboard sends it: an X
// key event through GDK's test functions (with the modifiers held), handled before this returns.
// A key that the keyboard map lacks (é) comes as a GDK key event with that key value instead.
void SendKey(GtkWidget* widget, guint keyval, GdkModifierType modifiers = GdkModifierType(0));
// Each character of a UTF-8 text typed as its key, in turn.
void TypeText(GtkWidget* widget, const char* utf8);
// Keys typed faster than the program handles them: all are sent before the first is handled.
void TypeAhead(GtkWidget* widget, std::initializer_list<guint> keyvals);
// The window manager's close request for a toplevel window.
void SendDelete(GtkWidget* window);
// A left click at (x, y) of a widget's own window, in whatever window of the program lies there.
void SendClick(GtkWidget* widget, int x, int y);

// Calls tick with the dialog every 50 ms, at most the given number of times, and stops as soon as
// the dialog is destroyed.
void WhileAlive(GtkWidget* dialog, int times, std::function<void(GtkWidget*)> tick);
// Whether another dialog, standing for the given one, is shown over it (a question it asks).
bool Covered(GtkWidget* dialog);
// Answers a dialog with a response, again every 50 ms while it stays up and no other dialog stands
// over it (a file chooser takes the answer only once it has loaded its folder); at most 3 s.
void RespondUntilClosed(GtkWidget* dialog, int response);
// The folder the GTK tests run with as HOME (the XDG folders are inside it): made before GTK starts,
// removed when the process ends, so that no setting of the user's reaches the tests and the tests
// write nothing of the user's.
const std::string& TestHome();

// What a widget shows, rendered off screen whatever covers it on the display (a new reference),
// or nullptr when it is not drawable.
GdkPixbuf* Snapshot(GtkWidget* widget);

// Runs the program's event loop (RunProgram) until the program ends, `first` once the loop runs;
// should the program not end within 20 s, the loop is ended and the test fails.
void RunProgramWith(std::function<void()> first = {});

class GtkProgram : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The widget of a component (see tk::gtk2::WidgetOf), never null.
  static GtkWidget* W(const tk::Component& c);
  RecordingPortIO port;
  TForm1* form = nullptr;

 private:
  guint watchdog_ = 0;
};

// The program and a temporary folder for the test's files (dir), removed afterwards.
class GtkProgramWithFolder : public GtkProgram {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string dir;
};
