// The serial line to the programmer: a POSIX terminal device opened for the link, set to the
// link's settings, and read and written one byte at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace serial {

// How long a transfer waits for one stream byte or one acknowledgement before it gives up.
inline constexpr int kStreamWaitMs = 1000;
// The bound in use: kStreamWaitMs unless a test shortened it (0 or less puts it back).
int StreamWaitLimitMs();
void SetStreamWaitLimitMs(int ms);

// The open device: the one owner of its handle, which it closes when it goes.
class Line {
 public:
  Line() = default;
  explicit Line(int fd) : fd_(fd) {}
  ~Line() { Close(); }
  Line(Line&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Line& operator=(Line&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  void Close();

 private:
  int fd_ = -1;
};

// Opens the device for reading and writing, not as the controlling terminal, and not inherited by
// programs this one starts. The open itself does not wait (a port waiting for its modem lines or
// a FIFO would hang the program); the handle is then put back into blocking mode. Not open when
// the device cannot be opened.
Line OpenLine(const std::string& path);

// False only for a handle that is no terminal at all (an ordinary file, /dev/null).
bool IsTerminal(int fd);

// 9600 baud both ways, 8 data bits, no parity, 1 stop bit, receiver on, modem lines ignored, no
// hardware flow control, no hang-up on close, no input/output/local processing, reads that return
// at once (VMIN 0, VTIME 0); both queues discarded, then applied at once. 0, or the error (errno)
// of the step the terminal refused.
int ApplyLineSettings(int fd);

// The write's result: the count written or -1.
long WriteBytes(int fd, const uint8_t* data, size_t count);
// Reads what is waiting, at most `count` bytes: the count read, 0 when nothing waits, -1 on error.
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
