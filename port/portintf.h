// The parallel port at I/O base 0x378: byte and bit access to its data and control registers.
#pragma once
#include <cstdint>

#include "port/PortIO.h"

class TPortIntf {
 public:
  // Create: asks for access to the three registers at once; the answer goes to AccessStatus.
  explicit TPortIntf(PortIO& io);
  // Destroy: gives the access back (also when it was never granted).
  virtual ~TPortIntf();
  TPortIntf(const TPortIntf&) = delete;
  TPortIntf& operator=(const TPortIntf&) = delete;

  uint16_t BaseAddress = 888;
  uint16_t RegOffset = 0;  // 0 data, 1 status, 2 control
  int32_t BitIndex = 0;
  int32_t AccessStatus = -1;  // 0 granted, -1 not

  // Register access at RegOffset; only with access, and only at the three registers.
  uint8_t ReadRegister();
  void WriteRegister(uint8_t NewValue);
  uint8_t GetBit();
  void SetBit(uint8_t NewValue);
  // Absolute port access; only at the three granted ports, and only with access.
  uint8_t ReadPort(uint16_t Address);
  void WritePort(uint16_t Address, uint8_t NewValue);
  void SetBase(uint16_t NewBase);

 private:
  bool RegisterGranted() const { return AccessStatus == 0 && RegOffset < 3; }
  bool Granted(uint16_t address) const {
    return AccessStatus == 0 && address >= BaseAddress && address < BaseAddress + 3;
  }
  PortIO& io_;
};
