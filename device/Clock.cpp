#include "device/Clock.h"

#include <poll.h>
#include <sys/prctl.h>

#include <cerrno>
#include <ctime>

namespace {

// A plain sleep wakes up late by the timer slack plus the scheduler's latency, about 0.1 ms a
// call; over the thousands of waits of a programming run that adds up. So the clock sleeps to
// shortly before the deadline with a tight slack and spins through the rest.
constexpr long kSpinNs = 100'000;          // the part of a wait spent polling the clock
constexpr unsigned long kSlackNs = 1'000;  // timer slack while the clock sleeps

long long Nanoseconds(const timespec& t) {
  return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

timespec FromNanoseconds(long long ns) {
  return {static_cast<time_t>(ns / 1'000'000'000LL), static_cast<long>(ns % 1'000'000'000LL)};
}

long long Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return Nanoseconds(t);
}

class SystemClockImpl final : public Clock {
 public:
  void SleepMs(int ms) override {
    if (ms <= 0) return;
    const long long deadline = Now() + static_cast<long long>(ms) * 1'000'000LL;
    const long long wake = deadline - kSpinNs;
    if (wake > Now()) {
      // The slack belongs to the thread; put back what it was so nothing else is affected.
      const int oldSlack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
      prctl(PR_SET_TIMERSLACK, kSlackNs, 0, 0, 0);
      const timespec until = FromNanoseconds(wake);
      while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
      }
      if (oldSlack > 0) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(oldSlack), 0, 0, 0);
    }
    while (Now() < deadline) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
  }

  int64_t NowNs() override {
    return Now();
  }

  int WaitReady(int fd, short events, int limitMs) override {
    const long long deadline = Now() + static_cast<long long>(limitMs > 0 ? limitMs : 0) * 1'000'000LL;
    for (;;) {
      // poll counts whole milliseconds: what is left is rounded up.
      const int ms = CeilMs(deadline - Now());
      pollfd p{fd, events, 0};
      const int r = ::poll(&p, 1, ms);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return -1;
      if (r > 0) return 1;
      if (ms == 0) return 0;
    }
  }
};

Clock* current = nullptr;

}  // namespace

Clock& SystemClock() {
  static SystemClockImpl clock;
  return clock;
}

void SetClock(Clock* clock) {
  current = clock;
}

Clock& CurrentClock() {
  return current ? *current : SystemClock();
}
