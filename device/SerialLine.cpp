#include "device/SerialLine.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "device/Clock.h"

namespace serial {

Line Line::Open(const std::string& path) {
  Line line;
  line.fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (line.fd_ < 0) return line;
  termios t;
  if (::tcgetattr(line.fd_, &t) == 0)
    line.saved_ = t;
  else
    line.queryError_ = errno;
  return line;
}

void Line::Close() {
  if (fd_ < 0) return;
  if (saved_) {
    while (::tcsetattr(fd_, TCSANOW, &*saved_) != 0 && errno == EINTR) {
    }
    saved_.reset();
  }
  ::close(std::exchange(fd_, -1));
}

int Line::ApplyLinkSettings() {
  if (!saved_) return queryError_;
  termios t = *saved_;
  t.c_iflag = 0;
  t.c_oflag = 0;
  t.c_lflag = 0;
  // Assigning the control flags clears parity, two stop bits, CRTSCTS and HUPCL.
  t.c_cflag = CS8 | CREAD | CLOCAL;
  if (::cfsetispeed(&t, B9600) != 0 || ::cfsetospeed(&t, B9600) != 0) return errno;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (::tcflush(fd_, TCIOFLUSH) != 0) return errno;
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) return errno;
  return 0;
}

long WriteBytes(int fd, const uint8_t* data, size_t count, int limitMs) {
  Clock& clock = CurrentClock();
  const int64_t deadline = clock.NowNs() + static_cast<int64_t>(limitMs > 0 ? limitMs : 0) * 1'000'000;
  for (;;) {
    const ssize_t n = ::write(fd, data, count);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    const int left = CeilMs(deadline - clock.NowNs());
    const int r = left == 0 ? 0 : clock.WaitWritable(fd, left);
    if (r == 0) errno = ETIMEDOUT;
    if (r <= 0) return -1;
  }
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
    bool poll = slow_;
    for (;;) {
      if (poll) {
        const int r = CurrentClock().WaitReadable(fd_, limitMs);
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
