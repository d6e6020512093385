// The millisecond sleep that every device timing goes through, over a replaceable clock.
#pragma once

class Clock {
 public:
  virtual ~Clock() = default;
  // Waits at least `ms` milliseconds.
  virtual void SleepMs(int ms) = 0;
};

// The machine's clock.
Clock& SystemClock();

// Replaces the clock (tests use a virtual one); nullptr puts the machine's clock back.
void SetClock(Clock* clock);
Clock& CurrentClock();

// Waits `ms` milliseconds on the current clock.
inline void MilliSleep(int ms) { CurrentClock().SleepMs(ms); }
