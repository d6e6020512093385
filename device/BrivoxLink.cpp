#include "device/BrivoxLink.h"

#include <algorithm>
#include <cerrno>

#include "device/Clock.h"

namespace brivox {

Started OpenAndHandshake(const std::string& path, uint8_t (&Cmd)[3], int writeLimitMs) {
  Started s;
  s.line = serial::Line::Open(path);
  if (!s.line.IsOpen()) return s;
  // Nothing may be written into anything but a serial line that took the link's settings.
  if (!s.line.IsTerminal()) {
    s.result = Handshake::NotSerial;
    return s;
  }
  if ((s.error = s.line.ApplyLinkSettings()) != 0) {
    s.result = Handshake::SettingsRefused;
    return s;
  }
  if (serial::WriteBytes(s.line.Fd(), Cmd, 3, writeLimitMs) == -1) {
    s.result = Handshake::SendFailed;
    return s;
  }
  bool answered = false;
  for (int poll = 0; poll < kAnswerPolls && !answered; ++poll) {
    MilliSleep(1);
    answered = serial::ReadBytes(s.line.Fd(), &Cmd[0], 1) == 1;
  }
  if (!answered) {
    s.result = Handshake::NoAnswer;
  } else if (Cmd[0] == 0) {
    s.result = Handshake::NoEeprom;
  } else {
    Cmd[2] = kReady;
    s.result = Handshake::Ready;
  }
  return s;
}

namespace {

enum class Awaited { Byte, Stalled, Lost, Stopped };

// One byte's bound, waited in slices with the caller's events between them.
class ByteWait {
 public:
  ByteWait(int byteWaitMs, const Hooks& hooks)
      : clock_(CurrentClock()), boundMs_(std::max(byteWaitMs, 0)), hooks_(hooks) {}

  // Writes one byte once the line takes it. A line that has not taken it by the end of the bound
  // stalls the stream, as a missing acknowledgement does; any other result of the write is not
  // looked at.
  Awaited Write(int fd, uint8_t data) {
    return InSlices([&](int ms) {
      const bool timedOut = serial::WriteBytes(fd, &data, 1, ms) == -1 && errno == ETIMEDOUT;
      return timedOut ? serial::WaitResult::Timeout : serial::WaitResult::Byte;
    });
  }

  Awaited Receive(serial::Receiver& receiver, uint8_t& byte) {
    if (receiver.Take(byte)) return Awaited::Byte;
    return InSlices([&](int ms) { return receiver.WaitByte(byte, ms); });
  }

 private:
  // Tries `attempt` with at most a slice of what is left of the bound each time, the caller's turn
  // after each slice that ended without the byte.
  template <typename Attempt>
  Awaited InSlices(const Attempt& attempt) {
    for (;;) {
      const int left = Left();
      switch (attempt(std::min(left, kSliceMs))) {
        case serial::WaitResult::Byte:
          return Awaited::Byte;
        case serial::WaitResult::Failed:
          return Awaited::Lost;
        case serial::WaitResult::Timeout:
          break;
      }
      if (!hooks_.Waiting()) return Awaited::Stopped;
      if (left <= kSliceMs) return Awaited::Stalled;
    }
  }

  // What is left of the bound, rounded up: the wait never ends before it. The bound starts at the
  // first wait, so that a byte already come costs no look at the clock.
  int Left() {
    if (deadline_ < 0) deadline_ = clock_.NowNs() + static_cast<int64_t>(boundMs_) * 1'000'000;
    return CeilMs(deadline_ - clock_.NowNs());
  }

  Clock& clock_;
  const int boundMs_;
  int64_t deadline_ = -1;
  const Hooks& hooks_;
};

StreamEnd EndOf(Awaited a) {
  return a == Awaited::Stalled ? StreamEnd::Stalled : a == Awaited::Lost ? StreamEnd::Lost : StreamEnd::Stopped;
}

}  // namespace

StreamResult ReadStream(serial::Line& line, int byteWaitMs, const Hooks& hooks,
                        const std::function<bool(int i, uint8_t byte)>& received) {
  serial::Receiver receiver(line.Fd());
  int i = 0;
  while (i < hooks.Size()) {
    uint8_t byte = 0;
    const Awaited a = ByteWait(byteWaitMs, hooks).Receive(receiver, byte);
    if (a != Awaited::Byte) return {EndOf(a), i};
    ++i;
    if (!received(i, byte)) return {StreamEnd::Stopped, i};
  }
  return {StreamEnd::Done, i};
}

StreamResult WriteStream(serial::Line& line, int byteWaitMs, const Hooks& hooks, const std::function<uint8_t()>& next,
                         const std::function<bool(int i, uint8_t ack)>& acknowledged) {
  serial::Receiver receiver(line.Fd());
  int i = 0;
  while (i < hooks.Size()) {
    ++i;
    const uint8_t data = next();
    ByteWait wait(byteWaitMs, hooks);
    uint8_t ack = 0;
    Awaited a = wait.Write(line.Fd(), data);
    if (a == Awaited::Byte) a = wait.Receive(receiver, ack);
    if (a != Awaited::Byte) return {EndOf(a), i - 1};
    if (!acknowledged(i, ack)) return {StreamEnd::Stopped, i};
  }
  return {StreamEnd::Done, i};
}

}  // namespace brivox
