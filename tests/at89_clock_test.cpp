// The clock: the machine's never ends a sleep or a wait early, and a test clock replaces it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "support/VirtualClock.h"

TEST(At89Clock, TheMachinesClockWaitsAtLeastTheTimeAskedFor) {
  // The list includes a zero sleep and a 1 ms sleep that follows a longer one. Each of them must
  // still last at least its own length.
  for (int ms : {0, 1, 2, 1}) {
    const auto start = std::chrono::steady_clock::now();
    MilliSleep(ms);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(ms));
  }
}

TEST(At89Clock, TheMachinesWaitOnAHandleEndsWithItOrNotBeforeItsBound) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  Clock& clock = SystemClock();
  for (int ms : {0, 1, 3}) {
    const int64_t start = clock.NowNs();
    // Nothing is ever written to the pipe, so each wait must time out (0) after at least its
    // bound. For example, 3 ms must take at least 3'000'000 ns.
    EXPECT_EQ(clock.WaitReadable(p[0], ms), 0);
    EXPECT_GE(clock.NowNs() - start, int64_t{ms} * 1'000'000) << ms;
  }
  // An empty pipe has room, so the write end is ready at once and the wait returns 1.
  EXPECT_EQ(clock.WaitWritable(p[1], 1000), 1);
  ASSERT_EQ(::write(p[1], "x", 1), 1);
  EXPECT_EQ(clock.WaitReadable(p[0], 1000), 1);
  ::close(p[0]);
  ::close(p[1]);
}

TEST(At89Clock, AnInstalledClockTakesEveryWait) {
  VirtualClock clock;
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  {
    // While installed, MilliSleep and CurrentClock both go to the virtual clock. The virtual time
    // is 150 + 5 + 40 ms, which is 195'000'000 ns.
    ClockInstalled installed(clock);
    MilliSleep(150);
    MilliSleep(5);
    EXPECT_EQ(CurrentClock().WaitReadable(p[0], 40), 0) << "nothing comes: the whole bound";
    EXPECT_EQ(CurrentClock().NowNs(), 195'000'000);
  }
  // The virtual clock logs sleeps in Waits and handle waits in LineWaits, so Waits holds only the
  // two sleeps.
  EXPECT_EQ(clock.Waits, (std::vector<int>{150, 5}));
  EXPECT_EQ(clock.NowMs(), 195);
  ASSERT_EQ(clock.LineWaits.size(), 1u);
  EXPECT_TRUE(clock.LineWaits[0].timedOut);
  // Leaving the scope gives CurrentClock back to the machine's clock.
  EXPECT_EQ(&CurrentClock(), &SystemClock());
  ::close(p[0]);
  ::close(p[1]);
}
