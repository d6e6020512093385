// The chip list's table, row by row, against the chips as they are: the one place their captions,
// sizes, device codes and type bytes are written out. Every other test reads them from the table.
#include <gtest/gtest.h>

#include "device/ChipTable.h"

namespace {

struct Row {
  const char* caption;
  ChipFamily family;
  int32_t size;  // what a choice sets BufferSize to; 0: the detection decides
  int device;    // micros: the signature's device byte
  int type;      // EEPROMs and the separator: the type byte of the command
};

constexpr int kNone = -1;

const Row kExpected[] = {
    {"Auto", ChipFamily::Auto, 0, kNone, kNone},          {"AT89C1051", ChipFamily::Micro, 1024, 0x11, kNone},
    {"AT89C1051U", ChipFamily::Micro, 1024, 0x12, kNone}, {"AT89C2051", ChipFamily::Micro, 2048, 0x21, kNone},
    {"AT89C4051", ChipFamily::Micro, 4096, 0x41, kNone},  {"---", ChipFamily::Separator, 128, kNone, 0},
    {"24x00/01", ChipFamily::Eeprom, 128, kNone, 0},      {"24x02", ChipFamily::Eeprom, 256, kNone, 1},
    {"24x04", ChipFamily::Eeprom, 512, kNone, 2},         {"24x08", ChipFamily::Eeprom, 1024, kNone, 3},
    {"24x16", ChipFamily::Eeprom, 2048, kNone, 4},        {"24x32", ChipFamily::Eeprom, 4096, kNone, 5},
    {"24x64", ChipFamily::Eeprom, 8192, kNone, 6},        {"24x128", ChipFamily::Eeprom, 16384, kNone, 7},
    {"24x256", ChipFamily::Eeprom, 32768, kNone, 8},      {"24x512", ChipFamily::Eeprom, 65536, kNone, 9},
};

}  // namespace

TEST(ChipTable, EveryItemIsTheChipItNames) {
  ASSERT_EQ(kChipItemCount, static_cast<int>(std::size(kExpected)));
  for (int i = 0; i < kChipItemCount; ++i) {
    const Row& want = kExpected[i];
    const ChipItem& row = ChipAt(i);
    EXPECT_EQ(row.Caption, want.caption) << i;
    EXPECT_EQ(row.Family, want.family) << i;
    EXPECT_EQ(ChipSize(i), want.size) << want.caption;
    EXPECT_EQ(IsMicroItem(i), want.family == ChipFamily::Micro) << want.caption;
    if (want.device != kNone) {
      EXPECT_EQ(row.DeviceCode, want.device) << want.caption;
      EXPECT_EQ(ItemOfDeviceCode(static_cast<uint8_t>(want.device)), i) << want.caption;
    }
    if (want.type != kNone) {
      EXPECT_EQ(EepromTypeByte(i), want.type) << want.caption;
    }
  }
}

TEST(ChipTable, TheListsFixedItemsAndTheFamilyBoundary) {
  EXPECT_EQ(kItemAtStart, 6);       // "24x00/01" in every buffer
  EXPECT_EQ(kItemUnknownMicro, 4);  // the AT89C4051 the detection's message names
  EXPECT_EQ(ItemStoodFor(5), 6);    // "---" ends on "24x00/01"
  // Below 5 the parallel-port adapter, 5 and above the serial programmer, beyond the list too.
  for (int i : {-1, 0, 1, 4}) EXPECT_FALSE(IsSerialItem(i)) << i;
  for (int i : {5, 6, 15, 16, 100}) EXPECT_TRUE(IsSerialItem(i)) << i;
}

TEST(ChipTable, IndicesOutsideTheListAreAuto) {
  for (int i : {-1, 16, 1000}) {
    EXPECT_EQ(ChipSize(i), 0) << i;
    EXPECT_FALSE(IsMicroItem(i)) << i;
  }
  for (int device : {0x00, 0x51, 0xFF}) EXPECT_EQ(ItemOfDeviceCode(static_cast<uint8_t>(device)), -1) << device;
}
