// Text and number conversions with the rules the program's cells and fields follow.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tk {

// The standard text-to-integer conversion: optional sign, then decimal digits, or "$" followed by
// hexadecimal digits (either case). The whole text must be the number; the value must fit 32 bits
// (a hexadecimal text may use all 32 bits). Anything else raises EConvertError.
int32_t StrToInt(std::string_view text);

// StrToInt without the exception: false when the text is not a number.
bool TryStrToInt(std::string_view text, int32_t& value);

// A text read as hexadecimal: "$" put in front unless it already holds one, then StrToInt.
int32_t HexToInt(std::string_view text);

// `value` as exactly `digits` upper-case hexadecimal digits (the low digits when it is wider).
std::string IntToHex(uint32_t value, int digits);

// Writes the two upper-case hexadecimal digits of a byte to out[0], out[1].
inline void ByteToHex(uint8_t value, char* out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out[0] = kDigits[value >> 4];
  out[1] = kDigits[value & 0x0F];
}

// The value of one hexadecimal digit, or -1. A table: every byte of a file or a transfer passes here.
inline constexpr auto kHexDigitValues = [] {
  std::array<int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (int d = 0; d < 10; ++d) table['0' + d] = static_cast<int8_t>(d);
  for (int d = 0; d < 6; ++d) table['A' + d] = table['a' + d] = static_cast<int8_t>(10 + d);
  return table;
}();
inline int HexDigitValue(char c) { return kHexDigitValues[static_cast<uint8_t>(c)]; }

// Upper-cases ASCII letters.
std::string UpperCase(std::string_view text);

// The extension of a file name: from the last dot after the last slash or backslash, dot included;
// empty when there is none.
std::string ExtractFileExt(std::string_view fileName);

}  // namespace tk
