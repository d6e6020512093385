// The Brivox programmer's wire protocol over the serial line: the 3-byte command and its one-byte
// answer, then the chip's bytes streamed in (read) or sent out one at a time, each acknowledged
// (write). It knows no window: it says how things went, and calls back after each byte and between
// the slices of a wait, so that its caller can show progress and handle the window's events.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "device/SerialLine.h"

namespace brivox {

inline constexpr uint8_t kCommandCode = 0xD3;
inline constexpr uint8_t kDirectionRead = 0;
inline constexpr uint8_t kDirectionWrite = 1;
// Byte 2 of the command once the device has answered that it is ready.
inline constexpr uint8_t kReady = 5;
// The answer is looked for this many times, each after a wait of 1 ms.
inline constexpr int kAnswerPolls = 36;
// How long a stream waits for one byte, or for the line to take a data byte and the device to
// acknowledge it.
inline constexpr int kByteWaitMs = 1000;
// The longest a wait goes without calling back.
inline constexpr int kSliceMs = 20;

enum class Handshake {
  Ready,            // the device answered non-zero: byte 2 of the command is kReady
  CannotOpen,       // the line is not open
  NotSerial,        // no terminal at all: nothing was written
  SettingsRefused,  // the terminal refused the link's settings: nothing was written
  SendFailed,       // the command's write failed or the line did not take it in time
  NoAnswer,         // no byte in the polls
  NoEeprom,         // the answer was 0
};

struct Started {
  serial::Line line;  // open unless CannotOpen
  Handshake result = Handshake::CannotOpen;
  int error = 0;  // SettingsRefused: the terminal's error (errno)
};

// Opens the device at `path`, applies the link's settings, writes the three bytes of `Cmd` in one
// write (waiting at most `writeLimitMs` for the line to take them), then polls for the answer:
// each poll waits 1 ms and reads at most one byte into Cmd[0]. A non-zero answer sets Cmd[2] to
// kReady.
Started OpenAndHandshake(const std::string& path, uint8_t (&Cmd)[3], int writeLimitMs = serial::kWriteWaitMs);

enum class StreamEnd {
  Done,     // `size()` bytes moved
  Stalled,  // the device sent nothing within the bound, or the line took nothing
  Lost,     // the line went (hung up, a read error)
  Stopped,  // a callback asked to stop
};

struct StreamResult {
  StreamEnd end;
  int moved;  // the bytes moved: the address of the one awaited when the stream stalled or was lost
};

// What the caller does meanwhile. `Size` is asked at every step (the end test), `Waiting` between
// the slices of a wait; false from `Waiting` or from the callback after a byte stops the stream.
struct Hooks {
  std::function<int()> Size;
  std::function<bool()> Waiting;
};

// The read stream, after a ready answer: until `Size()` bytes have come, awaits one byte at most
// `byteWaitMs`, then calls `received` with the count so far and the byte.
StreamResult ReadStream(serial::Line& line, int byteWaitMs, const Hooks& hooks,
                        const std::function<bool(int i, uint8_t byte)>& received);

// The write stream, after a ready answer: until `Size()` bytes have gone, takes the next byte from
// `next`, writes it once the line takes it (what else the write returns is not looked at), awaits
// one acknowledgement, whose value means nothing, and calls `acknowledged` with the count so far
// and the value. The line's taking the byte and the acknowledgement share one bound, `byteWaitMs`:
// a byte the line has not taken by its end stalls the stream at its address, as a missing
// acknowledgement does.
StreamResult WriteStream(serial::Line& line, int byteWaitMs, const Hooks& hooks, const std::function<uint8_t()>& next,
                         const std::function<bool(int i, uint8_t ack)>& acknowledged);

}  // namespace brivox
