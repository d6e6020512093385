// The Intel HEX reader and writer on the current buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "support/ChipFacts.h"
#include "support/FileFixture.h"
#include "toolkit/Convert.h"
#include "toolkit/Exceptions.h"

using namespace tk;

// Each test works on the current buffer of the fixture's form: the grid is filled, written with
// SaveHexFile, or read back with LoadHexFile, and then compared byte by byte through Buffer().
class HexFile : public FileFixture {
 protected:
  // Loads the text as an Intel HEX file into the current buffer.
  int32_t LoadText(const std::string& text) {
    // The text goes to a real file because the reader takes a path, so line ends and trailing
    // bytes reach it exactly as written here.
    WriteText(Path("in.hex"), text);
    return form->LoadHexFile(Path("in.hex"));
  }
  // A buffer of "FF" with the bytes put at their addresses.
  static std::vector<uint8_t> Erased(size_t size, std::initializer_list<std::pair<size_t, uint8_t>> bytes = {}) {
    // 0xFF is the erased value; a buffer that is freshly cleared or loaded from an empty HEX file
    // compares equal to Erased(size).
    std::vector<uint8_t> b(size, 0xFF);
    for (auto [a, v] : bytes) b[a] = v;
    return b;
  }
};

TEST_F(HexFile, EveryChipSizeRoundTrips) {
  for (int chip : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) {
    ChooseChip(chip);
    // Seeding the pattern with the chip number gives each size different contents, so a file left
    // over from an earlier chip cannot pass the comparison by chance.
    const auto bytes = Pattern(static_cast<size_t>(BufferSize), static_cast<unsigned>(chip));
    Fill(*form->StringGrid1, bytes);
    form->SaveHexFile(Path("rt.hex"));
    const size_t rows = static_cast<size_t>(BufferSize) / 16;
    // Each 16-byte data record is 44 characters (colon, 2 count, 4 address, 2 type, 32 data, 2
    // checksum, newline), and the end record ":00000001FF\n" adds 12.
    EXPECT_EQ(ReadBytes(Path("rt.hex")).size(), 44 * rows + 12) << chip;
    EXPECT_TRUE(GridEnd);
    // The buffer is cleared before loading, so the comparison proves the load and not leftover
    // grid contents.
    form->MenuItemNewClick(nullptr);
    EXPECT_EQ(form->LoadHexFile(Path("rt.hex")), 0) << chip;
    EXPECT_EQ(Buffer(), bytes) << chip;
  }
  // The last chip in the list has 65536 bytes: 4096 rows times 44, plus 12, gives 180236.
  EXPECT_EQ(ReadBytes(Path("rt.hex")).size(), 180236u);
}

TEST_F(HexFile, ErasedSmallBufferIsWrittenExactly) {
  const int chip = ItemOfSize(128);
  ASSERT_GE(chip, 0) << "no chip of the list has 128 bytes";
  ChooseChip(chip);
  form->SaveHexFile(Path("e.hex"));
  std::string expected;
  // For 16 bytes of FF at address r*16, the sum is 0x10 + 0xFF0 + r*16, whose low byte is r*16.
  // The checksum is its two's complement, so row 1 (0x10) gives F0.
  const char* sums[] = {"00", "F0", "E0", "D0", "C0", "B0", "A0", "90"};
  for (int r = 0; r < 8; ++r)
    expected += ":10" + IntToHex(static_cast<uint32_t>(r) * 16, 4) + "00" + std::string(32, 'F') + sums[r] + "\n";
  expected += ":00000001FF\n";
  EXPECT_EQ(ReadText(Path("e.hex")), expected);
  // 8 records of 44 characters plus the 12-character end record give 364.
  EXPECT_EQ(expected.size(), 364u);
}

TEST_F(HexFile, WorkedExampleRow) {
  std::vector<uint8_t> row(16);
  for (int i = 0; i < 16; ++i) row[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  std::vector<uint8_t> bytes(16, 0xFF);
  bytes.insert(bytes.end(), row.begin(), row.end());
  Fill(*form->StringGrid1, bytes);
  form->SaveHexFile(Path("w.hex"));
  // Sum: 0x10 (count) + 0x10 (address) + 0+1+...+15 (0x78) = 0x98, and 0x100 - 0x98 = 0x68.
  EXPECT_NE(ReadText(Path("w.hex")).find("\n:10001000000102030405060708090A0B0C0D0E0F68\n"), std::string::npos);
}

// A positive result is the count field of the last record read, so a file that ends with the end
// record gives 0. The error codes are -1 for a malformed or empty line, -2 for a bad checksum and
// -3 for a record that does not fit the buffer; reading stops at the first error with the earlier
// records kept.
TEST_F(HexFile, ResultAndWhatIsStored) {
  const size_t size = static_cast<size_t>(ChipSize(kItemAtStart));
  const auto lastRow = static_cast<uint16_t>(size - 16);
  const std::string dataLastRow = Record(0, lastRow, std::vector<uint8_t>(16, 0x11));
  const std::string a = Record(0, 0x0000, {0xA0, 0xA1});
  const std::string b = Record(0, 0x0010, {0xB0});
  const std::string bad = ":02002000C0C1FF";  // checksum should be 5D
  struct Case {
    const char* what;
    std::string text;
    int32_t result;
    std::vector<uint8_t> buffer;
  } cases[] = {
      {"end record only", ":00000001FF\n", 0, Erased(size)},
      {"no end record", dataLastRow + "\n", 16,
       [&] {
         auto e = Erased(size);
         std::fill(e.begin() + lastRow, e.end(), 0x11);
         return e;
       }()},
      {"data after the end record", ":00000001FF\n" + a + "\n", 2, Erased(size, {{0, 0xA0}, {1, 0xA1}})},
      {"empty line after the end record", a + "\n:00000001FF\n\n", -1, Erased(size, {{0, 0xA0}, {1, 0xA1}})},
      {"blank line ends the file", a + "\n \n", -1, Erased(size, {{0, 0xA0}, {1, 0xA1}})},
      {"line without a colon", a + "\n" + b.substr(1) + "\n", -1, Erased(size, {{0, 0xA0}, {1, 0xA1}})},
      {"checksum on the third line", a + "\n" + b + "\n" + bad + "\n" + Record(0, 0x30, {1}) + "\n", -2,
       Erased(size, {{0, 0xA0}, {1, 0xA1}, {0x10, 0xB0}})},
      {"record past the buffer",
       a + "\n" + Record(0, static_cast<uint16_t>(lastRow + 1), std::vector<uint8_t>(16, 0x22)) + "\n", -3,
       Erased(size, {{0, 0xA0}, {1, 0xA1}})},
      {"count 0 beyond the buffer", Record(0, 0xFFF0, {}) + "\n", 0, Erased(size)},
      {"crossing a row", Record(0, 0x000E, {1, 2, 3, 4}) + "\n", 4,
       Erased(size, {{0x0E, 1}, {0x0F, 2}, {0x10, 3}, {0x11, 4}})},
      {"later record overwrites", a + "\n" + Record(0, 0x0001, {0x55}) + "\n", 1, Erased(size, {{0, 0xA0}, {1, 0x55}})},
      {"short line", a + "\n:10001000\n", -1, Erased(size, {{0, 0xA0}, {1, 0xA1}})},
      {"short line at the file's end", a + "\n:02", -1, Erased(size, {{0, 0xA0}, {1, 0xA1}})},
      {"lower case", ":0200100000ab43\n", 2, Erased(size, {{0x10, 0x00}, {0x11, 0xAB}})},
  };
  // Hint is set to a non-empty value before each load so the test can see that the reader always
  // empties it, even when the load fails.
  for (const Case& c : cases) {
    form->StringGrid1->Hint = "old";
    EXPECT_EQ(LoadText(c.text), c.result) << c.what;
    EXPECT_EQ(Buffer(), c.buffer) << c.what;
    // Each load starts from an erased buffer, so no case carries bytes over from the one before.
    EXPECT_EQ(form->StringGrid1->Hint, "") << "the reader clears the buffer and its name: " << c.what;
  }
}

TEST_F(HexFile, AnyLineEndReadsAlike) {
  const size_t size = static_cast<size_t>(ChipSize(kItemAtStart));
  const std::string lines[] = {Record(0, 0, {1, 2}), Record(0, 0x20, {3}), ":00000001FF"};
  for (const char* end : {"\n", "\r\n", "\r"}) {
    std::string text;
    for (const auto& l : lines) text += l + end;
    // The result must be 0 for LF, CRLF and a bare CR, because the end record comes last in each.
    EXPECT_EQ(LoadText(text), 0) << "line end " << int(end[0]);
    EXPECT_EQ(Buffer(), Erased(size, {{0, 1}, {1, 2}, {0x20, 3}}));
    // Without the last line end, and with an extra one that makes an empty line.
    EXPECT_EQ(LoadText(text.substr(0, text.size() - std::strlen(end))), 0);
    // A line end after the last line makes an empty final line, which counts as malformed (-1),
    // just as it does after the end record above.
    EXPECT_EQ(LoadText(text + end), -1);
  }
}

TEST_F(HexFile, BiggerBufferIntoSmallerOneStopsAtTheFirstRecordBeyond) {
  constexpr int big = ItemOf("24x512"), small = ItemOf("24x00/01");
  ASSERT_GT(ChipSize(big), ChipSize(small));
  ChooseChip(big);
  const auto bytes = Pattern(ChipSize(big));
  Fill(*form->StringGrid1, bytes);
  form->SaveHexFile(Path("big.hex"));
  ChooseChip(small);
  // The saved file's first record past the small buffer stops the load. Because records are
  // 16-byte rows, every byte up to the small chip's size is still stored.
  EXPECT_EQ(form->LoadHexFile(Path("big.hex")), -3);
  EXPECT_EQ(Buffer(), std::vector<uint8_t>(bytes.begin(), bytes.begin() + ChipSize(small)));
}

// Address records set the base of the data records after them; they store nothing themselves.
TEST_F(HexFile, AddressRecordsPlaceTheDataAndStoreNothing) {
  const std::string data = Record(0, 0x0004, {0xD0, 0xD1});
  struct Case {
    const char* what;
    int chip;
    std::string text;
    int32_t result;
    // SIZE_MAX marks cases where the data record stores nothing. A record that does not fit
    // entirely is rejected whole, not partly written.
    size_t at;  // where the data record's bytes land, or none
  } cases[] = {
      {"linear 0000", 6, Record(4, 0, {0x00, 0x00}) + "\n" + data + "\n", 2, 4},
      {"linear 0001 past 64 KiB", 15, Record(4, 0, {0x00, 0x01}) + "\n" + data + "\n", -3, SIZE_MAX},
      {"segment 0010 is 0100", 8, Record(2, 0, {0x00, 0x10}) + "\n" + data + "\n", 2, 0x104},
      {"segment 1000 is 64 KiB", 15, Record(2, 0, {0x10, 0x00}) + "\n" + data + "\n", -3, SIZE_MAX},
      {"segment FFFF ends past 64 KiB", 15, Record(2, 0, {0xFF, 0xFF}) + "\n" + Record(0, 0x0C, {1}) + "\n", -3,
       SIZE_MAX},
      {"segment 0FFF, two bytes from FFFF", 15,
       Record(2, 0, {0x0F, 0xFF}) + "\n" + Record(0, 0x000F, {0xD0, 0xD1}) + "\n", -3, SIZE_MAX},
      {"linear then back to 0", 6, Record(4, 0, {0x00, 0x01}) + "\n" + Record(4, 0, {0x00, 0x00}) + "\n" + data + "\n",
       2, 4},
      {"start segment address", 6, Record(3, 0, {0x12, 0x34, 0x56, 0x78}) + "\n" + data + "\n", 2, 4},
      {"start linear address", 6, Record(5, 0, {0x12, 0x34, 0x56, 0x78}) + "\n" + data + "\n", 2, 4},
      {"unknown type", 6, Record(7, 0, {0xEE, 0xEE}) + "\n", 2, SIZE_MAX},
      {"linear address of count 4", 6, Record(4, 0, {0, 0, 0, 0}) + "\n" + data + "\n", -1, SIZE_MAX},
      {"segment address of count 1", 6, Record(2, 0, {0}) + "\n" + data + "\n", -1, SIZE_MAX},
  };
  for (const Case& c : cases) {
    ChooseChip(c.chip);
    EXPECT_EQ(LoadText(c.text), c.result) << c.what;
    auto expected = Erased(static_cast<size_t>(BufferSize));
    if (c.at != SIZE_MAX) {
      expected[c.at] = 0xD0;
      expected[c.at + 1] = 0xD1;
    }
    EXPECT_EQ(Buffer(), expected) << c.what;
  }
  // The last byte of the largest buffer through a linear base.
  ChooseChip(15);
  // Linear base 0 plus address 0xFFFF reaches the final byte of the 65536-byte buffer, and the
  // result is that record's count of 1.
  EXPECT_EQ(LoadText(Record(4, 0, {0, 0}) + "\n" + Record(0, 0xFFFF, {0x5A}) + "\n"), 1);
  EXPECT_EQ(Buffer().back(), 0x5A);
}

TEST_F(HexFile, NonHexadecimalFieldEndsTheLoadWithTheRecordsBeforeStored) {
  const std::string a = Record(0, 0, {0xA0});
  try {
    LoadText(a + "\n" + Record(0, 0x10, {1}) + " \n");
    FAIL() << "no conversion error";
  } catch (const EConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("línea 2"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Buffer(), Erased(static_cast<size_t>(ChipSize(kItemAtStart)), {{0, 0xA0}}));
}

TEST_F(HexFile, EmptyFileEndsWithTheIndexErrorAndAClearedBuffer) {
  Fill(*form->StringGrid1, {0x12});
  // Without even one line, the reader raises a file error rather than returning -1, but it has
  // already cleared the old 0x12.
  EXPECT_THROW(LoadText(""), EFileError);
  EXPECT_EQ(Buffer(), Erased(static_cast<size_t>(ChipSize(kItemAtStart))));
}

// The reader takes of a line only what its fields need: a file of one line of 200 MB of NUL bytes
// ends at its first character.
TEST_F(HexFile, HugeLineThatDoesNotBeginWithAColonEndsAtOnce) {
  { std::ofstream out(Path("sparse.hex")); }
  // resize_file extends the empty file with zero bytes, giving a 200 MiB line whose first
  // character is not a colon.
  std::filesystem::resize_file(Path("sparse.hex"), 200u << 20);
  int32_t r = 0;
  EXPECT_LT(BytesReadBy([&] { r = form->LoadHexFile(Path("sparse.hex")); }), 1u << 20);
  EXPECT_EQ(r, -1);
}

// Whatever lies between the data and the last two characters is skipped, however long.
TEST_F(HexFile, LongLinesReadTheirFieldsAndTheirLastTwoCharacters) {
  const std::string a = Record(0, 0x0000, {0xA0, 0xA1});
  const std::string full = Record(0, 0x0010, std::vector<uint8_t>(255, 0x5A));
  // As long a record from the start buffer's last row goes past it.
  const std::string past =
      Record(0, static_cast<uint16_t>(ChipSize(kItemAtStart) - 16), std::vector<uint8_t>(255, 0x5A));
  const std::string between(3u << 20, 'x');
  // The padding in the first line is ignored, so its checksum still matches. The 255-byte record
  // that follows starts 16 bytes before the buffer's end and overflows, giving -3.
  EXPECT_EQ(LoadText(a.substr(0, a.size() - 2) + between + a.substr(a.size() - 2) + "\r\n" + past + "\n"), -3);
  EXPECT_EQ(Buffer(), Erased(static_cast<size_t>(ChipSize(kItemAtStart)), {{0, 0xA0}, {1, 0xA1}}));
  ChooseChip(3);
  // Chip 3 must have room for 0x10 + 255 bytes. The record has no line end, which is accepted.
  EXPECT_EQ(LoadText(full.substr(0, full.size() - 2) + between + full.substr(full.size() - 2)), 255);
  EXPECT_EQ(Buffer()[0x10 + 254], 0x5A);
  // Record a sums to 0x143, so its checksum is BD; 5E does not match and gives -2.
  EXPECT_EQ(LoadText(a.substr(0, a.size() - 2) + between + "5E\n"), -2);
  // When nothing follows the padding, the last two characters are "xx", which fails conversion.
  EXPECT_THROW(LoadText(a + between + "\n"), EConvertError);
}

// The reader takes the file in blocks of 16 KiB: a checksum that a block boundary splits, or that
// begins a block, is read whole, and the line after it from its start.
TEST_F(HexFile, ChecksumAcrossTheReadBlockBoundary) {
  constexpr size_t kReadBlock = 16384;
  ChooseChip(ItemOf("AT89C2051"));  // room for a 255-byte record
  const auto data = Pattern(255, 21);
  const std::string full = Record(0, 0x0000, data);
  const std::string body = full.substr(0, full.size() - 2), sum = full.substr(full.size() - 2);
  // The bad checksum is the correct one plus 1, kept within a byte.
  const std::string badSum = IntToHex(static_cast<uint32_t>(HexToInt(sum) + 1) & 0xFF, 2);
  const std::string after = Record(0, 0x0100, {0x77});
  auto expected = Erased(2048, {{0x100, 0x77}});
  std::copy(data.begin(), data.end(), expected.begin());
  struct Case {
    const char* what;
    size_t sumAt;  // the offset of the checksum's first character in the file
  } cases[] = {
      {"split between the two characters", kReadBlock - 1},
      {"split right before them", kReadBlock},
      {"split right after them", kReadBlock - 2},
  };
  for (const Case& c : cases) {
    // The padding of 'x' puts the checksum's first character exactly at sumAt.
    const std::string line = body + std::string(c.sumAt - body.size(), 'x');
    // The body of a 255-byte record is 519 characters, so the checksum field alone would end at
    // 521.
    ASSERT_GT(line.size() + 2, 521u);
    EXPECT_EQ(LoadText(line + sum + "\n" + after + "\n"), 1) << c.what;
    EXPECT_EQ(Buffer(), expected) << c.what;
    EXPECT_EQ(LoadText(line + sum + "\n"), 255) << c.what;
    EXPECT_EQ(LoadText(line + badSum + "\n" + after + "\n"), -2) << c.what;
    // The bad checksum stops the load before its record is stored and before the following record
    // is read, so the buffer stays fully erased.
    EXPECT_EQ(Buffer(), Erased(2048)) << c.what;
  }
}

TEST_F(HexFile, BadCellLeavesTheExistingFileUnchanged) {
  WriteText(Path("keep.hex"), "old contents\n");
  form->StringGrid1->SetCell(5, 3, "G1");
  // "G1" is not a hexadecimal byte, so the save throws, and the file that already exists keeps its
  // old contents.
  EXPECT_THROW(form->SaveHexFile(Path("keep.hex")), EConvertError);
  EXPECT_EQ(ReadText(Path("keep.hex")), "old contents\n");
}

TEST_F(HexFile, WriteFailureRaisesTheFileError) {
  // Writing to /dev/full fails with no space left, so the save reports a file error. The next two
  // lines cover a directory path and a path whose folder is missing.
  std::filesystem::create_symlink("/dev/full", Path("full.hex"));
  EXPECT_THROW(form->SaveHexFile(Path("full.hex")), EFileError);
  EXPECT_THROW(form->SaveHexFile(dir.string() + "/"), EFileError);
  EXPECT_THROW(form->SaveHexFile(Path("missing/x.hex")), EFileError);
}
