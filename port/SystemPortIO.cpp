/*
 * Gives the process one PortIO bound to the machine: on x86 it passes permission to ioperm and
 * bytes to inb/outb; on other targets every permission fails with ENOSYS, every read returns 0xFF
 * and writes are dropped.
 */
#include <cerrno>

#include "port/PortIO.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#endif

namespace {

class LinuxPortIO final : public PortIO {
 public:
  int Permit(uint16_t first, unsigned count, bool on) override {
#if defined(__x86_64__) || defined(__i386__)
    // ioperm's result is folded into the 0 or -1 contract, and on failure errno stays as ioperm
    // set it.
    return ::ioperm(first, count, on ? 1 : 0) == 0 ? 0 : -1;
#else
    (void)first, (void)count, (void)on;
    errno = ENOSYS;
    return -1;
#endif
  }
  uint8_t In(uint16_t port) override {
#if defined(__x86_64__) || defined(__i386__)
    return ::inb(port);
#else
    (void)port;
    return 0xFF;
#endif
  }
  void Out(uint16_t port, uint8_t value) override {
#if defined(__x86_64__) || defined(__i386__)
    ::outb(value, port);
#else
    (void)port, (void)value;
#endif
  }
};

}  // namespace

PortIO& SystemPortIO() {
  // A function-local static, so it is built on the first call and every caller shares the same
  // object.
  static LinuxPortIO io;
  return io;
}
