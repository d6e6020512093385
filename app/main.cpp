#include "app/Program.h"
#include "toolkit/gtk2/Gtk2WidgetSet.h"

int main(int argc, char** argv) {
  StartProgram(tk::gtk2::CreateWidgetSet(&argc, &argv), SystemPortIO());
  RunProgram();
  EndProgram();
  return 0;
}
