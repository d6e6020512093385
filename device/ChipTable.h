// The chip list: its items and the buffer size each one stands for.
#pragma once
#include <cstdint>

// Items of ComboBox1.
constexpr int kItemAuto = 0;
constexpr int kItemFirstMicro = 1;  // AT89C1051
constexpr int kItemLastMicro = 4;   // AT89C4051
constexpr int kItemSeparator = 5;   // "---"
constexpr int kItemFirstEeprom = 6; // 24x00/01
constexpr int kItemLastEeprom = 15; // 24x512
constexpr int kChipItemCount = 16;

// The buffer size of an item 1 to 15 ("---" counts as 24x00/01); 0 for any other index.
int32_t ChipSize(int index);

// Items 1 to 4: an AT89 microcontroller on the parallel port.
inline bool IsMicroItem(int index) { return index >= kItemFirstMicro && index <= kItemLastMicro; }
