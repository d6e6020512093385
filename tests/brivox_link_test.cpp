// The programmer's wire protocol on its own, against the emulator, on virtual time: what the
// handshake and the streams return, their bounds, and the caller's part between bytes and slices.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include "device/BrivoxLink.h"
#include "support/BrivoxEmulator.h"
#include "support/ChipFacts.h"
#include "support/VirtualClock.h"

namespace {

class BrivoxLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.PeerQuiet = [this] { return !emu || emu->Quiet(); };
    clock.OnLineWait = [this](short events) {
      if (emu) emu->ProgramWaits(events);
    };
    clock.PeerDue = [this] { return emu ? emu->Due() : std::nullopt; };
    clock.OnTimeMoved = [this](int64_t nowNs) {
      if (emu) emu->TimeMoved(nowNs);
    };
    clock.OnWait = [this](int count) {
      if (count == releaseAt) emu->ReleaseAnswer();
    };
  }

  // A device whose answer goes at the first answer poll.
  void Make(BrivoxBehaviour b = {}) {
    b.AnswerOnRelease = b.Answer.has_value();
    releaseAt = b.Answer ? 1 : 0;
    clock.Waits.clear();
    emu = std::make_unique<BrivoxEmulator>(b);
  }

  // A line on which the device has answered ready to a command for the chip (a 24x00/01 unless
  // told) in that direction.
  serial::Line Ready(uint8_t direction, int item = kItemAtStart) {
    uint8_t Cmd[3] = {brivox::kCommandCode, EepromTypeByte(item), direction};
    brivox::Started s = brivox::OpenAndHandshake(emu->Path(), Cmd);
    EXPECT_EQ(s.result, brivox::Handshake::Ready);
    return std::move(s.line);
  }

  // Hooks that count and stamp the calls between slices, and end the stream at `size` bytes.
  brivox::Hooks Counting(int size) {
    return {[size] { return size; },
            [this] {
              waited.push_back(clock.NowMs());
              return keepWaiting;
            }};
  }

  CountingClock clock;
  ClockInstalled installed{clock};
  std::unique_ptr<BrivoxEmulator> emu;
  int releaseAt = 1;
  std::vector<int64_t> waited;  // the virtual time of each call between slices
  bool keepWaiting = true;
};

BrivoxBehaviour StopAfter(int bytes) {
  BrivoxBehaviour b;
  b.StopAfter = bytes;
  return b;
}

}  // namespace

TEST_F(BrivoxLinkTest, TheHandshakeSaysHowItWent) {
  using H = brivox::Handshake;
  struct Case {
    const char* what;
    BrivoxBehaviour behaviour;
    std::string path;  // empty: the emulator's
    H result;
    int error;
    uint8_t byte0, byte2;
    int64_t sendMs;  // virtual time the command's write took
  };
  BrivoxBehaviour answer42, zero, silent, refused, unreadable, held, unplugged;
  answer42.Answer = 0x42;
  zero.Answer = 0x00;
  silent.Answer = std::nullopt;
  refused.RefuseSettings = EINVAL;
  unreadable.RefuseQuery = EIO;
  held.HoldOutput = true;
  unplugged.UnplugDuringCommand = true;
  const Case cases[] = {
      {"ready", answer42, "", H::Ready, 0, 0x42, brivox::kReady, 0},
      {"no EEPROM", zero, "", H::NoEeprom, 0, 0x00, 1, 0},
      {"silent", silent, "", H::NoAnswer, 0, 0xD3, 1, 0},
      {"settings refused", refused, "", H::SettingsRefused, EINVAL, 0xD3, 1, 0},
      {"settings unreadable", unreadable, "", H::SettingsRefused, EIO, 0xD3, 1, 0},
      {"held line", held, "", H::SendFailed, 0, 0xD3, 1, 30},
      {"unplugged", unplugged, "", H::SendFailed, 0, 0xD3, 1, 0},
      {"no terminal", {}, "/dev/null", H::NotSerial, 0, 0xD3, 1, 0},
      {"no device", {}, "/nonexistent/ttyS9", H::CannotOpen, 0, 0xD3, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make(c.behaviour);
    clock.Waits.clear();
    const int64_t start = clock.NowMs();
    uint8_t Cmd[3] = {brivox::kCommandCode, 4, 1};
    brivox::Started s = brivox::OpenAndHandshake(c.path.empty() ? emu->Path() : c.path, Cmd, 30);
    EXPECT_EQ(s.result, c.result);
    EXPECT_EQ(s.error, c.error);
    EXPECT_EQ(s.line.IsOpen(), c.result != H::CannotOpen);
    EXPECT_EQ(Cmd[0], c.byte0);
    EXPECT_EQ(Cmd[1], 4);
    EXPECT_EQ(Cmd[2], c.byte2);
    const bool sent = c.result == H::Ready || c.result == H::NoEeprom || c.result == H::NoAnswer;
    EXPECT_EQ(clock.Waits, sent ? std::vector<int>(c.result == H::NoAnswer ? 36 : 1, 1) : std::vector<int>{});
    EXPECT_EQ(clock.NowMs() - start - clock.TotalMs(), c.sendMs);
    if (sent) {
      EXPECT_TRUE(emu->AwaitCommands(1));
      EXPECT_EQ(emu->Commands(), (std::vector<std::array<uint8_t, 3>>{{0xD3, 4, 1}}));
    } else {
      EXPECT_TRUE(emu->Commands().empty());
    }
    s.line.Close();
    emu.reset();
  }
}

TEST_F(BrivoxLinkTest, AReadStreamMovesTheChipAndEndsAtTheSizeAskedAtEachStep) {
  Make();
  serial::Line line = Ready(brivox::kDirectionRead);
  const int64_t start = clock.NowMs();
  int size = 128;
  std::vector<uint8_t> got;
  const brivox::StreamResult r =
      brivox::ReadStream(line, 1000, {[&] { return size; }, [] { return true; }}, [&](int i, uint8_t byte) {
        got.push_back(byte);
        EXPECT_EQ(i, static_cast<int>(got.size()));
        if (i == 50) size = 70;  // the buffer shrank
        return true;
      });
  EXPECT_EQ(r.end, brivox::StreamEnd::Done);
  EXPECT_EQ(r.moved, 70);
  auto chip = emu->Memory();
  EXPECT_EQ(got, std::vector<uint8_t>(chip.begin(), chip.begin() + 70));
  EXPECT_EQ(clock.NowMs(), start) << "a stream that flows waits for no bound";
}

TEST_F(BrivoxLinkTest, AWriteSendsEachByteAfterThePreviousAcknowledgement) {
  BrivoxBehaviour b;
  b.Ack = 0x5A;
  Make(b);
  emu->SetMemory({});
  serial::Line line = Ready(brivox::kDirectionWrite);
  std::vector<uint8_t> data(128);
  for (size_t a = 0; a < data.size(); ++a) data[a] = static_cast<uint8_t>(a * 13 + 7);
  size_t next = 0;
  int acks = 0;
  const brivox::StreamResult r = brivox::WriteStream(
      line, 1000, Counting(128), [&] { return data.at(next++); },
      [&](int i, uint8_t ack) {
        EXPECT_EQ(i, ++acks);
        EXPECT_EQ(ack, 0x5A);
        return true;
      });
  EXPECT_EQ(r.end, brivox::StreamEnd::Done);
  EXPECT_EQ(r.moved, 128);
  EXPECT_EQ(emu->Written(), data);
  EXPECT_EQ(emu->EarlyBytes(), 0);
  EXPECT_TRUE(waited.empty());
}

// On a line at 9600 baud a 24x16's bytes take more than two seconds, a write's acknowledgements as
// long again: far more than one bound, which each byte has of its own.
TEST_F(BrivoxLinkTest, AStreamLongerThanOneBoundFlowsAtTheLinesPace) {
  constexpr int k24x16 = ItemOf("24x16");
  const int size = ChipSize(k24x16);
  for (bool write : {false, true}) {
    SCOPED_TRACE(write ? "write" : "read");
    BrivoxBehaviour b;
    b.PacedVirtually = true;
    Make(b);
    if (write) emu->SetMemory({});
    serial::Line line = Ready(write ? brivox::kDirectionWrite : brivox::kDirectionRead, k24x16);
    std::vector<uint8_t> data(static_cast<size_t>(size)), got;
    for (size_t a = 0; a < data.size(); ++a) data[a] = static_cast<uint8_t>(a * 29 + 3);
    size_t next = 0;
    const int64_t start = clock.NowNs();
    const brivox::StreamResult r =
        write ? brivox::WriteStream(
                    line, brivox::kByteWaitMs, Counting(size), [&] { return data.at(next++); },
                    [](int, uint8_t) { return true; })
              : brivox::ReadStream(line, brivox::kByteWaitMs, Counting(size), [&](int, uint8_t byte) {
                  got.push_back(byte);
                  return true;
                });
    EXPECT_EQ(r.end, brivox::StreamEnd::Done);
    EXPECT_EQ(r.moved, size);
    auto chip = emu->Memory();
    chip.resize(static_cast<size_t>(size));
    if (write) {
      EXPECT_EQ(chip, data);
    } else {
      EXPECT_EQ(got, chip);
    }
    const int64_t lineNs = int64_t{size} * (write ? 2 : 1) * BrivoxEmulator::kByteNs;
    ASSERT_GT(lineNs, int64_t{brivox::kByteWaitMs} * 1'000'000);
    EXPECT_EQ(clock.NowNs() - start, lineNs);
    EXPECT_TRUE(waited.empty()) << "every byte came within a slice";
    line.Close();
    emu.reset();
  }
}

// The device falls silent after 40 bytes, or, for a write, also stops taking them, with or without
// acknowledging the bytes it does not take: the stream ends at the address awaited when its bound
// is over, neither earlier nor a slice later, and the caller had its turn at every slice.
TEST_F(BrivoxLinkTest, AStalledStreamEndsAtItsBoundWithTheCallerCalledEverySlice) {
  struct Case {
    const char* what;
    bool write, hold, ackUnread;
  } kinds[] = {{"read", false, false, false},
               {"write", true, false, false},
               {"write held", true, true, false},
               {"write held, acknowledged", true, true, true}};
  for (const Case& k : kinds) {
    for (int bound : {0, 1, 19, 20, 21, 100, 1000}) {
      SCOPED_TRACE(std::string(k.what) + ", bound " + std::to_string(bound));
      BrivoxBehaviour b = StopAfter(40);
      b.HoldAtStop = k.hold;
      b.AckUnread = k.ackUnread;
      Make(b);
      serial::Line line = Ready(k.write ? brivox::kDirectionWrite : brivox::kDirectionRead);
      waited.clear();
      const int64_t start = clock.NowMs();
      const auto r =
          k.write ? brivox::WriteStream(
                        line, bound, Counting(128), [] { return uint8_t{0x33}; }, [](int, uint8_t) { return true; })
                  : brivox::ReadStream(line, bound, Counting(128), [](int, uint8_t) { return true; });
      EXPECT_EQ(r.end, brivox::StreamEnd::Stalled);
      EXPECT_EQ(r.moved, 40);
      EXPECT_EQ(clock.NowMs() - start, bound);
      const int slices = (bound + brivox::kSliceMs - 1) / brivox::kSliceMs;
      ASSERT_EQ(waited.size(), static_cast<size_t>(std::max(1, slices)));
      int64_t last = start;
      for (int64_t t : waited) {
        EXPECT_LE(t - last, brivox::kSliceMs);
        last = t;
      }
      EXPECT_EQ(waited.back(), start + bound);
      if (k.write) {
        EXPECT_EQ(emu->Written().size(), 40u);
      }
      line.Close();
      emu.reset();
    }
  }
}

TEST_F(BrivoxLinkTest, ALostLineEndsTheStreamAtOnce) {
  for (bool write : {false, true}) {
    SCOPED_TRACE(write ? "write" : "read");
    BrivoxBehaviour b = StopAfter(40);
    b.HangUpAtStop = true;
    Make(b);
    serial::Line line = Ready(write ? brivox::kDirectionWrite : brivox::kDirectionRead);
    const int64_t start = clock.NowMs();
    const auto r = write
                       ? brivox::WriteStream(
                             line, 1000, Counting(128), [] { return uint8_t{0x44}; }, [](int, uint8_t) { return true; })
                       : brivox::ReadStream(line, 1000, Counting(128), [](int, uint8_t) { return true; });
    EXPECT_EQ(r.end, brivox::StreamEnd::Lost);
    EXPECT_EQ(r.moved, 40);
    EXPECT_EQ(clock.NowMs(), start);
    EXPECT_TRUE(waited.empty());
    line.Close();
    emu.reset();
  }
}

// The caller stops the stream after a byte, or at the first slice of a stalled wait: for a read,
// of the wait for a byte; for a write, of the wait for the acknowledgement or, on a held line, for
// the line to take the next byte, which then is not counted.
TEST_F(BrivoxLinkTest, TheCallerStopsTheStreamAfterAByteOrBetweenSlices) {
  struct Case {
    const char* what;
    bool write, hold;
  } kinds[] = {{"read", false, false}, {"write", true, false}, {"write held", true, true}};
  for (const Case& k : kinds) {
    SCOPED_TRACE(k.what);
    const uint8_t direction = k.write ? brivox::kDirectionWrite : brivox::kDirectionRead;
    // After the fifth byte.
    Make();
    serial::Line line = Ready(direction);
    const auto fifth = [](int i, uint8_t) { return i < 5; };
    auto r = k.write ? brivox::WriteStream(
                           line, 1000, Counting(128), [] { return uint8_t{1}; }, fifth)
                     : brivox::ReadStream(line, 1000, Counting(128), fifth);
    EXPECT_EQ(r.end, brivox::StreamEnd::Stopped);
    EXPECT_EQ(r.moved, 5);
    line.Close();
    // At the first slice of a stalled wait.
    BrivoxBehaviour b = StopAfter(40);
    b.HoldAtStop = k.hold;
    Make(b);
    line = Ready(direction);
    keepWaiting = false;
    waited.clear();
    const int64_t start = clock.NowMs();
    const auto on = [](int, uint8_t) { return true; };
    r = k.write ? brivox::WriteStream(
                      line, 1000, Counting(128), [] { return uint8_t{1}; }, on)
                : brivox::ReadStream(line, 1000, Counting(128), on);
    EXPECT_EQ(r.end, brivox::StreamEnd::Stopped);
    EXPECT_EQ(r.moved, 40);
    EXPECT_EQ(waited.size(), 1u);
    EXPECT_EQ(clock.NowMs() - start, brivox::kSliceMs);
    if (k.write) {
      EXPECT_EQ(emu->Written().size(), 40u);
    }
    keepWaiting = true;
    line.Close();
    emu.reset();
  }
}
