// "Rellenar": one byte value written into an address range of the buffer shown.
#include "app/Unit1.h"
#include "files/fill.h"

using namespace tk;

void TForm1::MenuItem16Click(Component*) {
  if (FormFill->Execute(MenuItem16->Caption(), TFormFill::kFillHeight, true) != mrOk) return;
  TStringGrid* grid = CurrentGrid();
  const int32_t start = FormFill->SpinEdit1->Value();
  // Ins_DataExecute advances before it writes, so the cursor stands on the cell before start.
  GridRow = start / 16;
  GridCol = start % 16;
  // The grid's rows bound the fill, so no write reaches past the buffer's last row.
  int32_t last = grid->RowCount() * 16 - 1;
  if (FormFill->SpinEdit2->Value() < last) last = FormFill->SpinEdit2->Value();
  for (int32_t address = start; address <= last; ++address)
    Ins_DataExecute(nullptr, static_cast<uint8_t>(FormFill->SpinEdit3->Value()));
}
