// The AT89Cx051 adapter's port sequences: fixed series of register accesses and waits, with no
// handshake from the chip. The commands of the main window are built from these.
#pragma once
#include <cstdint>

class TPortIntf;

namespace at89 {

constexpr uint8_t kMaker = 0x1E;  // the maker byte every supported chip answers with

// The adapter at rest: data 0xFF, control 0x00.
void Idle(TPortIntf& port);
// One XTAL1 pulse: the chip's address counter moves on by one.
void ClockPulse(TPortIntf& port);
// The two signature bytes: maker byte * 256 + device byte.
int32_t ReadSignature(TPortIntf& port);
// Mode 0 chip erase, 1 lock bit 1, 2 lock bit 2; any other mode leaves the adapter at rest and
// does nothing else.
void LockBit(TPortIntf& port, uint8_t mode);

// The code read: BeginRead puts the chip on address 000H, ReadNextByte takes the byte there and
// moves on.
void BeginRead(TPortIntf& port);
uint8_t ReadNextByte(TPortIntf& port);

// The code programming: BeginProgram puts the chip on address 000H in the write mode,
// ProgramByte writes one byte (0xFF is only stepped past) and moves on, EndProgram leaves the
// adapter at rest.
void BeginProgram(TPortIntf& port);
void ProgramByte(TPortIntf& port, uint8_t value);
void EndProgram(TPortIntf& port);

// Leaves the adapter at rest however a sequence ends, a raised error included: the sequence's
// closing steps (the idle sequence unless another is given) run when the guard goes.
class AtRest {
 public:
  explicit AtRest(TPortIntf& port, void (*closing)(TPortIntf&) = Idle) : port_(port), closing_(closing) {}
  ~AtRest() { closing_(port_); }
  AtRest(const AtRest&) = delete;
  AtRest& operator=(const AtRest&) = delete;

 private:
  TPortIntf& port_;
  void (*closing_)(TPortIntf&);
};

}  // namespace at89
