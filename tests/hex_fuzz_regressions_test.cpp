// The inputs kept in fuzz/regressions (faults the HEX reader fuzzer found, and lines that once
// read past their end) load into every buffer size without a fault.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/ProgramFixture.h"
#include "toolkit/Exceptions.h"

class HexFuzzRegressions : public ProgramFixture {};

TEST_F(HexFuzzRegressions, LoadWithAResultCodeOrAReadError) {
  const auto folder = std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "regressions";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  int inputs = 0;
  for (int chip : {6, 10, 15}) {
    ChooseChip(chip);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      ++inputs;
      int32_t r = 0;
      try {
        r = form->LoadHexFile(entry.path().string());
      } catch (const tk::EConvertError&) {
      } catch (const tk::EFileError&) {
      }
      EXPECT_GE(r, -3) << entry.path();
      EXPECT_EQ(form->StringGrid1->RowCount(), BufferSize / 16) << entry.path();
    }
  }
  EXPECT_GT(inputs, 0);
}
