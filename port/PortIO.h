// Byte-wide access to x86 I/O ports and the permission for them: the one seam under TPortIntf.
#pragma once
#include <cstdint>

class PortIO {
 public:
  virtual ~PortIO() = default;
  // Grants (on) or releases (off) access to `count` consecutive ports from `first`: 0 or -1.
  virtual int Permit(uint16_t first, unsigned count, bool on) = 0;
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
};

// The machine's own ports: ioperm and the x86 port instructions.
PortIO& SystemPortIO();
