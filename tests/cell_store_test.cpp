// The packed cell texts: short texts in their slots, long ones in the side store.
#include <gtest/gtest.h>

#include "toolkit/CellStore.h"
#include "toolkit/Grid.h"

using tk::CellStore;

TEST(CellStore, KeepsTextsOfEveryLengthAcrossOverwrites) {
  CellStore cells;
  cells.Resize(4);
  EXPECT_EQ(cells.Get(0), "");
  const std::string longText = "a text a user typed, far longer than a slot";
  const char* sequence[] = {"FF", "1234567", "12345678", longText.c_str(), "b", "", "0123456789ABCDEF", "0A"};
  for (const char* text : sequence) {
    cells.Set(1, text);
    EXPECT_EQ(cells.Get(1), text);
    EXPECT_EQ(cells.Get(0), "");
    EXPECT_EQ(cells.Get(2), "");
  }
  // A cell written with its own text, long or short, keeps it.
  cells.Set(2, longText);
  cells.Set(2, cells.Get(2));
  EXPECT_EQ(cells.Get(2), longText);
  cells.Set(3, longText);
  cells.Set(3, cells.Get(3).substr(0, 3));
  EXPECT_EQ(cells.Get(3), "a t");
  // Long texts of removed cells go; the cells that stay keep theirs.
  cells.Resize(3);
  cells.Resize(4);
  EXPECT_EQ(cells.Get(3), "");
  EXPECT_EQ(cells.Get(2), longText);
  cells.Set(3, "another long text, in a reused place");
  EXPECT_EQ(cells.Get(3), "another long text, in a reused place");
  EXPECT_EQ(cells.Get(2), longText);
}

TEST(CellStore, GridKeepsTypedTextsAcrossRowAndColumnChanges) {
  tk::TStringGrid grid("g");
  grid.SetColCount(17);
  grid.SetRowCount(2);
  grid.Options = tk::goEditing;
  grid.SetCell(3, 1, "a long text typed into a cell");
  grid.SetCell(4, 1, "7");
  grid.SetRowCount(4);
  EXPECT_EQ(grid.Cell(3, 1), "a long text typed into a cell");
  EXPECT_EQ(grid.Cell(4, 1), "7");
  EXPECT_EQ(grid.Cell(3, 3), "");
  grid.SetColCount(5);
  EXPECT_EQ(grid.Cell(3, 1), "a long text typed into a cell");
  EXPECT_EQ(grid.Cell(4, 1), "7");
}
