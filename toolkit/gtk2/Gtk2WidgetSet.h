// The GTK+ 2 widget set.
#pragma once
#include <memory>

#include "toolkit/Forms.h"

namespace tk::gtk2 {
// The widget set; it starts GTK (gtk_init with the program's arguments) in Initialize.
std::unique_ptr<WidgetSet> CreateWidgetSet(int* argc, char*** argv);
}  // namespace tk::gtk2
