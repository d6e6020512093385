// The one clock that every device timing goes through: the millisecond sleep, the time now, and
// the bounded wait for a line to become readable or writable; and what is left of a bound in whole
// milliseconds. Replaceable, so that tests run on virtual time.
#pragma once
#include <poll.h>

#include <cstdint>

class Clock {
 public:
  virtual ~Clock() = default;
  // Waits at least `ms` milliseconds.
  virtual void SleepMs(int ms) = 0;
  // Monotonic time in nanoseconds.
  virtual int64_t NowNs() = 0;
  // Waits until the handle is ready for `events` (POLLIN, POLLOUT) or hung up, but no longer than
  // `limitMs`, and never ends before that bound unless the handle is ready: 1 ready, 0 the bound
  // reached, -1 an error.
  virtual int WaitReady(int fd, short events, int limitMs) = 0;

  int WaitReadable(int fd, int limitMs) { return WaitReady(fd, POLLIN, limitMs); }
  int WaitWritable(int fd, int limitMs) { return WaitReady(fd, POLLOUT, limitMs); }
};

// The machine's clock.
Clock& SystemClock();

// Replaces the clock (tests use a virtual one); nullptr puts the machine's clock back.
void SetClock(Clock* clock);
Clock& CurrentClock();

// Waits `ms` milliseconds on the current clock.
inline void MilliSleep(int ms) {
  CurrentClock().SleepMs(ms);
}

// Whole milliseconds, rounded up, from a time in nanoseconds (none when it is past): what is left of
// a bound, so that a wait for it never ends early.
inline int CeilMs(int64_t ns) {
  return ns > 0 ? static_cast<int>((ns + 999'999) / 1'000'000) : 0;
}
