#include "support/VirtualClock.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <numeric>

void VirtualClock::SleepMs(int ms) {
  Waits.push_back(ms);
  if (ms > 0) MoveTo(now_ + int64_t{ms} * 1'000'000);
}

void VirtualClock::MoveTo(int64_t ns) {
  now_ = ns;
  if (OnTimeMoved) OnTimeMoved(now_);
}

int64_t VirtualClock::TotalMs() const {
  return std::accumulate(Waits.begin(), Waits.end(), int64_t{0});
}

int VirtualClock::WaitReady(int fd, short events, int limitMs) {
  if (OnLineWait) OnLineWait(events);
  const int limit = std::max(limitMs, 0);
  const int64_t deadline = now_ + int64_t{limit} * 1'000'000;
  for (;;) {
    // Asked before the line is looked at: a device quiet then has sent all it will, but for what
    // is due at a later time.
    const bool quiet = !PeerQuiet || PeerQuiet();
    std::optional<int64_t> due = quiet && PeerDue ? PeerDue() : std::nullopt;
    if (due && *due > deadline) due.reset();
    pollfd p{fd, events, 0};
    // Quiet with nothing due, the wait still takes a little real time, so that a window throttling
    // its event checks in real time handles its events between the slices of a wait.
    const int r = ::poll(&p, 1, due ? 0 : quiet ? std::min(limit, 1) : 2);
    if (r < 0 && errno == EINTR) continue;
    if (r != 0) {
      LineWaits.push_back({limitMs, false});
      return r > 0 ? 1 : -1;
    }
    if (due) {
      MoveTo(std::max(now_, *due));
      continue;
    }
    if (quiet) {
      MoveTo(deadline);
      LineWaits.push_back({limitMs, true});
      return 0;
    }
  }
}
