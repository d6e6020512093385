// Intel HEX files made by other tools (sdcc, srec_cat) load, and save as binary byte for byte
// equal to what srec_cat and objcopy make of them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/ChipFacts.h"
#include "support/FileFixture.h"

class ToolFiles : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    for (const char* tool : {"sdcc", "srec_cat", "objcopy"})
      if (std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << tool << " is not installed";
  }
  // Runs a shell command in the temporary folder.
  void Run(const std::string& command) {
    const std::string line = "cd '" + dir.string() + "' && " + command + " >cmd.log 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << command << "\n" << ReadText(Path("cmd.log"));
  }
  // Loads `hex` into a buffer of `chip`, expecting success, and saves it as binary.
  std::vector<uint8_t> ThroughTheBuffer(const std::string& hex, int chip) {
    ChooseChip(chip);
    form->LoadFile(Path(hex));
    EXPECT_TRUE(ui->Transcript.empty()) << hex << ": " << (ui->Transcript.empty() ? "" : ui->Transcript[0].Text);
    EXPECT_EQ(PanelName(), Path(hex));
    form->SaveFile(Path("ours.bin"));
    return ReadBytes(Path("ours.bin"));
  }
  // What srec_cat and objcopy make of `hex` as a binary image of `size` bytes filled with FF.
  void ExpectSameAsTheTools(const std::string& hex, const std::vector<uint8_t>& ours) {
    const std::string size = std::to_string(ours.size());
    Run("srec_cat " + hex + " -intel -fill 0xFF 0 " + size + " -o srec.bin -binary");
    EXPECT_EQ(ReadBytes(Path("srec.bin")), ours) << hex;
    // objcopy's image starts at the lowest address (0 in these files) and ends at the highest.
    Run("objcopy -I ihex -O binary --gap-fill 0xff " + hex + " objcopy.bin");
    auto objcopy = ReadBytes(Path("objcopy.bin"));
    ASSERT_LE(objcopy.size(), ours.size());
    objcopy.resize(ours.size(), 0xFF);
    EXPECT_EQ(objcopy, ours) << hex;
  }
};

TEST_F(ToolFiles, SdccProgram) {
  WriteText(Path("blink.c"),
            "#include <8051.h>\n"
            "static const unsigned char table[] = {1, 2, 3, 5, 8, 13, 21, 34};\n"
            "void main(void) {\n"
            "  unsigned char i;\n"
            "  for (;;)\n"
            "    for (i = 0; i < sizeof table; i++) P1 = table[i] ^ P3;\n"
            "}\n");
  constexpr int chip = ItemOf("AT89C2051");
  const size_t size = static_cast<size_t>(ChipSize(chip));
  Run("sdcc -mmcs51 --code-size " + std::to_string(size) + " blink.c && cp blink.ihx blink.hex");
  const auto ours = ThroughTheBuffer("blink.hex", chip);
  ASSERT_EQ(ours.size(), size);
  EXPECT_NE(ours, std::vector<uint8_t>(size, 0xFF));
  ExpectSameAsTheTools("blink.hex", ours);
}

TEST_F(ToolFiles, SrecCatRecordLengthsLineEndsAndAddressRecords) {
  WriteBytes(Path("low.bin"), Pattern(3000, 1));
  WriteBytes(Path("high.bin"), Pattern(65536 - 0xC000 - 5, 2));
  // Two blocks with a gap between them; the second reaches FFFA.
  const std::string in = "low.bin -binary high.bin -binary -offset 0xC000";
  struct Case {
    const char* name;
    const char* options;
  } cases[] = {
      {"obs1.hex", "-obs=1"},
      {"obs32.hex", "-obs=32"},
      {"obs255.hex", "-obs=255"},
      {"crlf.hex", "-crlf"},
      {"linear.hex", "-address-length=4"},   // extended linear address records
      {"segment.hex", "-address-length=3"},  // extended segment address records
      {"lower.hex", "-obs=16"},
  };
  for (const Case& c : cases) {
    Run("srec_cat " + in + " -o " + c.name + " -intel " + c.options);
    if (std::string(c.name) == "lower.hex") Run("tr A-F a-f <lower.hex >l && mv l lower.hex");
    const auto ours = ThroughTheBuffer(c.name, 15);  // 24x512
    ASSERT_EQ(ours.size(), 65536u) << c.name;
    ExpectSameAsTheTools(c.name, ours);
  }
  EXPECT_NE(ReadText(Path("crlf.hex")).find("\r\n"), std::string::npos);
  EXPECT_NE(ReadText(Path("linear.hex")).find(":020000040000FA"), std::string::npos);
  EXPECT_NE(ReadText(Path("segment.hex")).find(":020000020000FC"), std::string::npos);
}

TEST_F(ToolFiles, DataAboveSixtyFourKibIsTooBigForEveryChip) {
  WriteBytes(Path("a.bin"), Pattern(64, 3));
  Run("srec_cat a.bin -binary -offset 0x10000 -o above.hex -intel");
  ChooseChip(15);
  form->LoadFile(Path("above.hex"));
  EXPECT_EQ(ui->Messages(), std::vector<std::string>{"Lectura incompleta del archivo : " + Path("above.hex") +
                                                     "\nEs más grande que 65536 Bytes"});
  EXPECT_EQ(Buffer(), std::vector<uint8_t>(65536, 0xFF)) << "nothing is folded onto low addresses";
}
