// The real port access of this machine. A test process has no right to raw port I/O (and many
// kernels have no I/O-port support at all), so the request fails for real.
#include <gtest/gtest.h>


#include "app/Program.h"
#include "app/Unit1.h"
#include "port/portintf.h"
#include "toolkit/headless/HeadlessWidgetSet.h"

TEST(SystemPort, RealRequestIsRefusedAndReported) {
  StartProgram(std::make_unique<tk::headless::HeadlessWidgetSet>(), SystemPortIO());
  bool granted = ParallelPort->AccessStatus == 0;
  std::string panel = Form1->StatusBar1->PanelText(0);
  EndProgram();
  if (granted) GTEST_SKIP() << "this process may use the I/O ports";
  EXPECT_EQ(panel, "Error puerto paralelo");
}
