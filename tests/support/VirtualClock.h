// A clock for tests: every wait returns at once, is recorded, and moves virtual time on, so that
// a simulator can stamp what happens with the time it happens at.
#pragma once
#include <cstdint>
#include <vector>

#include "device/MilliSleep.h"

class VirtualClock : public Clock {
 public:
  void SleepMs(int ms) override;

  int64_t NowMs() const { return now_; }
  // Every wait asked for, in order.
  std::vector<int> Waits;
  // The sum of the waits.
  int64_t TotalMs() const;

 private:
  int64_t now_ = 0;
};

// Installs a clock for the scope of a test and puts the machine's clock back afterwards.
class ClockInstalled {
 public:
  explicit ClockInstalled(Clock& clock) { SetClock(&clock); }
  ~ClockInstalled() { SetClock(nullptr); }
  ClockInstalled(const ClockInstalled&) = delete;
  ClockInstalled& operator=(const ClockInstalled&) = delete;
};
