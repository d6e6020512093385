// A clock for tests: every sleep returns at once, is recorded, and moves virtual time on, so that
// a simulator can stamp what happens with the time it happens at.
//
// A wait on a line looks at the line itself: what the device at the other end has sent is there
// to be read at once (a pseudo-terminal hands written bytes to its other side before it reports
// the side ready). While the device is still busy (streaming, or about to answer what the program
// wrote) the wait keeps looking, in real time, and virtual time stands still; once the device will
// send nothing more until the program writes again, a wait with nothing on the line lasts its
// whole bound in virtual time. So whether a wait ends with a byte or at its bound never depends on
// the machine's load. A device paced on virtual time sends its next byte when time reaches the
// moment it is due: a wait whose bound reaches that moment moves time on to it and takes the byte.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "device/Clock.h"

class VirtualClock : public Clock {
 public:
  void SleepMs(int ms) override;
  int64_t NowNs() override { return now_; }
  int WaitReady(int fd, short events, int limitMs) override;

  int64_t NowMs() const { return now_ / 1'000'000; }
  // Every sleep asked for, in order.
  std::vector<int> Waits;
  // The sum of the sleeps.
  int64_t TotalMs() const;

  // Every wait on a line: its bound, and whether it ran to it.
  struct LineWait {
    int limitMs;
    bool timedOut;
  };
  std::vector<LineWait> LineWaits;

  // Whether the device on the line will send nothing more until the program writes to it. Unset:
  // a line gets nothing but what it already has.
  std::function<bool()> PeerQuiet;
  // Before each wait on a line, with the events waited for: the device may act then.
  std::function<void(short events)> OnLineWait;
  // When the quiet device sends its next byte by itself (virtual time in nanoseconds), if it has one
  // waiting for its time on the line. Unset: none.
  std::function<std::optional<int64_t>()> PeerDue;
  // Once time has moved on, with the time now: the device sends what is due by then.
  std::function<void(int64_t nowNs)> OnTimeMoved;

 private:
  void MoveTo(int64_t ns);

  int64_t now_ = 0;  // nanoseconds
};

// The virtual clock, with a hook after each sleep.
class CountingClock final : public VirtualClock {
 public:
  std::function<void(int count)> OnWait;  // after each sleep, with the count so far
  void SleepMs(int ms) override {
    VirtualClock::SleepMs(ms);
    if (OnWait) OnWait(static_cast<int>(Waits.size()));
  }
};

// Installs a clock for the scope of a test and puts the machine's clock back afterwards.
class ClockInstalled {
 public:
  explicit ClockInstalled(Clock& clock) { SetClock(&clock); }
  ~ClockInstalled() { SetClock(nullptr); }
  ClockInstalled(const ClockInstalled&) = delete;
  ClockInstalled& operator=(const ClockInstalled&) = delete;
};
