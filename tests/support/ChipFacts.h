// What the tests expect of a chip, read from the chip list's table so that they follow it; only the
// table's own test writes the chips' facts out.
#pragma once
#include <string>

#include "device/ChipTable.h"

// Items that are a chip of their own, with its size.
constexpr bool IsSizedItem(int item) {
  return ChipAt(item).Family == ChipFamily::Micro || ChipAt(item).Family == ChipFamily::Eeprom;
}

// The rows of a buffer cleared for the item.
constexpr int RowsOf(int item) { return ChipSize(item) / 16; }

// Panel 1 of the status bar while the item is selected.
inline std::string SizePanel(int item) { return std::to_string(ChipSize(item)) + " Bytes"; }

// The EEPROM item whose type byte the command carries; -1 for a type no item has.
constexpr int ItemOfType(uint8_t type) {
  for (int i = kItemFirstEeprom; i < kChipItemCount; ++i)
    if (ChipAt(i).Family == ChipFamily::Eeprom && ChipAt(i).TypeByte == type) return i;
  return -1;
}

// The first item whose chip has this size, for a worked example of one size; -1 when no item has it.
constexpr int ItemOfSize(int32_t size) {
  for (int i = 0; i < kChipItemCount; ++i)
    if (IsSizedItem(i) && ChipAt(i).Size == size) return i;
  return -1;
}

// The largest chip of the list.
constexpr int32_t LargestChipSize() {
  int32_t largest = 0;
  for (const ChipItem& chip : kChipItems) largest = chip.Size > largest ? chip.Size : largest;
  return largest;
}

// The item's text in the list.
inline std::string CaptionOf(int item) { return std::string(ChipAt(item).Caption); }
