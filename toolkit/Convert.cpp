/*
 * Parses and formats the integers and texts that cells and fields use. TryStrToInt does all the
 * parsing, of decimal or "$"-prefixed hexadecimal text. StrToInt and HexToInt wrap it and turn a
 * failure into EConvertError, HexToInt after adding the "$".
 */
#include "toolkit/Convert.h"

#include <limits>

#include "toolkit/Exceptions.h"

namespace tk {

bool TryStrToInt(std::string_view text, int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i < text.size() && text[i] == '$') {
    ++i;
    if (i == text.size()) return false;
    uint64_t v = 0;
    for (; i < text.size(); ++i) {
      int d = HexDigitValue(text[i]);
      if (d < 0) return false;
      v = v * 16 + static_cast<uint64_t>(d);
      // Checked after each digit, so the 64-bit accumulator stays far from overflowing however
      // many leading zeros come.
      if (v > 0xFFFFFFFFull) return false;
    }
    uint32_t u = static_cast<uint32_t>(v);
    // Negation wraps modulo 2^32: "-$1" gives -1, and so does "$FFFFFFFF".
    if (negative) u = 0u - u;
    value = static_cast<int32_t>(u);
    return true;
  }
  if (i == text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    // The bound is one above the int32 maximum so that "-2147483648" passes the loop; "2147483648"
    // passes too and is refused by the range check after the sign.
    if (v > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return false;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(std::string_view text) {
  int32_t value = 0;
  if (!TryStrToInt(text, value)) throw EConvertError("\"" + std::string(text) + "\" no es un número válido");
  return value;
}

int32_t HexToInt(std::string_view text) {
  // Text with a "$" anywhere goes to StrToInt unchanged, so "-$1F" parses and "1$F" fails with
  // StrToInt's message.
  if (text.find('$') != std::string_view::npos) return StrToInt(text);
  std::string prefixed;
  prefixed.reserve(text.size() + 1);
  prefixed += '$';
  prefixed += text;
  int32_t value = 0;
  if (!TryStrToInt(prefixed, value))
    throw EConvertError("\"" + std::string(text) + "\" no es un número hexadecimal válido");
  return value;
}

std::string IntToHex(uint32_t value, int digits) {
  std::string s(static_cast<size_t>(digits), '0');
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Fills from the last digit back, four bits a step: IntToHex(0x1234, 2) gives "34",
  // IntToHex(0xA, 4) gives "000A".
  for (int i = digits - 1; i >= 0; --i) {
    s[static_cast<size_t>(i)] = kDigits[value & 0x0F];
    value >>= 4;
  }
  return s;
}

std::string UpperCase(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string ExtractFileExt(std::string_view fileName) {
  size_t dot = fileName.find_last_of('.');
  if (dot == std::string_view::npos) return {};
  size_t sep = fileName.find_last_of("/\\");
  // A dot before the last separator belongs to a directory, so "dir.v1/file" has no extension.
  if (sep != std::string_view::npos && sep > dot) return {};
  return std::string(fileName.substr(dot));
}

}  // namespace tk
