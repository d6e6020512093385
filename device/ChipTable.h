// The chip list: every item of ComboBox1 and all the program knows of its chip. The layout, the
// chip selection, the detection and the transfers read this one table; nothing else holds a size,
// a caption, a device code or a type byte.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

enum class ChipFamily : uint8_t {
  Auto,       // runs the detection, which selects one of the micros
  Micro,      // AT89Cx051 on the parallel port
  Separator,  // stands for the item after it, the smallest EEPROM
  Eeprom,     // 24Cxx through the serial programmer
};

struct ChipItem {
  std::string_view Caption;
  ChipFamily Family;
  int32_t Size;        // BufferSize for this chip; 0 where another item decides
  uint8_t DeviceCode;  // micros: the device byte of the signature
  uint8_t TypeByte;    // EEPROMs: the type byte of the programmer's command
};

// In the order of the list.
inline constexpr std::array<ChipItem, 16> kChipItems{{
    {"Auto", ChipFamily::Auto, 0, 0, 0},
    {"AT89C1051", ChipFamily::Micro, 1024, 0x11, 0},
    {"AT89C1051U", ChipFamily::Micro, 1024, 0x12, 0},
    {"AT89C2051", ChipFamily::Micro, 2048, 0x21, 0},
    {"AT89C4051", ChipFamily::Micro, 4096, 0x41, 0},
    {"---", ChipFamily::Separator, 0, 0, 0},
    {"24x00/01", ChipFamily::Eeprom, 128, 0, 0},
    {"24x02", ChipFamily::Eeprom, 256, 0, 1},
    {"24x04", ChipFamily::Eeprom, 512, 0, 2},
    {"24x08", ChipFamily::Eeprom, 1024, 0, 3},
    {"24x16", ChipFamily::Eeprom, 2048, 0, 4},
    {"24x32", ChipFamily::Eeprom, 4096, 0, 5},
    {"24x64", ChipFamily::Eeprom, 8192, 0, 6},
    {"24x128", ChipFamily::Eeprom, 16384, 0, 7},
    {"24x256", ChipFamily::Eeprom, 32768, 0, 8},
    {"24x512", ChipFamily::Eeprom, 65536, 0, 9},
}};

constexpr int kChipItemCount = static_cast<int>(kChipItems.size());

// The item with this caption; a caption the list lacks does not compile.
consteval int ItemOf(std::string_view caption) {
  for (int i = 0; i < kChipItemCount; ++i)
    if (kChipItems[static_cast<size_t>(i)].Caption == caption) return i;
  throw "no such item in the chip list";
}

namespace chip_table_detail {
consteval int FirstOf(ChipFamily family) {
  for (int i = 0; i < kChipItemCount; ++i)
    if (kChipItems[static_cast<size_t>(i)].Family == family) return i;
  throw "no item of this family";
}
// Every item from here on goes to the serial programmer, every item before it to the adapter.
consteval int FirstSerialItem() {
  int first = kChipItemCount;
  for (int i = kChipItemCount - 1; i >= 0; --i) {
    const ChipFamily f = kChipItems[static_cast<size_t>(i)].Family;
    if (f != ChipFamily::Separator && f != ChipFamily::Eeprom) break;
    first = i;
  }
  for (int i = 0; i < first; ++i)
    if (kChipItems[static_cast<size_t>(i)].Family != ChipFamily::Auto &&
        kChipItems[static_cast<size_t>(i)].Family != ChipFamily::Micro)
      throw "the micros must all come before the separator and the EEPROMs";
  return first;
}
consteval bool SizesFitTheBuffers() {
  for (const ChipItem& c : kChipItems) {
    const bool sized = c.Family == ChipFamily::Micro || c.Family == ChipFamily::Eeprom;
    // Whole rows of 16, within the 16-bit addresses of an Intel HEX file.
    if (sized && (c.Size <= 0 || c.Size % 16 != 0 || c.Size > 65536)) return false;
    if (!sized && c.Size != 0) return false;
  }
  return true;
}
consteval bool CodesTellChipsApart() {
  for (size_t i = 0; i < kChipItems.size(); ++i)
    for (size_t j = i + 1; j < kChipItems.size(); ++j) {
      const ChipItem &a = kChipItems[i], &b = kChipItems[j];
      if (a.Family != b.Family) continue;
      if (a.Family == ChipFamily::Micro && a.DeviceCode == b.DeviceCode) return false;
      if (a.Family == ChipFamily::Eeprom && a.TypeByte == b.TypeByte) return false;
    }
  return true;
}
}  // namespace chip_table_detail

constexpr int kItemAuto = chip_table_detail::FirstOf(ChipFamily::Auto);
constexpr int kItemSeparator = chip_table_detail::FirstOf(ChipFamily::Separator);
constexpr int kItemFirstEeprom = chip_table_detail::FirstOf(ChipFamily::Eeprom);
// The chip the window starts with, in every buffer.
constexpr int kItemAtStart = ItemOf("24x00/01");
// What the detection selects for a device code no item has: the chip its message names.
constexpr int kItemUnknownMicro = ItemOf("AT89C4051");
constexpr int kFirstSerialItem = chip_table_detail::FirstSerialItem();

static_assert(kItemSeparator + 1 == kItemFirstEeprom, "the separator stands for the EEPROM after it");
static_assert(kChipItems[kItemUnknownMicro].Family == ChipFamily::Micro);
static_assert(chip_table_detail::SizesFitTheBuffers());
static_assert(chip_table_detail::CodesTellChipsApart());

// The item's row; any index outside the list is handled as "Auto".
constexpr const ChipItem& ChipAt(int index) {
  return index >= 0 && index < kChipItemCount ? kChipItems[static_cast<size_t>(index)] : kChipItems[kItemAuto];
}

// The item a choice ends on without the detection: the separator gives the EEPROM after it.
constexpr int ItemStoodFor(int index) {
  return ChipAt(index).Family == ChipFamily::Separator ? index + 1 : index;
}

// The buffer size of an item; 0 where the detection decides.
constexpr int32_t ChipSize(int index) {
  return ChipAt(ItemStoodFor(index)).Size;
}

// Items that set the AT89 options going.
constexpr bool IsMicroItem(int index) {
  return ChipAt(index).Family == ChipFamily::Micro;
}

// The commands tell the families apart by the index alone: from the separator on, whatever lies
// beyond the list too, the serial programmer; below it the parallel-port adapter.
constexpr bool IsSerialItem(int index) {
  return index >= kFirstSerialItem;
}

// The programmer's type byte for an EEPROM item (the separator's is the EEPROM's after it).
constexpr uint8_t EepromTypeByte(int index) {
  return ChipAt(ItemStoodFor(index)).TypeByte;
}

// The micro with this device code, or -1 when no item has it.
constexpr int ItemOfDeviceCode(uint8_t device) {
  for (int i = 0; i < kChipItemCount; ++i)
    if (kChipItems[static_cast<size_t>(i)].Family == ChipFamily::Micro &&
        kChipItems[static_cast<size_t>(i)].DeviceCode == device)
      return i;
  return -1;
}
