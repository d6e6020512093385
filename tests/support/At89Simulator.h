// The AT89Cx051 programming adapter with a chip in it, behind the port I/O seam. It follows the
// control values and data lines as the adapter drives the chip's pins, keeps the chip's flash,
// signature and lock bits, and records every port access with the virtual time it happens at.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/ChipTable.h"
#include "port/PortIO.h"

class VirtualClock;

struct At89Chip {
  int FlashSize;
  uint8_t Device;
};
// The micros as the chip list has them.
constexpr At89Chip ChipOfItem(int item) {
  return {ChipAt(item).Size, ChipAt(item).DeviceCode};
}
inline constexpr At89Chip kAT89C1051 = ChipOfItem(ItemOf("AT89C1051")), kAT89C1051U = ChipOfItem(ItemOf("AT89C1051U")),
                          kAT89C2051 = ChipOfItem(ItemOf("AT89C2051")), kAT89C4051 = ChipOfItem(ItemOf("AT89C4051"));

class At89Simulator : public PortIO {
 public:
  struct Access {
    enum Kind { In, Out, Permit } kind;
    uint16_t port;
    uint8_t value;  // the byte read or written; for Permit, 1 on and 0 off
    int64_t atMs;   // virtual time
  };

  // Accesses are stamped with the clock's time (0 without a clock).
  explicit At89Simulator(const VirtualClock* clock = nullptr, At89Chip chip = kAT89C2051);

  // Puts a new chip into the adapter: erased flash, no lock bits.
  void Insert(At89Chip chip);
  // Takes the chip out: the data lines then read 0xFF.
  void Remove() { present_ = false; }

  bool GrantAccess = true;

  // The chip.
  std::vector<uint8_t> Flash;
  uint8_t Maker = 0x1E;
  uint8_t Device = kAT89C2051.Device;
  bool LockBit1 = false;  // no further programming
  bool LockBit2 = false;  // the flash can no longer be read
  // The first this many maker-byte reads see floating lines (0xFF), as from a loose contact.
  int MissedMakerReads = 0;

  // The adapter as the port last set it.
  uint8_t DataLines() const { return data_; }
  uint8_t ControlLines() const { return control_; }
  uint8_t Mode() const { return mode_; }
  int Address() const { return address_; }

  // What the chip did, in order: "erase", "write AAAA VV", "lock 1", "lock 2", "refused AAAA"
  // (a write that lock bit 1 stopped).
  std::vector<std::string> Events;
  // How many times the maker byte was read.
  int SignatureReads = 0;

  // After this many more In and Out accesses the next one raises a PortFault instead: an error
  // raised in the middle of a sequence. Once, or again after every such count.
  void FaultAfter(size_t accesses, bool repeat = false) {
    faultEvery_ = repeat ? static_cast<long>(accesses) : -1;
    faultIn_ = static_cast<long>(accesses);
  }
  void NoFault() { faultIn_ = faultEvery_ = -1; }
  struct PortFault : std::runtime_error {
    PortFault() : std::runtime_error("fallo simulado del puerto") {}
  };

  std::vector<Access> Log;
  // The port accesses from Log[from] on as "in 37A 21" and "out 378 FF", with "wait N" wherever
  // virtual time moved on by N ms between two of them.
  std::vector<std::string> Timeline(size_t from = 0) const;
  // How many In and Out accesses were made (Permit not counted).
  size_t IoCount() const;

  int Permit(uint16_t first, unsigned count, bool on) override;
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

 private:
  void SetControl(uint8_t value);
  void Pulse();
  uint8_t ChipOutput() const;
  int64_t Now() const;
  void MaybeFault();

  const VirtualClock* clock_;
  bool present_ = true;
  uint8_t data_ = 0xFF, control_ = 0x00, mode_ = 0x00;
  int address_ = 0;
  long faultIn_ = -1, faultEvery_ = -1;
};
