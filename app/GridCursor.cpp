// The buffer grids and the one grid cursor that every transfer walks.
#include "app/CellText.h"
#include "app/Unit1.h"
#include "toolkit/Exceptions.h"

using namespace tk;

// Any index other than 1 or 2, including one with no page selected, falls to StringGrid1.
TStringGrid* TForm1::CurrentGrid() const {
  switch (PageControl1->TabIndex()) {
    case 1:
      return StringGrid2;
    case 2:
      return StringGrid3;
    default:
      return StringGrid1;
  }
}

TStringGrid* TForm1::BufferGrid(int number) const {
  switch (number) {
    case 2:
      return StringGrid2;
    case 3:
      return StringGrid3;
    default:
      return StringGrid1;
  }
}

void TForm1::MenuItemNewClick(Component* Sender) {
  Ini_GridExecute(Sender, BufferSize / 16);
}

// Column 0 gets the row's address as four hex digits, row 3 giving "0030", and columns 1 to 16 get
// "FF". The cursor goes to column 0 so that the first Ins_Data writes column 1 of row 0; the Hint
// and status panel 2 are emptied.
void TForm1::Ini_GridExecute(Component*, int32_t Rows) {
  GridCol = 0;
  GridRow = 0;
  TStringGrid* grid = CurrentGrid();
  grid->SetRowCount(Rows);
  for (int r = 0; r < Rows; ++r) {
    grid->SetCell(0, r, IntToHex(static_cast<uint32_t>(r) * 16, 4));
    for (int c = 1; c <= 16; ++c) grid->SetCell(c, r, "FF");
  }
  grid->Hint.clear();
  StatusBar1->SetPanelText(2, "");
}

void TForm1::Ini_PositionExecute(Component*) {
  GridCol = 1;
  GridRow = 0;
  GridEnd = false;
}

// The cursor moves before the write, so the byte lands one cell past it. Reaching column 17
// (ColCount) wraps to column 1 of the next row; the row is not checked against RowCount.
void TForm1::Ins_DataExecute(Component*, uint8_t Data) {
  TStringGrid* grid = CurrentGrid();
  ++GridCol;
  if (GridCol == grid->ColCount()) {
    ++GridRow;
    GridCol = 1;
  }
  char hex[2];
  ByteToHex(Data, hex);
  grid->SetCell(GridCol, GridRow, std::string_view(hex, 2));
}

// Reads the cell under the cursor, then moves on; Ini_Position sets column 1 first. The address in
// the message is GridRow × 16 + GridCol − 1, so row 2, column 5 gives "0024".
void TForm1::Read_DataExecute(Component*, uint8_t& Data) {
  TStringGrid* grid = CurrentGrid();
  GridEnd = false;
  const std::string_view text = grid->Cell(GridCol, GridRow);
  try {
    Data = CellToByte(text);
  } catch (const EConvertError&) {
    throw EConvertError("\"" + std::string(text) + "\" no es un número hexadecimal válido (dirección " +
                        IntToHex(static_cast<uint32_t>(GridRow * 16 + GridCol - 1), 4) + ", " + grid->ShownName() +
                        ")");
  }
  ++GridCol;
  if (GridCol == grid->ColCount()) {
    // Past the last cell of the last row GridEnd is set and the cursor returns to column 1 of that
    // same row.
    if (GridRow == grid->RowCount() - 1)
      GridEnd = true;
    else
      ++GridRow;
    GridCol = 1;
  }
}

void TForm1::StringGrid1EditingDone(Component* Sender) {
  auto* grid = static_cast<TStringGrid*>(Sender);
  const std::string_view text = grid->Cell(grid->Col(), grid->Row());
  grid->SetCell(grid->Col(), grid->Row(), NormaliseCell(text));
}

// StringGrid1 leaves the editor text as stored and is normalised when editing ends; grids 2 and 3
// normalise it as the editor takes it.
void TForm1::StringGrid1GetEditText(Component*, int, int, std::string&) {}

void TForm1::StringGrid2GetEditText(Component*, int, int, std::string& Value) {
  Value = NormaliseCell(Value);
}

void TForm1::StringGrid3GetEditText(Component*, int, int, std::string& Value) {
  Value = NormaliseCell(Value);
}
