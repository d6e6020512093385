/*
 * Looks up an index's buffer size in a fixed table; 0 and indexes outside 1–15 give 0.
 */
#include "device/ChipTable.h"

int32_t ChipSize(int index) {
  static constexpr int32_t kSizes[kChipItemCount] = {0,    1024, 1024, 2048,  4096,  128,   128,   256,
                                                     512,  1024, 2048, 4096,  8192,  16384, 32768, 65536};
  if (index < 1 || index >= kChipItemCount) return 0;
  return kSizes[index];
}
