#include "device/SerialLine.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace serial {

namespace {

int waitLimitMs = kStreamWaitMs;

long long NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

int StreamWaitLimitMs() {
  return waitLimitMs;
}
void SetStreamWaitLimitMs(int ms) {
  waitLimitMs = ms > 0 ? ms : kStreamWaitMs;
}

Line OpenLine(const std::string& path) {
  Line line(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!line.IsOpen()) return line;
  int flags = ::fcntl(line.Fd(), F_GETFL);
  if (flags < 0 || ::fcntl(line.Fd(), F_SETFL, flags & ~O_NONBLOCK) < 0) return Line();
  return line;
}

void Line::Close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

bool IsTerminal(int fd) {
  // isatty asks the terminal for its settings; a terminal that fails to answer (hung up, a
  // driver's error) is still a terminal.
  return ::isatty(fd) == 1 || errno != ENOTTY;
}

int ApplyLineSettings(int fd) {
  termios t;
  if (::tcgetattr(fd, &t) != 0) return errno;
  t.c_iflag = 0;
  t.c_oflag = 0;
  t.c_lflag = 0;
  // Assigning the control flags clears parity, two stop bits, CRTSCTS and HUPCL.
  t.c_cflag = CS8 | CREAD | CLOCAL;
  if (::cfsetispeed(&t, B9600) != 0 || ::cfsetospeed(&t, B9600) != 0) return errno;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (::tcflush(fd, TCIOFLUSH) != 0) return errno;
  if (::tcsetattr(fd, TCSANOW, &t) != 0) return errno;
  return 0;
}

long WriteBytes(int fd, const uint8_t* data, size_t count) {
  ssize_t n;
  do n = ::write(fd, data, count);
  while (n < 0 && errno == EINTR);
  return n;
}

long ReadBytes(int fd, uint8_t* data, size_t count) {
  ssize_t n;
  do n = ::read(fd, data, count);
  while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  return n;
}

WaitResult Receiver::WaitByte(uint8_t& byte, int limitMs) {
  if (next_ == end_) {
    const long long deadline = NowMs() + limitMs;
    bool poll = slow_;
    for (;;) {
      if (poll) {
        long long left = deadline - NowMs();
        pollfd p{fd_, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left > 0 ? left : 0));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return WaitResult::Failed;
        if (r == 0) return WaitResult::Timeout;
      }
      long n = ReadBytes(fd_, block_, sizeof block_);
      if (n < 0) return WaitResult::Failed;
      if (n > 0) {
        next_ = 0;
        end_ = static_cast<int>(n);
        break;
      }
      // Readable, yet nothing to read: with VMIN 0 that is the end of the line (a hang-up, the
      // device unplugged), like a read error.
      if (poll) return WaitResult::Failed;
      poll = slow_ = true;
    }
    // Bytes came in a block: the stream is fast, read before polling next time.
    if (end_ > 1) slow_ = false;
  }
  byte = block_[next_++];
  return WaitResult::Byte;
}

}  // namespace serial
