/*
 * Sleeps to an absolute deadline on the monotonic clock, so a signal that interrupts the sleep
 * resumes toward the same end rather than restarting it; SetClock swaps in another clock, and
 * CurrentClock otherwise builds the system one.
 */
#include "device/MilliSleep.h"

#include <cerrno>
#include <ctime>

namespace {

class SystemClockImpl final : public Clock {
 public:
  void SleepMs(int ms) override {
    if (ms <= 0) return;
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    // Carries the nanoseconds: 999 ms added at tv_nsec 500000000 gives 1499000000, so one second
    // moves over and 499000000 remain.
    if (deadline.tv_nsec >= 1000000000L) {
      deadline.tv_sec += 1;
      deadline.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
  }
};

Clock* current = nullptr;

}  // namespace

Clock& SystemClock() {
  static SystemClockImpl clock;
  return clock;
}

void SetClock(Clock* clock) { current = clock; }

Clock& CurrentClock() { return current ? *current : SystemClock(); }
