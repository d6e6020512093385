// "Comparar" and "Buscar": read-only tools over the buffers.
#include <algorithm>
#include <string>
#include <string_view>

#include "app/Unit1.h"
#include "files/fill.h"
#include "toolkit/Convert.h"

using namespace tk;

namespace {

// The buffer number typed into the compare prompt: an optional sign and decimal digits, nothing
// else (no blanks, no "$" prefix). False for any other text or a number beyond 32 bits.
bool ReadBufferNumber(std::string_view text, int32_t& number) {
  // The sign is skipped only for the digit check; TryStrToInt still gets the whole text, so "-2"
  // passes here and the range test refuses it.
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return TryStrToInt(text, number);
}

std::string RowAddress(int32_t row) {
  // Each grid row holds 16 bytes: row 3 gives 48, shown in four hex digits.
  return IntToHex(static_cast<uint32_t>(row) * 16, 4);
}

bool RowsEqual(const TStringGrid& a, const TStringGrid& b, int row) {
  // Rows of grids with different column counts never compare equal.
  if (a.ColCount() != b.ColCount()) return false;
  for (int col = 0; col < a.ColCount(); ++col)
    if (a.Cell(col, row) != b.Cell(col, row)) return false;
  return true;
}

}  // namespace

void TForm1::MenuItem15Click(Component*) {
  // The tab index counts from 0 and the buffers from 1.
  const int32_t shown = PageControl1->TabIndex() + 1;
  const std::string answer = Application->InputBox(
      MenuItem15->Caption(), "Comparar buffer " + std::to_string(shown) + " con el buffer número:", "");
  // An empty answer ends the command without a message.
  if (answer.empty()) return;
  int32_t other = 0;
  if (!ReadBufferNumber(answer, other) || other < 1 || other > 3) {
    Application->MessageBox("Entrada debe ser 1, 2 ó 3.");
    return;
  }
  CompareBuffers(shown, other);
}

void TForm1::CompareBuffers(int32_t First, int32_t Second) {
  const TStringGrid& first = *BufferGrid(First);
  const TStringGrid& second = *BufferGrid(Second);
  // Only the rows both grids have are compared; the first that differs is reported and ends the
  // walk.
  const int rows = std::min(first.RowCount(), second.RowCount());
  for (int row = 0; row < rows; ++row) {
    if (!RowsEqual(first, second, row)) {
      Application->MessageBox("Diferentes en la fila: " + RowAddress(row));
      return;
    }
  }
  // With different row counts the last row compared is reported; max keeps it at 0 when a grid has
  // no rows.
  if (first.RowCount() == second.RowCount())
    Application->MessageBox("Iguales");
  else
    Application->MessageBox("Iguales hasta la fila: " + RowAddress(std::max(rows - 1, 0)));
}

void TForm1::MenuItem19Click(Component*) {
  if (FormFill->Execute(MenuItem19->Caption(), TFormFill::kSearchHeight, false) != mrOk) return;
  GridCol = 1;
  GridRow = 0;
  TStringGrid* grid = CurrentGrid();
  // One step per byte, 16 a row: a 4-row grid is searched in 64 reads.
  int32_t left = grid->RowCount() * 16;
  // The closing message follows a last Yes, or a walk that asked nothing.
  int lastAnswer = mrYes;
  while (left > 0) {
    const int32_t row = GridRow, place = GridCol - 1;
    uint8_t byte = 0;
    Read_DataExecute(nullptr, byte);
    --left;
    // Only a match stops to ask; a No empties the count, so the loop ends and the closing message
    // is skipped.
    if (byte != FormFill->SpinEdit3->Value()) continue;
    grid->SetRow(row);
    grid->SetCol(place + 1);
    const int answer = Application->QuestionYesNo("Encontrado en la Fila: " + std::to_string(row) + " Columna: " +
                                                  std::to_string(place) + "\n¿Desea continuar buscando?");
    lastAnswer = answer;
    if (answer == mrNo) left = 0;
  }
  if (lastAnswer == mrYes) Application->MessageBox("Fin de la búsqueda.");
}
