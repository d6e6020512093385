// The machine's clock: a wait on a handle ends with it or at its bound, not at a signal; a test
// clock replaces it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include "support/VirtualClock.h"

namespace {

std::atomic<int> caught{0};
void Catch(int) {
  ++caught;
}

// Whether the thread stands in a poll system call, as the kernel tells.
bool InPoll(pid_t thread) {
  std::ifstream call("/proc/self/task/" + std::to_string(thread) + "/syscall");
  long number = -1;
  call >> number;  // "running" reads as none
  return number == SYS_poll || number == SYS_ppoll;
}

}  // namespace

// How long its waits last on the machine's time (never shorter than asked) is measured by
// bench/bench_clock.cpp.
TEST(MachineClock, TheMachinesWaitOnAHandleEndsWithItOrAtItsBound) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  Clock& clock = SystemClock();
  for (int ms : {0, 1, 3}) EXPECT_EQ(clock.WaitReadable(p[0], ms), 0) << ms;
  EXPECT_EQ(clock.WaitWritable(p[1], 1000), 1);
  ASSERT_EQ(::write(p[1], "x", 1), 1);
  EXPECT_EQ(clock.WaitReadable(p[0], 1000), 1);
  ::close(p[0]);
  ::close(p[1]);
}

TEST(MachineClock, AnInstalledClockTakesEveryWait) {
  VirtualClock clock;
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  {
    ClockInstalled installed(clock);
    MilliSleep(150);
    MilliSleep(5);
    EXPECT_EQ(CurrentClock().WaitReadable(p[0], 40), 0) << "nothing comes: the whole bound";
    EXPECT_EQ(CurrentClock().NowNs(), 195'000'000);
  }
  EXPECT_EQ(clock.Waits, (std::vector<int>{150, 5}));
  EXPECT_EQ(clock.NowMs(), 195);
  ASSERT_EQ(clock.LineWaits.size(), 1u);
  EXPECT_TRUE(clock.LineWaits[0].timedOut);
  EXPECT_EQ(&CurrentClock(), &SystemClock());
  ::close(p[0]);
  ::close(p[1]);
}

// A signal whose handler does not restart calls, caught while the machine's clock waits on a
// handle, does not end the wait: it goes on until the handle is ready.
TEST(MachineClock, ASignalCaughtDuringTheMachinesWaitDoesNotEndIt) {
  struct sigaction catching {
  }, before{};
  catching.sa_handler = Catch;
  sigemptyset(&catching.sa_mask);
  catching.sa_flags = 0;
  if (!std::ifstream("/proc/self/task/" + std::to_string(gettid()) + "/syscall"))
    GTEST_SKIP() << "the kernel does not tell which system call a thread stands in";
  ASSERT_EQ(sigaction(SIGUSR1, &catching, &before), 0);
  constexpr int kSignals = 5;
  for (short events : {short{POLLIN}, short{POLLOUT}}) {
    SCOPED_TRACE(events == POLLIN ? "readable" : "writable");
    int p[2];
    ASSERT_EQ(::pipe2(p, O_NONBLOCK), 0);
    char block[4096] = {};
    if (events == POLLOUT)
      while (::write(p[1], block, sizeof block) > 0) {
      }
    caught = 0;
    std::atomic<bool> waiting{true};
    const pthread_t waiter = pthread_self();
    const pid_t waiterId = gettid();
    std::thread signaller([&] {
      // Each signal once the waiter stands in the wait's poll, then the handle made ready.
      for (int sent = 0; sent < kSignals && waiting; ++sent) {
        while (waiting && !InPoll(waiterId)) std::this_thread::yield();
        if (!waiting) break;
        const int seen = caught;
        pthread_kill(waiter, SIGUSR1);
        while (waiting && caught == seen) std::this_thread::yield();
      }
      if (events == POLLIN)
        (void)!::write(p[1], "x", 1);
      else
        while (::read(p[0], block, sizeof block) > 0) {
        }
    });
    const int r = SystemClock().WaitReady(events == POLLIN ? p[0] : p[1], events, 600'000);
    waiting = false;
    signaller.join();
    EXPECT_EQ(r, 1);
    EXPECT_EQ(caught, kSignals) << "every signal came during the wait";
    ::close(p[0]);
    ::close(p[1]);
  }
  sigaction(SIGUSR1, &before, nullptr);
}
