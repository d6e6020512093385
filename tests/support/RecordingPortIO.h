// A port I/O fake that keeps the three parallel-port registers as plain memory and records every
// access, so that tests can check the exact sequence a routine performs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "port/PortIO.h"

struct PortAccess {
  enum Kind { In, Out, Permit } kind;
  uint16_t port;
  uint8_t value;  // the byte read or written; for Permit, 1 on and 0 off
  bool operator==(const PortAccess&) const = default;
};

std::string ToString(const PortAccess& a);

class RecordingPortIO : public PortIO {
 public:
  bool GrantAccess = true;
  uint8_t Registers[3] = {0xFF, 0x00, 0x00};  // data, status, control at 0x378..0x37A
  std::vector<PortAccess> Log;

  int Permit(uint16_t first, unsigned count, bool on) override;
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  // The In and Out accesses only.
  std::vector<PortAccess> IoLog() const;
};

// Shorthands for expected logs.
inline PortAccess InAt(uint16_t port, uint8_t value) { return {PortAccess::In, port, value}; }
inline PortAccess OutAt(uint16_t port, uint8_t value) { return {PortAccess::Out, port, value}; }
