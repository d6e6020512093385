/*
 * Implements the recording fake: Permit, In and Out each append one entry to Log, In and Out read
 * or write Registers only for ports 0x378 to 0x37A, and IoLog drops the Permit entries so tests
 * compare just register traffic.
 */
#include "support/RecordingPortIO.h"

#include <cstdio>

std::string ToString(const PortAccess& a) {
  char buf[48];
  const char* kind = a.kind == PortAccess::In ? "in" : a.kind == PortAccess::Out ? "out" : "permit";
  // An Out of 4 to 0x37A prints as "out 37A 04".
  std::snprintf(buf, sizeof buf, "%s %03X %02X", kind, a.port, a.value);
  return buf;
}

int RecordingPortIO::Permit(uint16_t first, unsigned count, bool on) {
  (void)count;
  Log.push_back({PortAccess::Permit, first, static_cast<uint8_t>(on)});
  return GrantAccess ? 0 : -1;
}

uint8_t RecordingPortIO::In(uint16_t port) {
  // Ports outside the three registers read as 0xFF.
  uint8_t v = (port >= 0x378 && port < 0x37B) ? Registers[port - 0x378] : 0xFF;
  Log.push_back({PortAccess::In, port, v});
  return v;
}

void RecordingPortIO::Out(uint16_t port, uint8_t value) {
  if (port >= 0x378 && port < 0x37B) Registers[port - 0x378] = value;
  Log.push_back({PortAccess::Out, port, value});
}

std::vector<PortAccess> RecordingPortIO::IoLog() const {
  std::vector<PortAccess> io;
  for (const PortAccess& a : Log)
    if (a.kind != PortAccess::Permit) io.push_back(a);
  return io;
}
