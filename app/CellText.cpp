#include "app/CellText.h"

uint8_t CellToByte(std::string_view text) {
  // The common case, one to eight plain digits, without building the "$" text.
  if (!text.empty() && text.size() <= 8) {
    uint32_t v = 0;
    bool ok = true;
    for (char c : text) {
      int d = tk::HexDigitValue(c);
      if (d < 0) {
        ok = false;
        break;
      }
      v = (v << 4) | static_cast<uint32_t>(d);
    }
    if (ok) return static_cast<uint8_t>(v);
  }
  return static_cast<uint8_t>(tk::HexToInt(text) & 0xFF);
}

std::string NormaliseCell(std::string_view text) {
  if (text.empty()) return "FF";
  char hex[2];
  tk::ByteToHex(CellToByte(text), hex);
  return std::string(hex, 2);
}
