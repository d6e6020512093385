// The two walks over a whole 24x512 buffer that the grid benchmarks time, with and without the
// GTK peer.
#pragma once
#include <cstdint>

#include "app/Unit1.h"

// Stores 65536 bytes from address 0 through the cursor.
inline void StoreWholeBuffer() {
  GridCol = 0;
  GridRow = 0;
  for (int i = 0; i < 65536; ++i) Form1->Ins_DataExecute(nullptr, static_cast<uint8_t>(i));
}

// Reads 65536 bytes from address 0 through the cursor; returns their sum.
inline uint8_t ReadWholeBuffer() {
  uint8_t sum = 0;
  Form1->Ini_PositionExecute(nullptr);
  for (int i = 0; i < 65536; ++i) {
    uint8_t b;
    Form1->Read_DataExecute(nullptr, b);
    sum = static_cast<uint8_t>(sum + b);
  }
  return sum;
}
