/*
 * Keeps the cells in a row-major CellStore at row * colCount_ + col, with one current cell whose
 * editor text is kept apart from the cell. A selection runs LeaveCell on the old cell and
 * LoadEditor on the new one. A user edit writes the cell at once and sets editing_; finishing
 * copies the cell into takenText_, and undoing writes takenText_ back. Each change calls Changed
 * for the peer.
 */
#include "toolkit/Grid.h"

#include <algorithm>

#include "toolkit/Exceptions.h"

namespace tk {

// Offsets depend on the column count, so the cells move to a new store: with 5 columns going to 3,
// cell (2,1) moves from offset 7 to 5.
void TStringGrid::SetColCount(int count) {
  if (count < 1) count = 1;
  CellStore cells;
  cells.Resize(static_cast<size_t>(count) * static_cast<size_t>(rowCount_));
  for (int r = 0; r < rowCount_; ++r)
    for (int c = 0; c < count && c < colCount_; ++c)
      cells.Set(static_cast<size_t>(r * count + c), cells_.Get(Offset(c, r)));
  cells_ = std::move(cells);
  colCount_ = count;
  if (col_ >= colCount_) col_ = colCount_ - 1;
  Changed(Change::Cells);
}

void TStringGrid::SetRowCount(int count) {
  if (count < 0) count = 0;
  rowCount_ = count;
  // Rows are a contiguous prefix in row-major order, so resizing keeps the rows that stay in
  // place.
  cells_.Resize(static_cast<size_t>(count) * static_cast<size_t>(colCount_));
  Changed(Change::Cells);
  // The editor's cell went with its row: the editor takes the last row's cell instead.
  if (row_ >= rowCount_) {
    row_ = rowCount_ > 0 ? rowCount_ - 1 : 0;
    LoadEditor();
    Changed(Change::Selection);
  }
}

int TStringGrid::ColWidth(int col) const {
  // A width of -1, which SetColWidth pads with, means unset and gives DefaultColWidth.
  if (col >= 0 && static_cast<size_t>(col) < colWidths_.size() && colWidths_[static_cast<size_t>(col)] >= 0)
    return colWidths_[static_cast<size_t>(col)];
  return DefaultColWidth;
}

void TStringGrid::SetColWidth(int col, int width) {
  if (col < 0 || col >= colCount_) throw EGridIndexError("Columna fuera de la tabla: " + std::to_string(col));
  if (colWidths_.size() < static_cast<size_t>(colCount_)) colWidths_.resize(static_cast<size_t>(colCount_), -1);
  colWidths_[static_cast<size_t>(col)] = width;
  Changed(Change::ColWidths);
}

void TStringGrid::ThrowIndexError(int col, int row) const {
  throw EGridIndexError("Índice de celda fuera de la tabla " + ShownName() + ": columna " + std::to_string(col) +
                        ", fila " + std::to_string(row) + " (la tabla tiene " + std::to_string(rowCount_) + " filas)");
}

void TStringGrid::LoadEditor() {
  editing_ = false;
  keyReplacesText_ = true;
  // With no rows the editor holds an empty text.
  if (row_ >= rowCount_ || col_ >= colCount_) {
    takenText_.clear();
    return;
  }
  takenText_.assign(Cell(col_, row_));
  if (OnGetEditText) {
    // The handler edits a copy, so the editor may show a text other than the cell's.
    std::string value = takenText_;
    Dispatch([&] { OnGetEditText(this, col_, row_, value); });
    takenText_ = std::move(value);
  }
}

void TStringGrid::ReloadEditorText() {
  editing_ = false;
  keyReplacesText_ = true;
  takenText_.assign(Cell(col_, row_));
  Changed(Change::Text);
}

// An edited text is in the cell already; the text the editor took reaches it as the editor leaves.
void TStringGrid::LeaveCell() {
  // Only an unedited editor whose text differs from the cell, as after OnGetEditText changed it,
  // writes back; an edited text is in the cell already.
  if (editing_ || row_ >= rowCount_ || col_ >= colCount_ || Cell(col_, row_) == takenText_) return;
  StoreCell(col_, row_, takenText_);
}

void TStringGrid::SetRow(int row) {
  if (row < 0 || row >= rowCount_)
    throw EGridIndexError("Fila fuera de la tabla " + ShownName() + ": " + std::to_string(row));
  LeaveCell();
  row_ = row;
  LoadEditor();
  Changed(Change::Selection);
}

void TStringGrid::SetCol(int col) {
  if (col < FixedCols || col >= colCount_)
    throw EGridIndexError("Columna fuera de la tabla " + ShownName() + ": " + std::to_string(col));
  LeaveCell();
  col_ = col;
  LoadEditor();
  Changed(Change::Selection);
}

void TStringGrid::UserSelectCell(int col, int row) {
  if (!IsEnabled()) return;
  if (col < FixedCols || col >= colCount_ || row < 0 || row >= rowCount_) return;
  // During an edit LeaveCell writes nothing, and OnEditingDone then fires while col_ and row_
  // still name the edited cell.
  LeaveCell();
  if (editing_) UserFinishEditing();
  col_ = col;
  row_ = row;
  LoadEditor();
  Changed(Change::Selection);
}

bool TStringGrid::UserMove(TGridMove move, int pageRows) {
  const int first = FixedCols, last = colCount_ - 1, lastRow = rowCount_ - 1;
  if (!IsEnabled() || rowCount_ == 0 || first > last) return false;
  int col = col_, row = row_;
  switch (move) {
    case TGridMove::Left:
      --col;
      break;
    case TGridMove::Right:
      ++col;
      break;
    case TGridMove::Up:
      --row;
      break;
    case TGridMove::Down:
      ++row;
      break;
    case TGridMove::PageUp:
      row -= pageRows;
      break;
    case TGridMove::PageDown:
      row += pageRows;
      break;
    case TGridMove::RowStart:
      col = first;
      break;
    case TGridMove::RowEnd:
      col = last;
      break;
    case TGridMove::First:
      col = first, row = 0;
      break;
    case TGridMove::Last:
      col = last, row = lastRow;
      break;
    case TGridMove::Next:
      if (col >= last && row >= lastRow) return false;
      // Tab wraps to the row below: with columns 1 to 16 selectable, column 16 of row 2 goes to
      // column 1 of row 3.
      if (++col > last) col = first, ++row;
      break;
    case TGridMove::Previous:
      if (col <= first && row <= 0) return false;
      if (--col < first) col = last, --row;
      break;
  }
  col = std::clamp(col, first, last);
  // A page past either end stops at the edge: PageDown by 20 on a 5-row grid lands on row 4.
  row = std::clamp(row, 0, lastRow);
  // At the grid's edge the key does nothing: the edit goes on.
  if (col != col_ || row != row_) UserSelectCell(col, row);
  return true;
}

void TStringGrid::UserEditText(const std::string& text) {
  if (!IsEnabled() || !(Options & goEditing) || row_ >= rowCount_) return;
  editing_ = true;
  keyReplacesText_ = false;
  StoreCell(col_, row_, text);
}

void TStringGrid::UserFinishEditing() {
  if (!IsEnabled()) return;
  // The editor keeps the edited text as its own; a handler that rewrites the cell rewrites it too
  // (SetCell).
  if (editing_ && row_ < rowCount_ && col_ < colCount_) takenText_.assign(Cell(col_, row_));
  editing_ = false;
  // The edit is over: a key typed now starts a new text.
  keyReplacesText_ = true;
  Fire(OnEditingDone, this);
}

void TStringGrid::UserUndoEdit() {
  if (!IsEnabled() || row_ >= rowCount_ || col_ >= colCount_) return;
  keyReplacesText_ = true;
  if (editing_) {
    editing_ = false;
    StoreCell(col_, row_, takenText_);
  }
  Changed(Change::Text);
}

void TStringGrid::UserType(std::string_view chars) {
  // A replacing key starts from empty: "7" typed over "3F" gives "7", otherwise "3F7".
  std::string text = keyReplacesText_ ? std::string() : std::string(EditorText());
  text += chars;
  UserEditText(text);
}

void TStringGrid::UserPlaceCaret() {
  if (IsEnabled()) keyReplacesText_ = false;
}

void TStringGrid::UserSelectWholeText() {
  if (!IsEnabled() || keyReplacesText_) return;
  keyReplacesText_ = true;
  Changed(Change::Text);
}

}  // namespace tk
