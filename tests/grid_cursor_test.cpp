// The buffer grids, the cell text rules and the grid cursor.
#include <gtest/gtest.h>

#include <functional>

#include "app/CellText.h"
#include "support/ChipFacts.h"
#include "support/ProgramFixture.h"
#include "toolkit/Exceptions.h"

using namespace tk;

class GridCursor : public ProgramFixture {};

// Ini_GridExecute rebuilds the shown grid with the given row count. It moves the cursor to 0,0 and
// clears the file name from the hint and status panel 2. GridEnd and the chip in Tag are left as
// they were.
TEST_F(GridCursor, IniGridClearsToAddressesAndFFAndKeepsGridEnd) {
  GridEnd = true;
  form->StringGrid1->Hint = "x.bin";
  form->StatusBar1->SetPanelText(2, "x.bin");
  form->Ini_GridExecute(nullptr, 8);
  EXPECT_EQ(GridCol, 0);
  EXPECT_EQ(GridRow, 0);
  EXPECT_TRUE(GridEnd);
  EXPECT_EQ(form->StringGrid1->Hint, "");
  EXPECT_EQ(form->StatusBar1->PanelText(2), "");
  // With 4096 rows, the last row's address is 4095 * 16 = 0xFFF0, and row 0x25 reads 0250.
  form->Ini_GridExecute(nullptr, 4096);
  EXPECT_EQ(form->StringGrid1->RowCount(), 4096);
  EXPECT_EQ(form->StringGrid1->Cell(0, 4095), "FFF0");
  EXPECT_EQ(form->StringGrid1->Cell(0, 0x25), "0250");
  EXPECT_EQ(form->StringGrid1->Cell(16, 4095), "FF");
  EXPECT_EQ(form->StringGrid1->Tag, 6) << "clearing keeps the chip";
}

// Ins_DataExecute moves one cell and then writes. From column 0 of row 0, the first byte lands in
// column 1, the sixteenth in column 16, and the seventeenth wraps to column 1 of row 1.
TEST_F(GridCursor, InsDataAdvancesThenWrites) {
  form->Ini_GridExecute(nullptr, 8);
  TStringGrid* g = form->StringGrid1;
  form->Ins_DataExecute(nullptr, 10);
  EXPECT_EQ(g->Cell(1, 0), "0A");
  for (int i = 2; i <= 16; ++i) form->Ins_DataExecute(nullptr, 0);
  EXPECT_EQ(g->Cell(16, 0), "00");
  form->Ins_DataExecute(nullptr, 0xC3);
  EXPECT_EQ(g->Cell(1, 1), "C3");
  EXPECT_EQ(GridCol, 1);
  EXPECT_EQ(GridRow, 1);

  // Storing from 0x25 and from 0x30.
  GridRow = 0x25 / 16;
  GridCol = 0x25 % 16;
  form->Ins_DataExecute(nullptr, 0x11);
  EXPECT_EQ(g->Cell(6, 2), "11");
  GridRow = 0x30 / 16;
  GridCol = 0x30 % 16;
  form->Ins_DataExecute(nullptr, 0x22);
  EXPECT_EQ(g->Cell(1, 3), "22");
}

TEST_F(GridCursor, ReadDataWalksTheBufferAndSetsGridEndAfterTheLastCell) {
  // ItemOfSize gives a negative index when no chip in the list has that size.
  const int chip = ItemOfSize(128);
  ASSERT_GE(chip, 0) << "no chip of the list has 128 bytes";
  ChooseChip(chip);
  std::vector<uint8_t> bytes(128);
  // i*7+3 gives neighbouring addresses different bytes, so a read that is off by one cell fails.
  for (int i = 0; i < 128; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 3);
  Fill(*form->StringGrid1, bytes);
  // Ini_PositionExecute puts the cursor on column 1 of row 0, and the first read returns the byte
  // of address 0.
  form->Ini_PositionExecute(nullptr);
  EXPECT_EQ(GridCol, 1);
  EXPECT_EQ(GridRow, 0);
  for (int i = 0; i < 128; ++i) {
    uint8_t b = 0;
    form->Read_DataExecute(nullptr, b);
    ASSERT_EQ(b, bytes[static_cast<size_t>(i)]) << "address " << i;
    ASSERT_EQ(GridEnd, i == 127) << "address " << i;
  }
  // After address 127 the cursor stands on row 7, column 1. One more read therefore returns
  // address 0x70 and clears GridEnd.
  EXPECT_EQ(GridCol, 1);
  EXPECT_EQ(GridRow, 7);
  uint8_t again = 0;
  form->Read_DataExecute(nullptr, again);
  EXPECT_EQ(again, bytes[0x70]);
  EXPECT_FALSE(GridEnd);
}

// CellToByte reads hexadecimal up to 32 bits and keeps the low byte: 1FF gives FF and 00000012
// gives 12. Nine digits, an empty text, any space or a non-hex letter throw EConvertError.
TEST(CellText, ReadsHexadecimalAndKeepsTheLowByte) {
  struct Case {
    const char* text;
    int byte;  // -1: conversion error
  } cases[] = {{"FF", 0xFF},
               {"1FF", 0xFF},
               {"a", 0x0A},
               {"c3", 0xC3},
               {"$7", 7},
               {"00000012", 0x12},
               {"123456789", -1 /* past 32 bits */},
               {"", -1},
               {"G1", -1},
               {"1 ", -1},
               {" 1", -1},
               {"1 2", -1},
               {"zz", -1}};
  for (const Case& c : cases) {
    if (c.byte < 0)
      EXPECT_THROW(CellToByte(c.text), EConvertError) << c.text;
    else
      EXPECT_EQ(CellToByte(c.text), c.byte) << c.text;
  }
}

// NormaliseCell writes two upper-case digits and reads an empty cell as FF: a gives 0A and 1ff
// gives FF.
TEST(CellText, NormalisesAnEditedCell) {
  struct Case {
    const char* text;
    const char* normal;
  } cases[] = {{"", "FF"}, {"a", "0A"}, {"7", "07"}, {"1ff", "FF"}, {"c3", "C3"}};
  for (const Case& c : cases) EXPECT_EQ(NormaliseCell(c.text), c.normal) << c.text;
  EXPECT_THROW(NormaliseCell("zz"), EConvertError);
}

TEST_F(GridCursor, BadCellStopsTheReadWithTheCursorOnIt) {
  // Column 3 of row 1 is address 1*16 + 3 - 1 = 18 = 0x12. The message must name that address and
  // the buffer's number.
  form->StringGrid1->SetCell(3, 1, "G1");
  GridCol = 3;
  GridRow = 1;
  GridEnd = true;
  uint8_t b = 0x5A;
  try {
    form->Read_DataExecute(nullptr, b);
    FAIL() << "no conversion error";
  } catch (const EConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("G1"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("(dirección 0012, Buffer 1)"), std::string::npos)
        << "names the address and the buffer as the user knows it: " << e.what();
  }
  // The failed read leaves b unchanged, clears GridEnd and keeps the cursor on the bad cell.
  EXPECT_EQ(b, 0x5A);
  EXPECT_FALSE(GridEnd);
  EXPECT_EQ(GridCol, 3);
  EXPECT_EQ(GridRow, 1);
}

TEST_F(GridCursor, WriteBeyondTheLastRowReachesTheErrorDialogAndTheProgramGoesOn) {
  const int rows = RowsOf(kItemAtStart);
  // From column 16 of the last row, the move goes to column 1 of row rows, past the grid. Dispatch
  // carries the error to the error dialog, and the grid gains no row.
  GridRow = rows - 1;
  GridCol = 16;
  Dispatch([&] { form->Ins_DataExecute(nullptr, 0x12); });
  ASSERT_EQ(ui->Errors().size(), 1u);
  EXPECT_NE(ui->Errors()[0].find("tabla Buffer 1: columna 1, fila " + std::to_string(rows)), std::string::npos)
      << ui->Errors()[0];
  EXPECT_EQ(GridRow, rows);
  EXPECT_EQ(GridCol, 1);
  EXPECT_EQ(form->StringGrid1->RowCount(), rows);
  // A conversion error takes the same road.
  form->StringGrid1->SetCell(1, 0, "zz");
  form->Ini_PositionExecute(nullptr);
  Dispatch([&] {
    uint8_t b;
    form->Read_DataExecute(nullptr, b);
  });
  EXPECT_EQ(ui->Errors().size(), 2u);
}

TEST_F(GridCursor, NuevoClearsToTheChipSizeAndKeepsTheChip) {
  // Chip 11 has 4096 bytes, so New leaves 4096 / 16 = 256 rows of FF, clears the file name and
  // keeps Tag 11.
  ChooseChip(11);  // 24x32, 4096 bytes
  Fill(*form->StringGrid1, {1, 2, 3});
  form->StringGrid1->Hint = "a.hex";
  form->StatusBar1->SetPanelText(2, "a.hex");
  form->MenuItemNew->UserClick();
  EXPECT_EQ(form->StringGrid1->RowCount(), 256);
  EXPECT_EQ(form->StringGrid1->Cell(1, 0), "FF");
  EXPECT_EQ(form->StringGrid1->Hint, "");
  EXPECT_EQ(form->StatusBar1->PanelText(2), "");
  EXPECT_EQ(form->StringGrid1->Tag, 11);
  EXPECT_EQ(BufferSize, 4096);
  // The toolbar button does the same.
  Fill(*form->StringGrid1, {1});
  form->ToolButton1->UserClick();
  EXPECT_EQ(form->StringGrid1->Cell(1, 0), "FF");
}

TEST_F(GridCursor, EditedCellOfBufferOneIsNormalisedWhenEditingIsDone) {
  // In Buffer 1, finishing an edit rewrites the cell normalised: b becomes 0B and an empty text
  // becomes FF. Selecting a cell copies its text into the editor unchanged.
  TStringGrid* g = form->StringGrid1;
  g->UserSelectCell(2, 1);
  g->UserEditText("b");
  EXPECT_EQ(g->Cell(2, 1), "b");
  g->UserFinishEditing();
  EXPECT_EQ(g->Cell(2, 1), "0B");
  // Moving to another cell finishes the edit too.
  g->UserSelectCell(3, 1);
  g->UserEditText("");
  g->UserSelectCell(4, 1);
  EXPECT_EQ(g->Cell(3, 1), "FF");
  // Its editor takes a cell's text unchanged.
  g->SetCell(5, 1, "c");
  g->UserSelectCell(5, 1);
  EXPECT_EQ(g->EditorText(), "c");
}

TEST_F(GridCursor, EditedCellOfBufferTwoStaysAsTypedUntilTheEditorTakesItAgain) {
  // In Buffer 2 the cell keeps the typed b when the editor leaves. Taking the cell again shows 0B
  // in the editor, which reaches the cell only when the editor leaves, including a move made by
  // SetRow.
  form->PageControl1->UserSelectPage(1);
  TStringGrid* g = form->StringGrid2;
  g->UserSelectCell(2, 1);
  g->UserEditText("b");
  g->UserSelectCell(3, 1);
  EXPECT_EQ(g->Cell(2, 1), "b");
  g->UserSelectCell(2, 1);
  EXPECT_EQ(g->EditorText(), "0B");
  EXPECT_EQ(g->Cell(2, 1), "b");
  // The text the editor took reaches the cell when the editor leaves it, by the user or the
  // program.
  g->UserSelectCell(3, 1);
  EXPECT_EQ(g->Cell(2, 1), "0B");
  g->SetCell(4, 1, "c");
  g->UserSelectCell(4, 1);
  g->SetRow(2);
  EXPECT_EQ(g->Cell(4, 1), "0C");
}

TEST_F(GridCursor, AProgramWriteIntoTheSelectedCellReplacesAnUnfinishedEdit) {
  TStringGrid* g = form->StringGrid1;
  int done = 0;
  // Counts OnEditingDone calls, to show that the program write ended the edit without finishing
  // it.
  g->OnEditingDone = [&](Component*) { ++done; };
  g->UserSelectCell(3, 2);
  g->UserEditText("1");
  g->SetCell(3, 2, "5A");
  EXPECT_EQ(g->EditorText(), "5A");
  g->UserSelectCell(4, 2);
  EXPECT_EQ(g->Cell(3, 2), "5A");
  EXPECT_EQ(done, 0) << "the edit gave way: nothing was left to finish";
}

// A key replaces the editor's whole text when the editor takes a cell, after an edit and after a
// program write; once the user edits the text, keys edit it. (Buffer 2, whose
// end of an edit runs no handler that would rewrite the cell.)
TEST_F(GridCursor, AKeyReplacesAWholeTextAndEditsAnEditedOne) {
  form->PageControl1->UserSelectPage(1);
  TStringGrid* g = form->StringGrid2;
  // Each step gives the action, the text that both the editor and the cell must show afterwards,
  // and whether the next key replaces the whole text.
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* text;
    bool keyReplaces;
  } steps[] = {
      {"the editor takes a cell", [&] { g->UserSelectCell(3, 0); }, "FF", true},
      {"a key replaces it", [&] { g->UserType("1"); }, "1", false},
      {"Up on the first row keeps the edit", [&] { g->UserMove(TGridMove::Up, 8); }, "1", false},
      {"the next key goes after the first", [&] { g->UserType("2"); }, "12", false},
      {"the edit done", [&] { g->UserFinishEditing(); }, "12", true},
      {"a key after the edit", [&] { g->UserType("4"); }, "4", false},
      {"a program write", [&] { g->SetCell(3, 0, "5A"); }, "5A", true},
      {"a click into the text", [&] { g->UserPlaceCaret(); }, "5A", false},
      {"a key there", [&] { g->UserType("b"); }, "5Ab", false},
      {"Escape", [&] { g->UserUndoEdit(); }, "5A", true},
      {"a click on the cell after one into its text", [&] { g->UserPlaceCaret(), g->UserSelectWholeText(); }, "5A",
       true},
      {"a key", [&] { g->UserType("c"); }, "c", false},
  };
  for (const Step& s : steps) {
    s.act();
    // Every step, including Up on the first row, keeps the selection on column 3 of row 0.
    EXPECT_EQ(g->Col(), 3) << s.what;
    EXPECT_EQ(g->Row(), 0) << s.what;
    EXPECT_EQ(g->EditorText(), s.text) << s.what;
    EXPECT_EQ(g->Cell(3, 0), s.text) << s.what;
    EXPECT_EQ(g->KeyReplacesText(), s.keyReplaces) << s.what;
  }
}

TEST_F(GridCursor, UndoingAnEditPutsBackWhatTheEditorTook) {
  // Buffer 1: the undone edit is not done, so nothing normalises the cell or reports its text.
  TStringGrid* g = form->StringGrid1;
  g->SetCell(2, 1, "4c");
  g->UserSelectCell(2, 1);
  g->UserEditText("zz");
  g->UserUndoEdit();
  EXPECT_EQ(g->Cell(2, 1), "4c");
  EXPECT_EQ(g->EditorText(), "4c");
  g->UserSelectCell(3, 1);
  EXPECT_EQ(g->Cell(2, 1), "4c");
  EXPECT_TRUE(ui->Errors().empty());
  // Buffer 2: the editor took the text normalised; after Enter it holds the text the edit left.
  form->PageControl1->UserSelectPage(1);
  g = form->StringGrid2;
  g->SetCell(2, 1, "b");
  g->UserSelectCell(2, 1);
  g->UserEditText("12");
  g->UserUndoEdit();
  EXPECT_EQ(g->EditorText(), "0B");
  EXPECT_EQ(g->Cell(2, 1), "0B");
  // Once Enter has finished the edit 3, Escape goes back to 3, not to the 0B the editor first
  // took.
  g->UserEditText("3");
  g->UserFinishEditing();
  g->UserEditText("34");
  g->UserUndoEdit();
  EXPECT_EQ(g->EditorText(), "3");
  EXPECT_EQ(g->Cell(2, 1), "3");
}

TEST_F(GridCursor, KeyMovesOfTheSelection) {
  ChooseChip(11);  // 256 rows
  TStringGrid* g = form->StringGrid1;
  struct Case {
    TGridMove move;
    int fromCol, fromRow, col, row;
    bool moved;
  } cases[] = {
      {TGridMove::Next, 16, 3, 1, 4, true},        {TGridMove::Previous, 1, 4, 16, 3, true},
      {TGridMove::Next, 5, 3, 6, 3, true},         {TGridMove::Previous, 5, 3, 4, 3, true},
      {TGridMove::Next, 16, 255, 16, 255, false},  {TGridMove::Previous, 1, 0, 1, 0, false},
      {TGridMove::Left, 1, 3, 1, 3, true},         {TGridMove::Right, 16, 3, 16, 3, true},
      {TGridMove::Up, 5, 0, 5, 0, true},           {TGridMove::Down, 5, 255, 5, 255, true},
      {TGridMove::PageDown, 5, 250, 5, 255, true}, {TGridMove::PageUp, 5, 20, 5, 9, true},
      {TGridMove::RowStart, 9, 7, 1, 7, true},     {TGridMove::RowEnd, 9, 7, 16, 7, true},
      {TGridMove::First, 9, 7, 1, 0, true},        {TGridMove::Last, 9, 7, 16, 255, true},
  };
  // Next and Previous wrap between column 16 and column 1 of the neighbouring row, and return
  // false at the grid's first or last cell. The other moves return true even when blocked, such as
  // Left on column 1. The second argument is the page step: PageUp from row 20 by 11 reaches 9.
  for (const Case& c : cases) {
    g->UserSelectCell(c.fromCol, c.fromRow);
    EXPECT_EQ(g->UserMove(c.move, 11), c.moved) << int(c.move) << " from " << c.fromCol << "," << c.fromRow;
    EXPECT_EQ(g->Col(), c.col) << int(c.move) << " from " << c.fromCol << "," << c.fromRow;
    EXPECT_EQ(g->Row(), c.row) << int(c.move) << " from " << c.fromCol << "," << c.fromRow;
  }
}

TEST_F(GridCursor, BadTextInAnEditedCellReachesTheErrorDialog) {
  // Buffer 1 reports zz when the edit is done and leaves it in the cell. Buffer 3 reports q as
  // soon as its editor takes the cell.
  TStringGrid* g = form->StringGrid1;
  g->UserSelectCell(1, 0);
  g->UserEditText("zz");
  g->UserFinishEditing();
  EXPECT_EQ(g->Cell(1, 0), "zz");
  EXPECT_EQ(ui->Errors().size(), 1u);
  form->PageControl1->UserSelectPage(2);
  form->StringGrid3->SetCell(1, 0, "q");
  form->StringGrid3->UserSelectCell(1, 0);
  EXPECT_EQ(form->StringGrid3->EditorText(), "q");
  EXPECT_EQ(ui->Errors().size(), 2u);
}

TEST_F(GridCursor, EachStepActsOnTheBufferShownAtThatMoment) {
  // GridCol and GridRow serve every buffer. After 0x11 lands in column 1 of Buffer 1, the switch
  // to page 2 sends the next write to column 2 of Buffer 3.
  form->Ini_GridExecute(nullptr, 8);
  form->Ins_DataExecute(nullptr, 0x11);
  form->PageControl1->SetTabIndex(2);
  form->Ins_DataExecute(nullptr, 0x22);
  EXPECT_EQ(form->StringGrid1->Cell(1, 0), "11");
  EXPECT_EQ(form->StringGrid1->Cell(2, 0), "FF");
  EXPECT_EQ(form->StringGrid3->Cell(2, 0), "22");
}
