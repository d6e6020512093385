#include "app/DropRights.h"
#include "app/Program.h"
#include "toolkit/gtk2/Gtk2WidgetSet.h"

int main(int argc, char** argv) {
  // Making the widget set starts nothing: GTK opens the display and reads the user's settings
  // when the application is initialised, after the rights are given up.
  StartProgram(tk::gtk2::CreateWidgetSet(&argc, &argv), SystemPortIO(), DropRightsOrExit);
  RunProgram();
  EndProgram();
  return 0;
}
