#include "app/Program.h"

#include <csignal>

#include "app/Unit1.h"
#include "app/about.h"
#include "device/ChipTable.h"
#include "files/fill.h"
#include "port/portintf.h"

void StartProgram(std::unique_ptr<tk::WidgetSet> widgetSet, PortIO& portIO, const std::function<void()>& portTaken) {
  // A write past the file size limit is an error the save reports (EFBIG), not the end of the
  // program and its buffers.
  std::signal(SIGXFSZ, SIG_IGN);
  // Module initialisation: fill and about have nothing to do; Unit1 creates the port object.
  ParallelPort = new TPortIntf(portIO);
  // The port's permission stays with the process; nothing after this needs root.
  if (portTaken) portTaken();
  GridCol = 0;
  GridRow = 0;
  GridEnd = false;
  BufferSize = ChipSize(kItemAtStart);
  auto* app = new tk::TApplication();
  app->Title = "Qorvel";
  app->SetWidgetSet(std::move(widgetSet));
  app->Initialize();
  app->CreateForm(Form1);
  app->CreateForm(FormFill);
  app->CreateForm(FormAbout);
}

void RunProgram() {
  tk::Application->Run();
}

void EndProgram() {
  delete ParallelPort;
  ParallelPort = nullptr;
  delete tk::Application;
  Form1 = nullptr;
  FormFill = nullptr;
  FormAbout = nullptr;
}
