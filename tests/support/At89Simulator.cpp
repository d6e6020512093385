/*
 * Simulates the AT89 programming adapter behind the port I/O interface. Each Out either stores the
 * data latch or passes the control byte to SetControl. SetControl turns rising control edges into
 * chip actions: reset clears the address, XTAL1 steps it, and a pulse runs Pulse in the latched
 * mode. Each In returns the latch, the control byte, or what ChipOutput drives. Accesses are
 * logged with virtual time for Timeline and IoCount, and MaybeFault may throw before any In or
 * Out.
 */
#include "support/At89Simulator.h"

#include <cstdio>

#include "support/VirtualClock.h"

namespace {
constexpr uint16_t kBase = 0x378, kDataPort = kBase, kControlPort = kBase + 2;
constexpr uint8_t kRst = 0x01, kLatchControl = 0x02, kProgramVoltage = 0x03, kXtal1 = 0x04, kPulse = 0x08,
                  kInput = 0x20;
constexpr uint8_t kModeSignature = 0x00, kModeReadCode = 0x0C, kModeWriteCode = 0x0E, kModeErase = 0x01,
                  kModeLockBit1 = 0x0F, kModeLockBit2 = 0x03;

// snprintf truncates anything longer than the 32-byte buffer, so a format with a long literal is
// cut short.
std::string Hex(const char* format, unsigned a, unsigned b = 0) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}
}  // namespace

At89Simulator::At89Simulator(const VirtualClock* clock, At89Chip chip) : clock_(clock) {
  Insert(chip);
}

void At89Simulator::Insert(At89Chip chip) {
  Flash.assign(static_cast<size_t>(chip.FlashSize), 0xFF);
  Device = chip.Device;
  LockBit1 = LockBit2 = false;
  present_ = true;
  address_ = 0;
}

int64_t At89Simulator::Now() const {
  return clock_ ? clock_->NowMs() : 0;
}

// The count is ignored; the entry records the first port and on or off as 1 or 0.
int At89Simulator::Permit(uint16_t first, unsigned, bool on) {
  Log.push_back({Access::Permit, first, static_cast<uint8_t>(on), Now()});
  return GrantAccess ? 0 : -1;
}

void At89Simulator::MaybeFault() {
  // A negative faultIn_ disables faults; otherwise it counts down once per access. Example:
  // FaultAfter(2) lets two accesses pass and throws on the third, which is never logged; faultIn_
  // then reloads from faultEvery_, which is -1 for a one-shot fault.
  if (faultIn_ < 0 || faultIn_-- > 0) return;
  faultIn_ = faultEvery_;
  throw PortFault();
}

uint8_t At89Simulator::In(uint16_t port) {
  MaybeFault();
  uint8_t value = 0xFF;
  if (port == kDataPort) {
    // With the lines as outputs the port reads back its own latch; as inputs, what the chip drives.
    value = (control_ & kInput) ? ChipOutput() : data_;
    // Only a read of address 0 in signature mode, with the lines as inputs and RST high, counts as
    // a maker-byte read.
    if ((control_ & kInput) && mode_ == kModeSignature && (control_ & kRst) && address_ == 0) {
      ++SignatureReads;
      if (MissedMakerReads > 0) {
        --MissedMakerReads;
        value = 0xFF;
      }
    }
  } else if (port == kControlPort) {
    value = control_;
  } else if (port == kBase + 1) {
    value = 0x00;
  }
  Log.push_back({Access::In, port, value, Now()});
  return value;
}

void At89Simulator::Out(uint16_t port, uint8_t value) {
  MaybeFault();
  Log.push_back({Access::Out, port, value, Now()});
  if (port == kDataPort) {
    data_ = value;
    if (control_ == kLatchControl) mode_ = data_ & 0x0F;  // the latch is open while control is 0x02
  } else if (port == kControlPort) {
    SetControl(value);
  }
}

void At89Simulator::SetControl(uint8_t value) {
  // The bits going from 0 to 1: control 0x01 then 0x05 gives rising 0x04, which steps the address.
  const uint8_t rising = static_cast<uint8_t>(value & ~control_);
  control_ = value;
  if (control_ == kLatchControl) mode_ = data_ & 0x0F;
  if (rising & kRst) address_ = 0;
  // The address wraps, so on a flash of N bytes address N-1 steps to 0.
  if ((rising & kXtal1) && (control_ & kRst) && !Flash.empty())
    address_ = (address_ + 1) % static_cast<int>(Flash.size());
  // Both bits of kProgramVoltage must be set, not just one.
  if ((rising & kPulse) && (control_ & kProgramVoltage) == kProgramVoltage) Pulse();
}

void At89Simulator::Pulse() {
  if (!present_) return;
  switch (mode_) {
    case kModeWriteCode: {
      if (LockBit1) {
        Events.push_back(Hex("refused %04X", static_cast<unsigned>(address_)));
        break;
      }
      // Lines switched to input are not driven by the port: they float high.
      const uint8_t lines = (control_ & kInput) ? 0xFF : data_;
      // An AND lets programming only clear bits: 0xF0 written over 0x3C leaves 0x30, and only
      // erase sets them back.
      Flash[static_cast<size_t>(address_)] &= lines;
      Events.push_back(Hex("write %04X %02X", static_cast<unsigned>(address_), lines));
      break;
    }
    case kModeErase:
      Flash.assign(Flash.size(), 0xFF);
      LockBit1 = LockBit2 = false;
      Events.push_back("erase");
      break;
    case kModeLockBit1:
      LockBit1 = true;
      Events.push_back("lock 1");
      break;
    case kModeLockBit2:
      LockBit2 = true;
      Events.push_back("lock 2");
      break;
    default:
      break;
  }
}

uint8_t At89Simulator::ChipOutput() const {
  // The chip drives the lines only out of reset's reading modes; otherwise the pull-ups win.
  if (!present_ || !(control_ & kRst) || (control_ & kProgramVoltage) == kProgramVoltage) return 0xFF;
  if (mode_ == kModeSignature) return address_ == 0 ? Maker : address_ == 1 ? Device : 0xFF;
  if (mode_ == kModeReadCode) return LockBit2 ? 0xFF : Flash[static_cast<size_t>(address_)];
  return 0xFF;
}

std::vector<std::string> At89Simulator::Timeline(size_t from) const {
  std::vector<std::string> lines;
  const Access* last = nullptr;
  for (size_t i = from; i < Log.size(); ++i) {
    const Access& a = Log[i];
    if (a.kind == Access::Permit) continue;
    // Permit entries are skipped, so they never split a wait between two port accesses.
    if (last && a.atMs != last->atMs) lines.push_back("wait " + std::to_string(a.atMs - last->atMs));
    lines.push_back(Hex(a.kind == Access::In ? "in %03X %02X" : "out %03X %02X", a.port, a.value));
    last = &a;
  }
  return lines;
}

size_t At89Simulator::IoCount() const {
  size_t n = 0;
  for (const Access& a : Log) n += a.kind != Access::Permit;
  return n;
}
