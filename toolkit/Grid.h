// The string grid: rows of text cells, a fixed address column, one current cell with an
// always-shown editor. The cell texts live here; the peer draws them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/CellStore.h"
#include "toolkit/Controls.h"

namespace tk {

enum TGridOption : unsigned {
  goFixedVertLine = 1u << 0,
  goFixedHorzLine = 1u << 1,
  goVertLine = 1u << 2,
  goHorzLine = 1u << 3,
  goRangeSelect = 1u << 4,
  goEditing = 1u << 5,
  goAlwaysShowEditor = 1u << 6,
  goSmoothScroll = 1u << 7,
};

using TGetEditEvent = std::function<void(Component* Sender, int ACol, int ARow, std::string& Value)>;

// The keyboard's moves of the selection: to a neighbour, a page up or down, the row's first or last
// byte cell, the grid's first or last cell, the next or previous cell in reading order (Tab).
enum class TGridMove { Left, Right, Up, Down, PageUp, PageDown, RowStart, RowEnd, First, Last, Next, Previous };

class TStringGrid : public Control {
 public:
  using Control::Control;

  // Stored settings, set while the form is built.
  int FixedCols = 1;
  int FixedRows = 0;
  int DefaultColWidth = 64;
  int DefaultRowHeight = 20;
  int GridLineWidth = 1;
  unsigned Options = 0;
  // The name a user knows the grid by ("Buffer 1"), for error texts; Name when empty.
  std::string DisplayName;
  const std::string& ShownName() const { return DisplayName.empty() ? Name : DisplayName; }

  int ColCount() const { return colCount_; }
  void SetColCount(int count);
  int RowCount() const { return rowCount_; }
  // Keeps the cells of the rows that stay; new rows have empty cells.
  void SetRowCount(int count);

  int ColWidth(int col) const;
  void SetColWidth(int col, int width);

  // The text of a cell, valid until the cell is written again or the row count changes; raises
  // EGridIndexError outside the grid.
  std::string_view Cell(int col, int row) const {
    CheckIndex(col, row);
    return cells_.Get(Offset(col, row));
  }
  // A write into the selected cell replaces what the editor shows: an unfinished edit gives way.
  void SetCell(int col, int row, std::string_view text) {
    CheckIndex(col, row);
    StoreCell(col, row, text);
    if (col == col_ && row == row_) ReloadEditorText();
  }

  // The current cell. Selecting a cell (by the program or the user) hands its text to the editor
  // through OnGetEditText; the editor's text reaches the cell it leaves.
  int Col() const { return col_; }
  int Row() const { return row_; }
  void SetRow(int row);
  void SetCol(int col);
  // The row of the cell changed last (for peers: a change out of view needs no redraw).
  int LastChangedRow() const { return lastChangedRow_; }
  // The text that the editor on the current cell shows (peers hear of a program change to it as
  // Change::Text): the text it took, until the user edits it; from then on the cell's, which the
  // edited text reaches at once.
  std::string_view EditorText() const {
    if (editing_ && row_ < rowCount_ && col_ < colCount_) return Cell(col_, row_);
    return takenText_;
  }
  // Whether a typed key replaces the editor's whole text rather than editing it: so once the
  // editor takes its cell, after an edit and after a program write.
  bool KeyReplacesText() const { return keyReplacesText_; }

  // The user clicks or moves to a cell: an edit in progress is finished first (OnEditingDone).
  void UserSelectCell(int col, int row);
  // The user moves the selection with a key; pageRows is how many rows a page shows. False when
  // the move would leave the grid (Tab on the last cell, Shift+Tab on the first), so that the key
  // can move the focus on instead.
  bool UserMove(TGridMove move, int pageRows);
  // The user types into the editor: its text becomes the text of the current cell.
  void UserEditText(const std::string& text);
  // The user types characters as the editor takes them: they replace the whole text where a key
  // does (KeyReplacesText) and go to the end of any other (a widget set whose editor edits the
  // text itself reports UserEditText).
  void UserType(std::string_view chars);
  // The user puts the editor's caret or a selection into its text with the pointer (a click into
  // a text being typed, a double click): keys now edit the text from there.
  void UserPlaceCaret();
  // The user clicks the editor's cell while a key would replace its text or the keyboard is
  // elsewhere: the whole text is selected again, for the next key to replace.
  void UserSelectWholeText();
  // The user ends the edit (Enter, or the grid loses the focus): OnEditingDone.
  void UserFinishEditing();
  // The user undoes the edit (Escape): the editor and the cell get back the text the editor took,
  // and the edit ends without OnEditingDone.
  void UserUndoEdit();

  TNotifyEvent OnEditingDone;
  TGetEditEvent OnGetEditText;

 private:
  void LoadEditor();
  void ReloadEditorText();
  void LeaveCell();
  // Writes a cell within the grid and tells the peer which row changed.
  void StoreCell(int col, int row, std::string_view text) {
    cells_.Set(Offset(col, row), text);
    lastChangedRow_ = row;
    Changed(Change::Cell);
  }
  void CheckIndex(int col, int row) const {
    // Every buffer byte passes here: keep the test inline and the error out of line.
    if (static_cast<unsigned>(col) >= static_cast<unsigned>(colCount_) ||
        static_cast<unsigned>(row) >= static_cast<unsigned>(rowCount_))
      ThrowIndexError(col, row);
  }
  [[noreturn]] void ThrowIndexError(int col, int row) const;
  size_t Offset(int col, int row) const {
    return static_cast<size_t>(row) * static_cast<size_t>(colCount_) + static_cast<size_t>(col);
  }

  int colCount_ = 5;
  int rowCount_ = 1;
  CellStore cells_ = [] {
    CellStore cells;
    cells.Resize(5);
    return cells;
  }();
  std::vector<int> colWidths_;
  int col_ = 1, row_ = 0;
  // What the editor took of its cell (through OnGetEditText) or kept at the end of an edit.
  std::string takenText_;
  bool editing_ = false;         // the user has edited the text since the editor took it
  bool keyReplacesText_ = true;  // a typed key replaces the whole text
  int lastChangedRow_ = 0;
};

}  // namespace tk
