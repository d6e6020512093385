// The parallel port object's register and bit access.
#include <gtest/gtest.h>

#include "port/portintf.h"
#include "support/RecordingPortIO.h"

namespace {
// kData is the base 0x378, which is 888 in the BaseAddress checks. kControl is base + 2. RegOffset
// selects between them, and io.Registers is indexed by that same offset.
constexpr uint16_t kData = 0x378, kControl = 0x37A;
}

// A Permit entry with 1 asks for the ports and one with 0 gives them back. Construction asks once
// at 888, and destruction releases once.
TEST(ParallelPort, CreateAsksForTheThreeRegistersAndDestroyGivesThemBack) {
  RecordingPortIO io;
  {
    TPortIntf port(io);
    EXPECT_EQ(port.BaseAddress, 888);
    EXPECT_EQ(port.RegOffset, 0);
    EXPECT_EQ(port.BitIndex, 0);
    EXPECT_EQ(port.AccessStatus, 0);
  }
  std::vector<PortAccess> expected = {{PortAccess::Permit, 888, 1}, {PortAccess::Permit, 888, 0}};
  EXPECT_EQ(io.Log, expected);
}

// Before the data write, the control register is read and bit 5 is cleared. Here 0x21 & ~0x20 =
// 0x01, and only then is the data register written.
TEST(ParallelPort, WriteDataSwitchesTheLinesToOutputFirst) {
  RecordingPortIO io;
  TPortIntf port(io);
  io.Registers[2] = 0x21;
  io.Log.clear();
  port.RegOffset = 0;
  port.WriteRegister(0x55);
  std::vector<PortAccess> expected = {InAt(kControl, 0x21), OutAt(kControl, 0x01), OutAt(kData, 0x55)};
  EXPECT_EQ(io.Log, expected);
}

// A data read first sets bit 5 of control, turning 0x00 into 0x20, and then reads the data
// register.
TEST(ParallelPort, ReadDataSwitchesTheLinesToInputFirst) {
  RecordingPortIO io;
  TPortIntf port(io);
  io.Registers[0] = 0xA5;
  io.Log.clear();
  port.RegOffset = 0;
  EXPECT_EQ(port.ReadRegister(), 0xA5);
  std::vector<PortAccess> expected = {InAt(kControl, 0x00), OutAt(kControl, 0x20), InAt(kData, 0xA5)};
  EXPECT_EQ(io.Log, expected);
  // The control register is read once and not written.
  io.Log.clear();
  port.RegOffset = 2;
  // Offset 2 reads control directly and returns the 0x20 left by the data read above.
  EXPECT_EQ(port.ReadRegister(), 0x20);
  EXPECT_EQ(io.Log, (std::vector<PortAccess>{InAt(kControl, 0x20)}));
}

// SetBit reads control and writes only when the bit differs. With bit 2 on 0x21 it writes 0x25,
// while a second SetBit(1) only reads. The loop toggles each of the eight bits on four patterns
// and restores it.
TEST(ParallelPort, SetBitWritesOnlyWhenTheBitDiffersAndKeepsTheOthers) {
  RecordingPortIO io;
  TPortIntf port(io);
  io.Registers[2] = 0x21;
  io.Log.clear();
  port.RegOffset = 2;
  port.BitIndex = 2;
  port.SetBit(1);
  EXPECT_EQ(io.Log, (std::vector<PortAccess>{InAt(kControl, 0x21), OutAt(kControl, 0x25)}));
  io.Log.clear();
  port.SetBit(1);
  EXPECT_EQ(io.Log, (std::vector<PortAccess>{InAt(kControl, 0x25)}));
  for (int bit = 0; bit < 8; ++bit) {
    for (uint8_t start : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x21}, uint8_t{0xDE}}) {
      io.Registers[2] = start;
      port.BitIndex = bit;
      port.SetBit(((start >> bit) & 1) ^ 1);
      EXPECT_EQ(io.Registers[2], start ^ (1 << bit)) << "bit " << bit;
      port.SetBit((start >> bit) & 1);
      EXPECT_EQ(io.Registers[2], start) << "bit " << bit;
    }
  }
  port.BitIndex = 5;
  io.Registers[2] = 0x25;
  // GetBit reads the bit at BitIndex. For 0x25 = 0010 0101, bit 5 is 1.
  EXPECT_EQ(port.GetBit(), 1);
}

// Without access, reads return 0xFF and writes are dropped, with nothing in IoLog. The destructor
// still logs the release.
TEST(ParallelPort, WithoutAccessNothingTouchesThePort) {
  RecordingPortIO io;
  io.GrantAccess = false;
  {
    TPortIntf port(io);
    EXPECT_EQ(port.AccessStatus, -1);
    port.RegOffset = 0;
    port.WriteRegister(0x12);
    EXPECT_EQ(port.ReadRegister(), 0xFF);
    port.RegOffset = 2;
    port.BitIndex = 3;
    port.SetBit(1);
    EXPECT_EQ(port.ReadPort(0x378), 0xFF);
    port.WritePort(0x37A, 0x03);
  }
  EXPECT_TRUE(io.IoLog().empty());
  EXPECT_EQ(io.Log.back(), (PortAccess{PortAccess::Permit, 888, 0})) << "the release is still asked for";
}

// Raw access reaches only 0x378 to 0x37A. Writes at 0x37B and 0x377 and the read at 0x3F8 log
// nothing, and that read returns 0xFF.
TEST(ParallelPort, RawAccessOnlyAtTheThreeGrantedPorts) {
  RecordingPortIO io;
  TPortIntf port(io);
  io.Log.clear();
  port.WritePort(0x37A, 0x21);
  port.WritePort(0x37B, 0x01);
  port.WritePort(0x377, 0x01);
  EXPECT_EQ(port.ReadPort(0x379), 0x00);
  EXPECT_EQ(port.ReadPort(0x3F8), 0xFF);
  EXPECT_EQ(io.Log, (std::vector<PortAccess>{OutAt(kControl, 0x21), InAt(0x379, 0x00)}));
}

// Setting the current base does nothing. A new base releases the old one, then asks for the new
// one. Even when refused, BaseAddress moves and AccessStatus becomes -1.
TEST(ParallelPort, SetBaseMovesTheAccess) {
  RecordingPortIO io;
  TPortIntf port(io);
  io.Log.clear();
  port.SetBase(888);
  EXPECT_TRUE(io.Log.empty());
  io.GrantAccess = false;
  port.SetBase(0x278);
  std::vector<PortAccess> expected = {{PortAccess::Permit, 888, 0}, {PortAccess::Permit, 0x278, 1}};
  EXPECT_EQ(io.Log, expected);
  EXPECT_EQ(port.BaseAddress, 0x278);
  EXPECT_EQ(port.AccessStatus, -1);
}

// Offsets outside 0 to 2, including 0xFFFF, do no I/O and leave the control bit alone. Reads give
// 0xFF, so GetBit gives 1.
TEST(ParallelPort, RegisterAccessOnlyAtTheThreeGrantedPorts) {
  RecordingPortIO io;
  TPortIntf port(io);
  io.Registers[2] = 0x21;
  io.Log.clear();
  for (uint16_t offset : {uint16_t{3}, uint16_t{4}, uint16_t{0x80}, uint16_t{0xFFFF}}) {
    SCOPED_TRACE(offset);
    port.RegOffset = offset;
    port.BitIndex = 1;
    port.WriteRegister(0x12);
    EXPECT_EQ(port.ReadRegister(), 0xFF);
    EXPECT_EQ(port.GetBit(), 1);
    port.SetBit(0);
    port.SetBit(1);
  }
  EXPECT_TRUE(io.Log.empty());
  EXPECT_EQ(io.Registers[2], 0x21) << "the data direction was left alone";
  port.RegOffset = 1;
  // Offset 1 reads 0x379 directly, without the control-register step that offset 0 takes.
  EXPECT_EQ(port.ReadRegister(), 0x00);
  EXPECT_EQ(io.Log, (std::vector<PortAccess>{InAt(0x379, 0x00)}));
}
