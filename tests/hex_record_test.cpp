// One Intel HEX line read into its fields and written back, and a text split into lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "files/HexRecord.h"
#include "files/TextLines.h"
#include "toolkit/Exceptions.h"

namespace {

constexpr const char* kWorkedExample = ":10001000000102030405060708090A0B0C0D0E0F68";

struct Parsed {
  int32_t result, address = -1, type = -1;
  std::vector<uint8_t> data;
};

Parsed Parse(std::string_view line) {
  Parsed p{};
  uint8_t data[hex::kMaxData];
  p.result = ParseHexLine(line, p.address, p.type, data);
  if (p.result > 0) p.data.assign(data, data + p.result);
  return p;
}

// A temporary file holding the text.
std::string TextFile(const std::string& text) {
  std::string name = (std::filesystem::temp_directory_path() / "qorvel-lines-XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
  return name;
}

// The lines of the text, read from a file.
std::vector<std::string> LinesOf(const std::string& text, size_t head, size_t tail) {
  const std::string name = TextFile(text);
  TextLines lines(head, tail);
  EXPECT_EQ(lines.Open(name), 0);
  std::vector<std::string> got;
  while (lines.Next()) got.emplace_back(lines.Line());
  std::filesystem::remove(name);
  return got;
}

}  // namespace

TEST(HexRecord, ReadsTheWorkedExampleInEitherCase) {
  for (std::string line : {std::string(kWorkedExample), std::string(":10001000000102030405060708090a0b0c0d0e0f68")}) {
    Parsed p = Parse(line);
    EXPECT_EQ(p.result, 16);
    EXPECT_EQ(p.address, 0x10);
    EXPECT_EQ(p.type, 0);
    std::vector<uint8_t> expected(16);
    for (int i = 0; i < 16; ++i) expected[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    EXPECT_EQ(p.data, expected);
  }
}

TEST(HexRecord, ResultCodes) {
  struct Case {
    const char* line;
    int32_t result;
  } cases[] = {
      {":00000001FF", 0},  // end record
      {":00FFF00011", 0},  // count 0 anywhere
      {"", -1},            // empty line
      {"10001000000102030405060708090A0B0C0D0E0F68", -1},
      {" :00000001FF", -1},
      {":", -1},  // too short for the count
      {":1", -1},
      {":00", -1},  // too short for address and type
      {":0000000", -1},
      {":10001000000102030405060708", -1},  // fewer data bytes than announced
      {":FF000000", -1},
      {":10001000000102030405060708090A0B0C0D0E0F69", -2},
      {":00000001FE", -2},
      {":00000001xyzFF", 0},   // characters between data and checksum are not read
      {":00000001", -2},       // checksum overlapping the type: 01 ≠ FF
      {":01000000AB", -2},     // checksum overlapping the data
      {":020000040001F9", 2},  // extended linear address
      {":0100000401FA", -1},   // an address record of the wrong count
      {":0400000200000000FA", -1},
      {":0400000300001234B3", 4},  // start address: a plain record here
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.line).result, c.result) << '"' << c.line << '"';
}

TEST(HexRecord, NonHexadecimalFieldRaisesTheConversionError) {
  for (const char* line :
       {":G0000001FF", ":00 00001FF", ":0000000-FF", ":0100000x00FF", ":00000001FF ", ":00000001F\t"}) {
    uint8_t data[hex::kMaxData];
    int32_t a, t;
    EXPECT_THROW(ParseHexLine(line, a, t, data), tk::EConvertError) << line;
  }
}

TEST(HexRecord, WritesDataRecordsInUpperCaseWithTheirChecksum) {
  uint8_t row[16];
  for (int i = 0; i < 16; ++i) row[i] = static_cast<uint8_t>(i);
  std::string out;
  AppendHexDataRecord(out, 0x0010, row);
  EXPECT_EQ(out, kWorkedExample);
  std::fill(std::begin(row), std::end(row), 0xFF);
  out.clear();
  AppendHexDataRecord(out, 0xFFF0, row);
  EXPECT_EQ(out, ":10FFF000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11");
}

TEST(TextLinesSplit, AnyLineEndAndNoEmptyLineAtTheEnd) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"a\n\n", {"a", ""}},
      {"\n", {""}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR: two line ends
  };
  for (const Case& c : cases) EXPECT_EQ(LinesOf(c.text, 100, 2), c.lines) << c.text;
}

// Of a long line only its head and its tail are kept, wherever the file's reads split it.
TEST(TextLinesSplit, LongLinesKeepTheirHeadAndTail) {
  EXPECT_EQ(LinesOf("abcd\nabcde\nabcdef\nabcdefg\nabcdefghij", 4, 2),
            (std::vector<std::string>{"abcd", "abcde", "abcdef", "abcdfg", "abcdij"}));
  for (size_t before : {16382, 16383, 16384, 40000}) {
    const std::string line = "h" + std::string(before - 3, '.') + "yz";
    for (const char* end : {"\n", "\r\n", "\r", "\r\r"}) {
      std::vector<std::string> expected = {"h..yz"};
      if (std::string(end) == "\r\r") expected.push_back("");
      expected.push_back("next");
      EXPECT_EQ(LinesOf(line + end + "next", 3, 2), expected) << before << " " << int(end[0]);
    }
  }
}

TEST(TextLinesSplit, HeadAloneAndReadingPastTheLastLine) {
  const std::string name = TextFile("first line\nsecond\n");
  TextLines lines(5, 2);
  ASSERT_EQ(lines.Open(name), 0);
  ASSERT_TRUE(lines.Next());
  EXPECT_EQ(lines.Head(), "first");
  ASSERT_TRUE(lines.Next()) << "the rest of a line is skipped unread";
  EXPECT_EQ(lines.Line(), "second");
  EXPECT_FALSE(lines.Next());
  try {
    lines.Head();
    FAIL() << "no index error";
  } catch (const tk::EFileError& e) {
    EXPECT_EQ(e.Text(), "Índice de línea fuera de la lista: línea 3 de 2 (" + name + ")");
  }
  EXPECT_THROW(lines.Line(), tk::EFileError);
  std::filesystem::remove(name);
  EXPECT_EQ(lines.Open("/nonexistent/qorvel.hex"), ENOENT);
  EXPECT_EQ(lines.Open("/"), EISDIR);
  EXPECT_EQ(lines.Open("/dev/zero"), kNotRegularFile);
}
