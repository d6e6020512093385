// "Rellenar": ranges, bounds, Cancel, and the values the dialog keeps between uses.
#include <gtest/gtest.h>

#include "support/ChipFacts.h"
#include "support/FillDialogScript.h"
#include "support/ProgramFixture.h"
#include "toolkit/Convert.h"

using namespace tk;

class FillCommand : public ProgramFixture {
 protected:
  // The fill as the user runs it from the menu, with the range and the byte typed in.
  void FillRange(int start, int end, int value) {
    // The end is set before the start because the dialog resets the start to 0 whenever the start
    // exceeds the end. If the start were typed first, a new end below it would zero the start.
    // Typed last, the start is checked against the end just set.
    ScriptFillDialog(*ui, [=](TFormFill& d) {
      d.SpinEdit2->UserSetValue(end);
      d.SpinEdit1->UserSetValue(start);
      d.SpinEdit3->UserSetValue(value);
    });
    form->MenuItem16->UserClick();
  }
  static void ExpectAddressColumn(const TStringGrid& g) {
    // Row r must read r*16 as four hex digits: row 0x25 reads 0250.
    for (int r = 0; r < g.RowCount(); ++r) ASSERT_EQ(g.Cell(0, r), IntToHex(static_cast<uint32_t>(r) * 16, 4));
  }
};

// The dialog's start values are range 0 to 65535 and byte 0. Accepted unchanged, they must fill
// every byte of the buffer with 0, for both the 24x00/01 and the 24x512.
TEST_F(FillCommand, StartValuesFillTheWholeBufferOfTheSmallestAndTheLargestChip) {
  for (int chip : {ItemOf("24x00/01"), ItemOf("24x512")}) {
    ChooseChip(chip);
    TStringGrid& g = *form->StringGrid1;
    TFormFill* seen = nullptr;
    ScriptFillDialog(*ui, [&](TFormFill& d) { seen = &d; });
    form->MenuItem16->UserClick();
    ASSERT_EQ(seen, FormFill);
    std::vector<uint8_t> bytes = Bytes(g);
    EXPECT_EQ(bytes.size(), static_cast<size_t>(BufferSize));
    // The end 65535 is cut at the buffer's end, so the number of zeros equals the buffer size and
    // no index error appears.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), BufferSize) << "chip " << chip;
    ExpectAddressColumn(g);
  }
  EXPECT_TRUE(ui->Transcript.empty());
}

TEST_F(FillCommand, FillsExactlyTheRangeCutAtTheBuffersEnd) {
  const int end = ChipSize(kItemAtStart) - 1;  // the buffer's last address
  struct Case {
    int start, end;
    int first, last;  // addresses written; last < first: none
  } cases[] = {{16, 31, 16, 31},       {15, 16, 15, 16},        {5, 5, 5, 5},
               {100, 65535, 100, end}, {end + 73, 65535, 1, 0}, {end, end, end, end}};
  // Each case starts from a new, all-FF buffer. A start past the buffer's end, such as end + 73,
  // writes nothing.
  for (const Case& c : cases) {
    form->MenuItemNewClick(nullptr);
    FillRange(c.start, c.end, 0x3C);
    std::vector<uint8_t> bytes = Bytes(*form->StringGrid1);
    for (int a = 0; a <= end; ++a)
      ASSERT_EQ(bytes[static_cast<size_t>(a)], a >= c.first && a <= c.last ? 0x3C : 0xFF)
          << "range " << c.start << ".." << c.end << ", address " << a;
    ExpectAddressColumn(*form->StringGrid1);
  }
  EXPECT_TRUE(ui->Transcript.empty()) << "no message, no index error";
  // Even with ranges running to 65535, the fill adds no rows to the grid.
  EXPECT_EQ(form->StringGrid1->RowCount(), RowsOf(kItemAtStart));
}

TEST_F(FillCommand, StartBeyondTheEndLeavesTheCursorOnTheStart) {
  // The fill leaves the cursor at row start/16, column start%16. This is the form the grid tests
  // set before Ins_DataExecute, which moves one cell and then writes.
  const int start = ChipSize(kItemAtStart) + 72;
  FillRange(start, 65535, 1);
  EXPECT_EQ(GridRow, start / 16);
  EXPECT_EQ(GridCol, start % 16);
}

TEST_F(FillCommand, ActsOnTheBufferShownAndKeepsItsNameAndChip) {
  // Page 2 shows StringGrid3. Columns 1 and 16 of row 0 are addresses 0 and 15, row 1 starts at
  // address 16, and Buffer 1 stays FF.
  form->PageControl1->UserSelectPage(2);
  form->StringGrid3->Hint = "x.hex";
  FillRange(0, 15, 0xAA);
  EXPECT_EQ(form->StringGrid3->Cell(1, 0), "AA");
  EXPECT_EQ(form->StringGrid3->Cell(16, 0), "AA");
  EXPECT_EQ(form->StringGrid3->Cell(1, 1), "FF");
  EXPECT_EQ(form->StringGrid1->Cell(1, 0), "FF");
  EXPECT_EQ(form->StringGrid3->Hint, "x.hex");
  EXPECT_EQ(form->StringGrid3->Tag, 6);
}

TEST_F(FillCommand, CancelChangesNothingAndKeepsTheValuesEntered) {
  // FormFill is the same object on every opening. So Cancel leaves the buffer FF, yet the dialog
  // still holds start 3 and byte 7 afterwards.
  ScriptFillDialog(
      *ui,
      [](TFormFill& d) {
        d.SpinEdit1->UserSetValue(3);
        d.SpinEdit3->UserSetValue(7);
      },
      Press::Cancel);
  form->MenuItem16->UserClick();
  for (uint8_t b : Bytes(*form->StringGrid1)) ASSERT_EQ(b, 0xFF);
  EXPECT_EQ(FormFill->SpinEdit1->Value(), 3);
  EXPECT_EQ(FormFill->SpinEdit3->Value(), 7);

  // Closed by its window: no result 1 either.
  ui->ModalActions.push_back([](TForm& f) { f.Close(); });
  // Closing the window gives a result other than 1, the OK button's ModalResult, so the toolbar's
  // fill writes nothing.
  form->ToolButton7->UserClick();
  for (uint8_t b : Bytes(*form->StringGrid1)) ASSERT_EQ(b, 0xFF);
}

TEST_F(FillCommand, ValuesCarryOverBetweenFillAndSearch) {
  // 85 is 0x55, the letter U. The search from MenuItem19 shows that value and hides the range
  // group; the next fill shows 16..40 again at height 214.
  FillRange(16, 40, 85);
  int searchValue = -1;
  std::string hex, character;
  bool rangeShown = true;
  ScriptFillDialog(
      *ui,
      [&](TFormFill& d) {
        searchValue = d.SpinEdit3->Value();
        hex = d.LabeledEdit1->Text();
        character = d.LabeledEdit2->Text();
        rangeShown = d.GroupBox1->Visible();
      },
      Press::Cancel);
  form->MenuItem19->UserClick();
  EXPECT_EQ(searchValue, 85);
  EXPECT_EQ(hex, "55");
  EXPECT_EQ(character, "U");
  EXPECT_FALSE(rangeShown);

  int start = -1, end = -1;
  std::string caption;
  int height = 0;
  ScriptFillDialog(
      *ui,
      [&](TFormFill& d) {
        start = d.SpinEdit1->Value();
        end = d.SpinEdit2->Value();
        rangeShown = d.GroupBox1->Visible();
        caption = d.Caption();
        height = d.Height;
      },
      Press::Cancel);
  form->ToolButton7->UserClick();
  EXPECT_EQ(start, 16);
  EXPECT_EQ(end, 40);
  EXPECT_TRUE(rangeShown);
  EXPECT_EQ(caption, "Rellenar") << "the menu item's caption, also from the toolbar";
  EXPECT_EQ(height, 214);
}

TEST_F(FillCommand, FillModeShowsTheRangeAndFocusesTheStart) {
  // Calling Execute with the search caption and height leaves the dialog in search mode. The menu
  // must then restore fill mode, with BitBtn1 at 214 - 30 - 5 = 179.
  FormFill->Execute("Buscar", TFormFill::kSearchHeight, false);  // leave it in search mode first
  ui->Unanswered.clear();
  ScriptFillDialog(
      *ui,
      [](TFormFill& d) {
        EXPECT_TRUE(d.Showing());
        EXPECT_EQ(d.Caption(), "Rellenar");
        EXPECT_EQ(d.Height, 214);
        EXPECT_TRUE(d.GroupBox1->Visible());
        EXPECT_EQ(d.ActiveControl(), d.SpinEdit1);
        EXPECT_EQ(d.BitBtn1->Top, 179);
      },
      Press::Cancel);
  form->MenuItem16->UserClick();
  EXPECT_FALSE(FormFill->Showing()) << "hidden between uses";
}

TEST_F(FillCommand, BadHexTextLeavesTheValueThatTheFillWrites) {
  // The byte 0x21 and end 0 are set before the bad text G. G is reported and leaves 0x21, so only
  // address 0 gets 21.
  ScriptFillDialog(*ui, [](TFormFill& d) {
    d.SpinEdit3->UserSetValue(0x21);
    d.SpinEdit2->UserSetValue(0);
    d.LabeledEdit1->UserSetText("G");
  });
  form->MenuItem16->UserClick();
  EXPECT_EQ(ui->Messages(), std::vector<std::string>{"Número no es Hexadecimal: G"});
  EXPECT_EQ(form->StringGrid1->Cell(1, 0), "21");
  EXPECT_EQ(form->StringGrid1->Cell(2, 0), "FF");
}
