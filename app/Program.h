// Program start and end, in the order the program keeps. Tests start it the same way with the
// headless widget set and a simulated port.
#pragma once
#include <functional>
#include <memory>

#include "port/PortIO.h"
#include "toolkit/Forms.h"

// Steps 1 to 6: the modules (the port object last), the title, the widget set, the three forms.
// `portTaken` runs as soon as the port object has asked for its permission, before the title and
// before the widget set starts: the program gives up root and its capabilities there.
void StartProgram(std::unique_ptr<tk::WidgetSet> widgetSet, PortIO& portIO,
                  const std::function<void()>& portTaken = {});
// Step 7: the event loop until the main window is closed.
void RunProgram();
// Step 8: the modules finalised (the port object freed first), then the forms.
void EndProgram();
