// Line settings that no transfer would leave, and the comparison of two settings, for the tests
// that look at what a transfer leaves of a line's settings.
#pragma once
#include <gtest/gtest.h>
#include <termios.h>

#include <cstring>

// Settings no transfer would leave: an odd speed, two stop bits, odd parity, flow control, echo,
// canonical input, translations and a waiting read. A pseudo-terminal keeps all of them but the
// character size and parity enable, which it forces to 8 bits without parity.
inline termios Distinctive(termios t) {
  t.c_iflag = ICRNL | IXON | IXOFF | INPCK | ISTRIP;
  t.c_oflag = OPOST | ONLCR | OCRNL;
  t.c_cflag = CS7 | PARENB | PARODD | CSTOPB | CREAD | HUPCL | CRTSCTS;
  t.c_lflag = ECHO | ECHOE | ECHOK | ICANON | ISIG | IEXTEN;
  t.c_cc[VMIN] = 3;
  t.c_cc[VTIME] = 7;
  t.c_cc[VINTR] = 0x05;
  cfsetispeed(&t, B1800);
  cfsetospeed(&t, B1800);
  return t;
}

inline void ExpectSameSettings(const termios& a, const termios& b) {
  EXPECT_EQ(a.c_iflag, b.c_iflag);
  EXPECT_EQ(a.c_oflag, b.c_oflag);
  EXPECT_EQ(a.c_cflag, b.c_cflag);
  EXPECT_EQ(a.c_lflag, b.c_lflag);
  EXPECT_EQ(std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc), 0) << "control characters, VMIN, VTIME";
  EXPECT_EQ(cfgetispeed(&a), cfgetispeed(&b));
  EXPECT_EQ(cfgetospeed(&a), cfgetospeed(&b));
}
