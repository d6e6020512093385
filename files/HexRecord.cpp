/*
 * Reads one Intel HEX line into its count, address, type and data, and writes a 16-byte data
 * record. Reader and writer share Checksum. Field turns a fixed run of hexadecimal digits into a
 * number and raises EConvertError through ThrowNotHex on the first character that is not a digit.
 */
#include "files/HexRecord.h"

#include "toolkit/Convert.h"
#include "toolkit/Exceptions.h"

namespace hex {

uint8_t Checksum(int count, uint16_t address, int type, const uint8_t* data) {
  // The address counts as two bytes, and only the low byte of the sum matters. For count 0x10,
  // address 0x0100, type 0 and zero data, the sum is 0x11, giving 0x100 - 0x11 = 0xEF; a low byte
  // of 0 gives 0x100, which the cast makes 0.
  unsigned sum = static_cast<unsigned>(count) + (address >> 8) + (address & 0xFFu) + static_cast<unsigned>(type);
  for (int i = 0; i < count; ++i) sum += data[i];
  return static_cast<uint8_t>(0x100u - (sum & 0xFFu));
}

}  // namespace hex

namespace {

// The message quotes the whole field, not only the bad digit.
[[noreturn, gnu::noinline]] void ThrowNotHex(std::string_view line, size_t pos, size_t digits) {
  throw tk::EConvertError("\"" + std::string(line.substr(pos, digits)) + "\" no es un número hexadecimal válido");
}

// The field of `digits` hexadecimal digits at `pos` (the caller has checked the length).
inline uint32_t Field(std::string_view line, size_t pos, size_t digits) {
  uint32_t v = 0;
  for (size_t i = pos; i < pos + digits; ++i) {
    const int d = tk::HexDigitValue(line[i]);
    if (d < 0) ThrowNotHex(line, pos, digits);
    v = v << 4 | static_cast<uint32_t>(d);
  }
  return v;
}

}  // namespace

int32_t ParseHexLine(std::string_view Line, int32_t& Address, int32_t& Type, uint8_t* Data) {
  if (Line.empty() || Line[0] != ':') return -1;
  if (Line.size() < 3) return -1;
  // The count is read first because it sets how long the line must be.
  const int count = static_cast<int>(Field(Line, 1, 2));
  // Start, count, address, type and the data: the checksum may overlap the data's end.
  if (Line.size() < 9 + 2 * static_cast<size_t>(count)) return -1;
  Address = static_cast<int32_t>(Field(Line, 3, 4));
  Type = static_cast<int32_t>(Field(Line, 7, 2));
  for (int j = 0; j < count; ++j) Data[j] = static_cast<uint8_t>(Field(Line, 9 + 2 * static_cast<size_t>(j), 2));
  // Whatever lies between the data and the last two characters is not read.
  const uint32_t stored = Field(Line, Line.size() - 2, 2);
  if (stored != hex::Checksum(count, static_cast<uint16_t>(Address), Type, Data)) return -2;
  // This test comes after the checksum, so an address record with a bad checksum gives -2.
  if ((Type == hex::kExtendedSegmentAddress || Type == hex::kExtendedLinearAddress) && count != 2) return -1;
  return count;
}

void AppendHexDataRecord(std::string& out, uint16_t address, const uint8_t (&data)[16]) {
  // The 43 characters are the start, count, address, type, 32 data digits and checksum, with no
  // terminating NUL; they are appended by size.
  char line[43] = {':', '1', '0'};
  tk::ByteToHex(static_cast<uint8_t>(address >> 8), line + 3);
  tk::ByteToHex(static_cast<uint8_t>(address & 0xFF), line + 5);
  line[7] = '0';
  line[8] = '0';
  for (int i = 0; i < 16; ++i) tk::ByteToHex(data[i], line + 9 + 2 * i);
  tk::ByteToHex(hex::Checksum(16, address, hex::kData, data), line + 41);
  out.append(line, sizeof line);
}
