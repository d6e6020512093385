#include "support/VirtualClock.h"

#include <numeric>

void VirtualClock::SleepMs(int ms) {
  Waits.push_back(ms);
  if (ms > 0) now_ += ms;
}

int64_t VirtualClock::TotalMs() const {
  return std::accumulate(Waits.begin(), Waits.end(), int64_t{0});
}
