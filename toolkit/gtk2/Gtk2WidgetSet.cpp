#include "toolkit/gtk2/Gtk2WidgetSet.h"

#include "toolkit/headless/HeadlessWidgetSet.h"

namespace tk::gtk2 {
// Placeholder until the GTK peers land.
std::unique_ptr<WidgetSet> CreateWidgetSet(int*, char***) { return std::make_unique<headless::HeadlessWidgetSet>(); }
}  // namespace tk::gtk2
