/*
 * Drives the AT89Cx051 adapter through the parallel port's data and control registers, using fixed
 * series of writes and millisecond waits and checking no reply from the chip beyond the bytes it
 * reads. There are two kinds of helper. The register helpers set the port's RegOffset (and
 * BitIndex) before each access, and that state stays set for the next caller. The raw helpers
 * write straight to BaseAddress offsets and leave that state alone. The signature, erase and
 * lock-bit sequences use the register helpers, while the code read and programming use the raw
 * ones, one call per byte.
 */
#include "device/At89Sequences.h"

#include "device/Clock.h"
#include "port/portintf.h"

namespace at89 {

namespace {

constexpr uint16_t kDataRegister = 0;
constexpr uint16_t kControlRegister = 2;

// Control bits.
constexpr int kLatchBit = 1;  // with the control register at 0x02, the latch takes the mode
constexpr int kXtal1Bit = 2;
constexpr int kPulseBit = 3;

// Programming modes, as the latch takes them from data bits 0 to 3.
constexpr uint8_t kModeSignature = 0x00;
constexpr uint8_t kModeReadCode = 0x0C;
constexpr uint8_t kModeWriteCode = 0x0E;
constexpr uint8_t kModeErase = 0x01;
constexpr uint8_t kModeLockBit1 = 0x0F;
constexpr uint8_t kModeLockBit2 = 0x03;

// Control values.
constexpr uint8_t kRest = 0x00;
constexpr uint8_t kLatch = 0x02;
constexpr uint8_t kReset = 0x01;
constexpr uint8_t kProgramVoltage = 0x03;
constexpr uint8_t kProgramPulse = 0x0B;
constexpr uint8_t kProgramXtal1 = 0x07;
constexpr uint8_t kResetInput = 0x21;
constexpr uint8_t kResetInputXtal1 = 0x25;

void Data(TPortIntf& port, uint8_t value) {
  port.RegOffset = kDataRegister;
  port.WriteRegister(value);
}

void Control(TPortIntf& port, uint8_t value) {
  port.RegOffset = kControlRegister;
  port.WriteRegister(value);
}

// BitIndex and RegOffset both stay changed after this call, so any later access through the port's
// register calls must set its own.
void ControlBit(TPortIntf& port, int bit, uint8_t value) {
  port.RegOffset = kControlRegister;
  port.BitIndex = bit;
  port.SetBit(value);
}

uint8_t ReadData(TPortIntf& port) {
  port.RegOffset = kDataRegister;
  return port.ReadRegister();
}

void RawData(TPortIntf& port, uint8_t value) {
  port.WritePort(port.BaseAddress, value);
}
void RawControl(TPortIntf& port, uint8_t value) {
  port.WritePort(port.BaseAddress + kControlRegister, value);
}
uint8_t RawReadData(TPortIntf& port) {
  return port.ReadPort(port.BaseAddress);
}

}  // namespace

void Idle(TPortIntf& port) {
  Data(port, 0xFF);
  MilliSleep(5);
  Control(port, kRest);
}

void ClockPulse(TPortIntf& port) {
  ControlBit(port, kXtal1Bit, 0);
  MilliSleep(1);
  ControlBit(port, kXtal1Bit, 1);
  MilliSleep(1);
  ControlBit(port, kXtal1Bit, 0);
}

// The maker byte is read right after reset, then one XTAL1 pulse moves the counter on to the
// device byte: maker 0x1E with device 0x41 gives 0x1E41.
int32_t ReadSignature(TPortIntf& port) {
  AtRest rest(port);
  Idle(port);
  Data(port, kModeSignature);
  Control(port, kRest);
  MilliSleep(5);
  Control(port, kLatch);
  MilliSleep(5);
  Control(port, kRest);
  MilliSleep(5);
  Control(port, kReset);
  MilliSleep(5);
  const uint8_t maker = ReadData(port);
  MilliSleep(5);
  ClockPulse(port);
  const uint8_t device = ReadData(port);
  return maker * 256 + device;
}

void LockBit(TPortIntf& port, uint8_t mode) {
  Idle(port);
  uint8_t code;
  switch (mode) {
    case 0:
      code = kModeErase;
      break;
    case 1:
      code = kModeLockBit1;
      break;
    case 2:
      code = kModeLockBit2;
      break;
    // This returns before any guard exists, so only the Idle above has run and the adapter is left
    // at rest.
    default:
      return;
  }
  // The guard is placed after the mode check so that an unknown mode does not idle twice; from
  // here on, any ending, an exception included, idles the adapter.
  AtRest rest(port);
  Data(port, code);
  Control(port, kRest);
  ControlBit(port, kLatchBit, 1);
  Control(port, kRest);
  Data(port, 0xFF);
  Control(port, kReset);
  ControlBit(port, kLatchBit, 1);  // with RST high: the programming voltage
  ControlBit(port, kPulseBit, 0);
  MilliSleep(5);
  ControlBit(port, kPulseBit, 1);
  MilliSleep(150);
  ControlBit(port, kPulseBit, 0);
}

void BeginRead(TPortIntf& port) {
  RawData(port, kModeReadCode);
  RawControl(port, kLatch);
  MilliSleep(5);
  RawControl(port, kRest);
  RawControl(port, kResetInput);
}

// The byte is taken before XTAL1 is pulsed, so successive calls read 000H, 001H and so on in turn.
uint8_t ReadNextByte(TPortIntf& port) {
  const uint8_t value = RawReadData(port);
  RawControl(port, kResetInputXtal1);
  RawControl(port, kResetInput);
  return value;
}

void BeginProgram(TPortIntf& port) {
  RawControl(port, kRest);
  RawData(port, 0xFF);
  RawData(port, kModeWriteCode);
  RawControl(port, kLatch);
  MilliSleep(5);
  RawControl(port, kRest);
  RawControl(port, kReset);
}

void ProgramByte(TPortIntf& port, uint8_t value) {
  RawData(port, value);
  // An erased byte is already 0xFF: a pulse could only waste time.
  if (value != 0xFF) {
    RawControl(port, kProgramVoltage);
    RawControl(port, kProgramPulse);
    MilliSleep(12);
    RawControl(port, kProgramVoltage);
  }
  // Every byte, 0xFF included, gets this XTAL1 step, which keeps the chip's address in line with
  // the buffer position.
  MilliSleep(2);
  RawControl(port, kProgramXtal1);
  MilliSleep(2);
  RawControl(port, kProgramVoltage);
}

// ProgramFlash's guard runs this in place of Idle.
void EndProgram(TPortIntf& port) {
  RawControl(port, kLatch);
  RawData(port, 0xFF);
  RawControl(port, kRest);
}

}  // namespace at89
