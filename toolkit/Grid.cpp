#include "toolkit/Grid.h"

#include "toolkit/Exceptions.h"

namespace tk {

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
  cells_.Resize(static_cast<size_t>(count) * static_cast<size_t>(colCount_));
  if (row_ >= rowCount_) row_ = rowCount_ > 0 ? rowCount_ - 1 : 0;
  Changed(Change::Cells);
}

int TStringGrid::ColWidth(int col) const {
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
  throw EGridIndexError("Índice de celda fuera de la tabla " + Name + ": columna " + std::to_string(col) + ", fila " +
                        std::to_string(row) + " (la tabla tiene " + std::to_string(rowCount_) + " filas)");
}

void TStringGrid::LoadEditor() {
  editing_ = false;
  if (row_ >= rowCount_ || col_ >= colCount_) {
    editorText_.clear();
    return;
  }
  editorText_.assign(Cell(col_, row_));
  if (OnGetEditText) {
    std::string value = editorText_;
    Dispatch([&] { OnGetEditText(this, col_, row_, value); });
    editorText_ = value;
  }
}

void TStringGrid::SetRow(int row) {
  if (row < 0 || row >= rowCount_) throw EGridIndexError("Fila fuera de la tabla " + Name + ": " + std::to_string(row));
  row_ = row;
  LoadEditor();
  Changed(Change::Selection);
}

void TStringGrid::SetCol(int col) {
  if (col < FixedCols || col >= colCount_)
    throw EGridIndexError("Columna fuera de la tabla " + Name + ": " + std::to_string(col));
  col_ = col;
  LoadEditor();
  Changed(Change::Selection);
}

void TStringGrid::UserSelectCell(int col, int row) {
  if (!IsEnabled()) return;
  if (col < FixedCols || col >= colCount_ || row < 0 || row >= rowCount_) return;
  if (editing_) UserFinishEditing();
  col_ = col;
  row_ = row;
  LoadEditor();
  Changed(Change::Selection);
}

void TStringGrid::UserEditText(const std::string& text) {
  if (!IsEnabled() || !(Options & goEditing) || row_ >= rowCount_) return;
  editing_ = true;
  editorText_ = text;
  cells_.Set(Offset(col_, row_), text);
  lastChangedRow_ = row_;
  Changed(Change::Cell);
}

void TStringGrid::UserFinishEditing() {
  if (!IsEnabled()) return;
  editing_ = false;
  Fire(OnEditingDone, this);
  // The editor shows what the cell holds after the edit.
  if (row_ < rowCount_) editorText_.assign(Cell(col_, row_));
}

}  // namespace tk
