#include "app/CellText.h"

uint8_t CellToByte(std::string_view text) {
  // Every byte a transfer takes passes here, nearly always as the two digits the program wrote.
  if (text.size() == 2) {
    const int high = tk::HexDigitValue(text[0]), low = tk::HexDigitValue(text[1]);
    if ((high | low) >= 0) return static_cast<uint8_t>(high << 4 | low);
  }
  // Other plain texts of up to eight digits, without building the "$" text.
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
