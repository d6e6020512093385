// The serial line to the programmer: a POSIX terminal device opened for the link, set to the
// link's settings, read and written one byte at a time, and given back its own settings when it
// is closed. Every read and write waits through poll with what is left of its bound, whatever the
// device makes of VMIN and VTIME (a pseudo-terminal's master and some USB adapters ignore them).
#pragma once
#include <termios.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace serial {

// How long the program waits for the line to take the command (the data bytes of a stream have the
// link's byte bound).
inline constexpr int kWriteWaitMs = 1000;

// The open device: the one owner of its handle, which it closes when it goes.
class Line {
 public:
  Line() = default;
  ~Line() { Close(); }
  Line(Line&& other) noexcept { *this = std::move(other); }
  Line& operator=(Line&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
      saved_ = std::exchange(other.saved_, std::nullopt);
      queryError_ = std::exchange(other.queryError_, 0);
    }
    return *this;
  }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  // Opens the device for reading and writing, not as the controlling terminal, not inherited by
  // programs this one starts, and without waiting (a port waiting for its modem lines or a FIFO
  // would hang the program); the handle stays non-blocking. The settings the device had are kept
  // to be put back. Not open when the device cannot be opened.
  static Line Open(const std::string& path);

  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }

  // False only for a handle that is no terminal at all (an ordinary file, /dev/null); a terminal
  // that failed to give its settings (hung up, a driver's error) is still one.
  bool IsTerminal() const { return saved_ || queryError_ != ENOTTY; }

  // 9600 baud both ways, 8 data bits, no parity, 1 stop bit, receiver on, modem lines ignored, no
  // hardware flow control, no hang-up on close, no input/output/local processing, reads that return
  // at once (VMIN 0, VTIME 0); both queues discarded, then applied at once. 0, or the error (errno)
  // of the step the terminal refused.
  int ApplyLinkSettings();

  // Puts the settings the device had back at once, without waiting for the output to drain (a
  // device that has gone would hold a drain for ever), then closes the handle. A restore that fails
  // is not told: a device that has gone takes no settings, and for one that refuses its own there
  // is nothing more to try.
  void Close();

 private:
  int fd_ = -1;
  std::optional<termios> saved_;
  int queryError_ = 0;  // why the settings could not be read at the open
};

// Writes the bytes in one write, waiting at most `limitMs` for the line to take them: the count
// written (a short write included), or -1 on an error or when the line took nothing in time
// (errno ETIMEDOUT).
long WriteBytes(int fd, const uint8_t* data, size_t count, int limitMs = kWriteWaitMs);
// Reads what is waiting, at most `count` bytes, never waiting: the count read, 0 when nothing
// waits, -1 on error.
long ReadBytes(int fd, uint8_t* data, size_t count);

enum class WaitResult { Byte, Timeout, Failed };

// Hands out what comes in on the line one byte at a time. It reads in blocks, so that a fast stream
// costs one read for many bytes, and waits on the handle (poll) when nothing has come, so that a
// slow one costs next to no processor time.
class Receiver {
 public:
  explicit Receiver(int fd) : fd_(fd) {}
  // A byte that came in the last block, without waiting.
  bool Take(uint8_t& byte) {
    if (next_ == end_) return false;
    byte = block_[next_++];
    return true;
  }
  // Waits at most `limitMs` for the next byte. Failed: a read error or a hang-up.
  WaitResult WaitByte(uint8_t& byte, int limitMs);

 private:
  int fd_;
  uint8_t block_[256];
  int next_ = 0, end_ = 0;
  // The last wait found nothing waiting: the next one polls before it reads.
  bool slow_ = false;
};

}  // namespace serial
