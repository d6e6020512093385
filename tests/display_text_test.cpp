// Texts made fit for the widget set: valid UTF-8 as it is, every other byte and NUL as \xHH.
#include <gtest/gtest.h>

#include <string>

#include "toolkit/DisplayText.h"

using namespace std::string_literals;

TEST(DisplayText, KeepsUtf8AndEscapesEverythingElse) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"Archivo inválido: ñ€😀", "Archivo inválido: ñ€😀"},
      {"a\nb\tc", "a\nb\tc"},
      {"a\0b"s, "a\\x00b"},
      {"\xFF\xFE", "\\xFF\\xFE"},
      {"\xC3", "\\xC3"},                             // cut short at the end
      {"\xE2\x82x", "\\xE2\\x82x"},                  // cut short before another character
      {"\xC0\x80", "\\xC0\\x80"},                    // overlong NUL
      {"\xE0\x9F\xBF", "\\xE0\\x9F\\xBF"},           // overlong three bytes
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // above U+10FFFF
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},      // U+10FFFF itself
      {"\x80ñ", "\\x80ñ"},                           // a lone continuation byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tk::DisplayText(c.text), c.shown) << testing::PrintToString(c.text);
    EXPECT_EQ(tk::IsDisplayText(c.text), c.text == c.shown) << testing::PrintToString(c.text);
    EXPECT_TRUE(tk::IsDisplayText(tk::DisplayText(c.text)));
  }
}
