/*
 * Implements TPortIntf over an injected PortIO: the constructor asks for the three ports from
 * BaseAddress and stores the answer in AccessStatus, and every access checks that grant first.
 * Without the grant, reads give 0xFF and writes do nothing. On the data register (RegOffset 0),
 * the control register's direction bit is set before a read and cleared before a write.
 */
#include "port/portintf.h"

namespace {
constexpr uint8_t kInputDirection = 0x20;  // control bit 5: the data lines are inputs
constexpr uint16_t kControl = 2;
}  // namespace

TPortIntf::TPortIntf(PortIO& io) : io_(io) {
  BitIndex = 0;
  BaseAddress = 888;
  RegOffset = 0;
  AccessStatus = -1;
  if (io_.Permit(BaseAddress, 3, true) == 0) AccessStatus = 0;
}

TPortIntf::~TPortIntf() {
  io_.Permit(BaseAddress, 3, false);
}

uint8_t TPortIntf::ReadRegister() {
  // Nothing may touch a port without access; an unconnected port reads as all ones.
  if (!RegisterGranted()) return 0xFF;
  if (RegOffset == 0) {
    uint8_t control = io_.In(BaseAddress + kControl);
    io_.Out(BaseAddress + kControl, control | kInputDirection);
  }
  return io_.In(BaseAddress + RegOffset);
}

void TPortIntf::WriteRegister(uint8_t NewValue) {
  if (!RegisterGranted()) return;
  if (RegOffset == 0) {
    uint8_t control = io_.In(BaseAddress + kControl);
    io_.Out(BaseAddress + kControl, control & static_cast<uint8_t>(~kInputDirection));
  }
  io_.Out(BaseAddress + RegOffset, NewValue);
}

uint8_t TPortIntf::GetBit() {
  return (ReadRegister() >> BitIndex) & 1;
}

void TPortIntf::SetBit(uint8_t NewValue) {
  if (!RegisterGranted()) return;
  // A plain In, not ReadRegister, so fetching the current value leaves the direction bit as it is.
  // The write happens only when the bit differs, and XOR flips just that bit.
  uint8_t value = io_.In(BaseAddress + RegOffset);
  if (((value >> BitIndex) & 1) == NewValue) return;
  WriteRegister(static_cast<uint8_t>(value ^ (1u << BitIndex)));
}

uint8_t TPortIntf::ReadPort(uint16_t Address) {
  if (!Granted(Address)) return 0xFF;
  return io_.In(Address);
}

void TPortIntf::WritePort(uint16_t Address, uint8_t NewValue) {
  if (!Granted(Address)) return;
  io_.Out(Address, NewValue);
}

void TPortIntf::SetBase(uint16_t NewBase) {
  if (NewBase == BaseAddress) return;
  // The old range is released before the new one is requested. AccessStatus then reflects only the
  // new base, whether or not the old one was ever granted.
  io_.Permit(BaseAddress, 3, false);
  AccessStatus = io_.Permit(NewBase, 3, true) == 0 ? 0 : -1;
  BaseAddress = NewBase;
}
