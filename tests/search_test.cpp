// "Buscar": the walk over the buffer shown, its questions, the selected cell and how it ends.
#include <gtest/gtest.h>

#include "support/ChipFacts.h"
#include "support/FillDialogScript.h"
#include "support/ProgramFixture.h"

using namespace tk;

// These helpers start a search through the fill dialog in search mode and read back the
// confirmations and grid selections it leaves.
class Search : public ProgramFixture {
 protected:
  // Starts the search from the menu for a byte typed in the decimal field.
  void SearchFor(int value) {
    // The dialog script is queued before the menu click that opens the dialog, and it sets only
    // the decimal field SpinEdit3.
    ScriptFillDialog(*ui, [=](TFormFill& d) { d.SpinEdit3->UserSetValue(value); });
    form->MenuItem19->UserClick();
  }
  // Rows and places are zero-based, and the place is the grid column minus one. Cell column 6, row
  // 2 reads "Fila: 2 Columna: 5".
  static std::string Question(int row, int place) {
    return "Encontrado en la Fila: " + std::to_string(row) + " Columna: " + std::to_string(place) +
           "\n¿Desea continuar buscando?";
  }
  std::vector<std::string> Questions() const { return ui->Texts(TMsgKind::Confirmation); }
  void ExpectSelected(const TStringGrid& g, int col, int row) {
    EXPECT_EQ(g.Col(), col);
    EXPECT_EQ(g.Row(), row);
  }
};

// In an erased buffer every byte is 255, so each address a asks once, at row a / 16 and place a %
// 16. For example, a = 37 gives row 2, place 5. Answering Yes throughout ends with the closing
// message and the last cell selected.
TEST_F(Search, ErasedBufferAsksAtEveryByteAndThenEnds) {
  const int size = ChipSize(kItemAtStart);
  ui->Answers.assign(static_cast<size_t>(size), mrYes);
  SearchFor(255);
  std::vector<std::string> expected;
  for (int a = 0; a < size; ++a) expected.push_back(Question(a / 16, a % 16));
  EXPECT_EQ(Questions(), expected);
  EXPECT_EQ(ui->Messages(), std::vector<std::string>{"Fin de la búsqueda."});
  EXPECT_EQ(ui->Transcript.back().Text, "Fin de la búsqueda.");
  ExpectSelected(*form->StringGrid1, 16, RowsOf(kItemAtStart) - 1);
}

// The first No ends the search with the hit cell selected and no closing message.
TEST_F(Search, NoStopsAtOnceWithoutClosingMessage) {
  ui->Answers = {mrNo};
  SearchFor(255);
  EXPECT_EQ(Questions(), std::vector<std::string>{Question(0, 0)});
  EXPECT_TRUE(ui->Messages().empty());
  ExpectSelected(*form->StringGrid1, 1, 0);
}

// The walk covers the grid of the page shown, here StringGrid3, and leaves StringGrid1's selection
// alone. Hits come in address order, so 0x1F at row 1, place 15 comes before 0x25, even though it
// was set second.
TEST_F(Search, ReportsRowAndPlaceAndSelectsTheCell) {
  const int lastRow = RowsOf(kItemAtStart) - 1;
  form->PageControl1->UserSelectPage(2);
  Fill(*form->StringGrid3, std::vector<uint8_t>(static_cast<size_t>(ChipSize(kItemAtStart)), 0));
  form->StringGrid3->SetCell(6, 2, "AB");         // 0x25
  form->StringGrid3->SetCell(16, 1, "ab");        // 0x1F, read in either case
  form->StringGrid3->SetCell(16, lastRow, "AB");  // the last byte
  ui->Answers = {mrYes, mrYes, mrYes};
  SearchFor(0xAB);
  EXPECT_EQ(Questions(), (std::vector<std::string>{Question(1, 15), Question(2, 5), Question(lastRow, 15)}));
  EXPECT_EQ(ui->Messages(), std::vector<std::string>{"Fin de la búsqueda."});
  ExpectSelected(*form->StringGrid3, 16, lastRow);
  ExpectSelected(*form->StringGrid1, 1, 0);

  ui->Clear();
  // A No at the second hit leaves that hit's cell, column 6 row 2, selected.
  ui->Answers = {mrYes, mrNo};
  SearchFor(0xAB);
  EXPECT_EQ(Questions(), (std::vector<std::string>{Question(1, 15), Question(2, 5)}));
  ExpectSelected(*form->StringGrid3, 6, 2);
  EXPECT_TRUE(ui->Messages().empty());
}

TEST_F(Search, QuestionClosedWithoutAnswerGoesOn) {
  // mrNone, the question closed without an answer, continues the walk like Yes.
  ui->Answers = {mrNone, mrYes};
  form->StringGrid1->SetCell(1, 0, "00");
  form->StringGrid1->SetCell(2, 3, "00");
  SearchFor(0);
  EXPECT_EQ(Questions(), (std::vector<std::string>{Question(0, 0), Question(3, 1)}));
  EXPECT_EQ(ui->Messages(), std::vector<std::string>{"Fin de la búsqueda."});

  // The closing message follows a last Yes only: a last question closed without one ends silently.
  ui->Clear();
  ui->Answers = {mrYes, mrNone};
  SearchFor(0);
  EXPECT_EQ(Questions().size(), 2u);
  EXPECT_TRUE(ui->Messages().empty());
}

// With no hit, the selection stays at the first cell while the cursor ends on the last row with
// GridEnd set.
TEST_F(Search, NoHitEndsWithTheClosingMessage) {
  SearchFor(0x42);
  EXPECT_TRUE(Questions().empty());
  EXPECT_EQ(ui->Messages(), std::vector<std::string>{"Fin de la búsqueda."});
  ExpectSelected(*form->StringGrid1, 1, 0);
  EXPECT_EQ(GridRow, RowsOf(kItemAtStart) - 1) << "the cursor stays where the walk ended";
  EXPECT_TRUE(GridEnd);
}

// The unreadable "ZZ" at column 4, row 2 ends the walk before the 0x42 at column 5, and it leaves
// GridCol and GridRow on the bad cell.
TEST_F(Search, BadCellEndsTheWalkWithTheErrorDialog) {
  form->StringGrid1->SetCell(1, 0, "42");
  form->StringGrid1->SetCell(4, 2, "ZZ");
  form->StringGrid1->SetCell(5, 2, "42");
  ui->Answers = {mrYes};
  SearchFor(0x42);
  EXPECT_EQ(Questions(), std::vector<std::string>{Question(0, 0)});
  ASSERT_EQ(ui->Errors().size(), 1u);
  EXPECT_NE(ui->Errors()[0].find("ZZ"), std::string::npos);
  EXPECT_TRUE(ui->Messages().empty()) << "no closing message after an error";
  EXPECT_EQ(GridCol, 4);
  EXPECT_EQ(GridRow, 2);
  ExpectSelected(*form->StringGrid1, 1, 0);
}

// Cancel changes nothing. There are no messages, and both the cursor and the selection stay as
// set. ToolButton8 opens the same search as the menu.
TEST_F(Search, CancelLeavesCursorAndSelection) {
  form->StringGrid1->UserSelectCell(5, 3);
  GridCol = 9;
  GridRow = 4;
  ScriptFillDialog(
      *ui, [](TFormFill& d) { d.SpinEdit3->UserSetValue(255); }, Press::Cancel);
  form->ToolButton8->UserClick();
  EXPECT_TRUE(ui->Transcript.empty());
  EXPECT_EQ(GridCol, 9);
  EXPECT_EQ(GridRow, 4);
  ExpectSelected(*form->StringGrid1, 5, 3);
}

// Only SpinEdit3 counts, and the two labeled edits are ignored. So 0x11 is found at column 8, row
// 0, reported as place 7.
TEST_F(Search, DialogInSearchModeAndOnlyTheDecimalFieldCounts) {
  form->StringGrid1->SetCell(8, 0, "11");
  ScriptFillDialog(*ui, [](TFormFill& d) {
    EXPECT_EQ(d.Caption(), "Buscar") << "the menu item's caption, also from the toolbar";
    EXPECT_EQ(d.Height, 150);
    EXPECT_FALSE(d.GroupBox1->Visible());
    EXPECT_TRUE(d.GroupBox2->Visible());
    EXPECT_EQ(d.BitBtn1->Top, 115);
    EXPECT_EQ(d.BitBtn2->Top, 115);
    EXPECT_EQ(d.ActiveControl(), d.SpinEdit3);
    d.SpinEdit3->UserSetValue(0x11);
    d.LabeledEdit1->SetText("22");
    d.LabeledEdit2->SetText("3");
  });
  ui->Answers = {mrNo};
  form->ToolButton8->UserClick();
  EXPECT_EQ(Questions(), std::vector<std::string>{Question(0, 7)});
}
