// Texts as a widget set can show them. A message may carry bytes taken from a file or a file
// name: GTK takes only valid UTF-8 and ends a text at a NUL.
#pragma once
#include <string>
#include <string_view>

namespace tk {

// Valid UTF-8 without a NUL.
bool IsDisplayText(std::string_view text);

// The text with every byte that is not part of a valid UTF-8 sequence, and every NUL, written as
// \xHH (two upper-case digits); valid UTF-8 is kept as it is.
std::string DisplayText(std::string_view text);

}  // namespace tk
