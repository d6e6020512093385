// One Intel HEX record line: reading it into its fields and writing a data record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hex {

// Room for the data bytes of any record.
constexpr int kMaxData = 255;

// What the reader takes of a line: the characters at fixed places (start, count, address, type and
// the most data bytes a count gives) and the checksum, the line's last two characters.
constexpr size_t kFixedPlaces = 9 + 2 * kMaxData;
constexpr size_t kChecksumDigits = 2;

// Record types that the reader gives a meaning.
constexpr int32_t kData = 0x00;
constexpr int32_t kExtendedSegmentAddress = 0x02;
constexpr int32_t kExtendedLinearAddress = 0x04;

// The end record, the last line a writer puts out.
constexpr std::string_view kEndRecord = ":00000001FF";

// The two's complement of the byte sum of a record's count, address, type and data.
uint8_t Checksum(int count, uint16_t address, int type, const uint8_t* data);

}  // namespace hex

// Reads one line (without its line end). The checksum is the line's last two characters.
// Returns the count and fills Address, Type and Data[0..count-1]; -1 for a line that does not
// begin with ":", is shorter than its fields, or is an address record (type 02 or 04) whose count
// is not 2; -2 for a checksum mismatch. A field that is not hexadecimal raises tk::EConvertError.
int32_t ParseHexLine(std::string_view Line, int32_t& Address, int32_t& Type, uint8_t* Data);

// Appends a data record of 16 bytes at `address`, with no line end.
void AppendHexDataRecord(std::string& out, uint16_t address, const uint8_t (&data)[16]);
