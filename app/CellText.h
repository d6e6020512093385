// The buffer cell text rules: a byte is two upper-case hexadecimal digits; a cell is read as a
// hexadecimal number of which only the low byte counts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/Convert.h"

// The cell text read as a byte; raises EConvertError for a text that is not a hexadecimal
// number (empty, a letter past F, a blank).
uint8_t CellToByte(std::string_view text);

// The normalised form of an edited cell: empty gives "FF", anything else is read as a byte and
// written back as two digits.
std::string NormaliseCell(std::string_view text);
