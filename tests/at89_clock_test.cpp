// The millisecond sleep: the machine's clock never wakes early, and a test clock replaces it.
#include <gtest/gtest.h>

#include <chrono>

#include "support/VirtualClock.h"

TEST(At89Clock, TheMachinesClockWaitsAtLeastTheTimeAskedFor) {
  for (int ms : {0, 1, 2, 1}) {
    const auto start = std::chrono::steady_clock::now();
    MilliSleep(ms);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(ms));
  }
}

TEST(At89Clock, AnInstalledClockTakesEveryWait) {
  VirtualClock clock;
  {
    ClockInstalled installed(clock);
    const auto start = std::chrono::steady_clock::now();
    MilliSleep(150);
    MilliSleep(5);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  }
  EXPECT_EQ(clock.Waits, (std::vector<int>{150, 5}));
  EXPECT_EQ(clock.NowMs(), 155);
  EXPECT_EQ(&CurrentClock(), &SystemClock());
}
