// "Comparar": the prompt, the answers it takes, and the three outcomes with their rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/ChipFacts.h"
#include "support/ProgramFixture.h"
#include "toolkit/Convert.h"

using namespace tk;

class Compare : public ProgramFixture {
 protected:
  // The messages of one compare run from the menu with the answer typed (nothing: cancelled).
  std::vector<std::string> Run(std::optional<std::string> answer) {
    // Clear empties the recorded messages so that only this run's are returned; a nullopt answer
    // stands for cancelling the prompt.
    ui->Clear();
    ui->Inputs.push_back(std::move(answer));
    form->MenuItem15->UserClick();
    return ui->Messages();
  }
  // The EEPROM after this one in the list, going round, whose size differs; -1 when all have its size.
  static int NextOfAnotherSize(int chip) {
    // The walk wraps round the EEPROMs and stops before a full turn, so the chip itself is never
    // returned: at the last EEPROM, step 1 gives offset eeproms % eeproms = 0, the first.
    const int eeproms = kChipItemCount - kItemFirstEeprom;
    for (int step = 1; step < eeproms; ++step) {
      const int other = kItemFirstEeprom + (chip - kItemFirstEeprom + step) % eeproms;
      if (ChipSize(other) != ChipSize(chip)) return other;
    }
    return -1;
  }
  // Gives a buffer a chip by showing its page and choosing the chip there.
  void ChipFor(int buffer, int chip) {
    // Page index is buffer - 1, and ChooseChip acts on the buffer whose page is shown.
    form->PageControl1->UserSelectPage(buffer - 1);
    ChooseChip(chip);
  }
  using Msgs = std::vector<std::string>;
};

TEST_F(Compare, PromptNamesTheBufferShownAndTakesTheMenuCaption) {
  form->PageControl1->UserSelectPage(1);
  ui->Inputs.push_back(std::nullopt);
  form->ToolButton5->UserClick();
  ui->Inputs.push_back(std::nullopt);
  form->MenuItem15->UserClick();
  // The toolbar button and the menu item raise the same prompt, naming buffer 2, the one shown;
  // each cancel ends after the prompt, leaving two entries.
  std::vector<headless::Shown> expected(
      2, headless::Shown{TMsgKind::Confirmation, "Comparar: Comparar buffer 2 con el buffer número:"});
  EXPECT_EQ(ui->Transcript, expected) << "cancel shows nothing more";
}

TEST_F(Compare, ItselfAndErasedBuffersOfOneSizeAreEqual) {
  // All three buffers start erased on the same chip, so any of them equals buffer 1; "+2" and "02"
  // are read as 2.
  EXPECT_EQ(Run("1"), Msgs{"Iguales"});
  EXPECT_EQ(Run("3"), Msgs{"Iguales"});
  EXPECT_EQ(Run("+2"), Msgs{"Iguales"});
  EXPECT_EQ(Run("02"), Msgs{"Iguales"});
}

TEST_F(Compare, EqualUpToTheSmallerBufferQuotesItsLastRow) {
  // The last row of the smaller buffer.
  const auto lastRow = [](int a, int b) {
    // The quoted row is the smaller buffer's last one: size minus 16, in four hex digits; 24x08's
    // 1024 bytes give 1008 = 0x03F0, "03F0".
    return "Iguales hasta la fila: " + IntToHex(std::min(ChipSize(a), ChipSize(b)) - 16, 4);
  };
  const int a = ItemOf("24x08"), b = NextOfAnotherSize(a);
  ASSERT_GE(b, 0) << "every EEPROM of the list has the size of " << CaptionOf(a);
  ChipFor(1, a);
  ChipFor(2, b);
  form->PageControl1->UserSelectPage(0);
  EXPECT_EQ(Run("2"), Msgs{lastRow(a, b)});
  form->PageControl1->UserSelectPage(1);
  EXPECT_EQ(Run("1"), Msgs{lastRow(a, b)});

  const int c = kItemAtStart, d = NextOfAnotherSize(c);
  ASSERT_GE(d, 0) << "every EEPROM of the list has the size of " << CaptionOf(c);
  ChipFor(1, c);
  ChipFor(3, d);
  EXPECT_EQ(Run("1"), Msgs{lastRow(c, d)});
}

TEST_F(Compare, FirstDifferingRowIsQuoted) {
  // Row 2 starts at 0x20 and column 1 is offset 0, so column 6 is 0x25; the message quotes the
  // row, 0020.
  form->StringGrid2->SetCell(6, 2, "00");  // address 0x25
  EXPECT_EQ(Run("2"), Msgs{"Diferentes en la fila: 0020"});

  form->StringGrid2->SetCell(6, 2, "ff");
  EXPECT_EQ(Run("2"), Msgs{"Diferentes en la fila: 0020"}) << "letter case counts";

  form->StringGrid2->SetCell(6, 2, "FF");
  form->StringGrid1->SetCell(3, 5, "0a");
  form->StringGrid2->SetCell(3, 5, "0A");
  EXPECT_EQ(Run("2"), Msgs{"Diferentes en la fila: 0050"});

  form->StringGrid1->SetCell(3, 5, "zz");
  form->StringGrid2->SetCell(3, 5, "zz");
  EXPECT_EQ(Run("2"), Msgs{"Iguales"}) << "cells are compared as texts, not read as bytes";

  form->StringGrid2->SetCell(0, 0, "0001");
  EXPECT_EQ(Run("2"), Msgs{"Diferentes en la fila: 0000"}) << "the address cell counts";

  // Item 15 is the largest EEPROM: buffer 3 becomes far bigger than buffer 1, and a byte in its
  // first row differs.
  ChipFor(3, 15);
  form->StringGrid3->SetCell(16, 0, "00");
  form->PageControl1->UserSelectPage(0);
  EXPECT_EQ(Run("3"), Msgs{"Diferentes en la fila: 0000"}) << "whatever the sizes";
  EXPECT_TRUE(ui->Errors().empty());
}

TEST_F(Compare, LargestBuffersDifferingInTheLastByte) {
  ChipFor(1, 15);
  ChipFor(2, 15);
  // Column 16 of row 4095 is the buffer's last byte; its row is 4095 * 16 = 0xFFF0.
  form->StringGrid2->SetCell(16, 4095, "FE");
  form->PageControl1->UserSelectPage(0);
  EXPECT_EQ(Run("2"), Msgs{"Diferentes en la fila: FFF0"});
}

TEST_F(Compare, AnswersOtherThanOneTwoOrThreeAreRefused) {
  form->StringGrid2->SetCell(1, 0, "00");
  for (const char* answer :
       {"0", "4", "257", "-1", "a", " ", " 2", "2 ", "$2", "2.0", "+", "-", "99999999999", "4294967298"}) {
    EXPECT_EQ(Run(answer), Msgs{"Entrada debe ser 1, 2 ó 3."}) << "answer '" << answer << "'";
  }
}

TEST_F(Compare, EmptyAnswerAndCancelEndSilently) {
  EXPECT_TRUE(Run("").empty());
  EXPECT_TRUE(Run(std::nullopt).empty());
  // Run clears the transcript, so after the cancelled run it holds only that run's prompt.
  EXPECT_EQ(ui->Transcript.size(), 1u) << "only the prompt";
}
