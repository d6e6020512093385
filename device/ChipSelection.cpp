// The chip list: each buffer's chip, its size and the restore on a page switch.
#include "app/Unit1.h"
#include "device/ChipTable.h"

using namespace tk;

void TForm1::ComboBox1Change(Component* Sender) {
  int index = ComboBox1->ItemIndex();
  if (ChipSize(index) == 0) {
    // "Auto" (and any index outside the list): the chip found decides.
    index = DetectMicro();
  } else {
    index = ItemStoodFor(index);  // "---" ends on the EEPROM after it
  }
  if (index != ComboBox1->ItemIndex()) ComboBox1->SetItemIndex(index);
  BufferSize = ChipSize(index);
  GroupBox2->SetEnabled(IsMicroItem(ComboBox1->ItemIndex()));
  StatusBar1->SetPanelText(1, std::to_string(BufferSize) + " Bytes");
  if (ComboBox1->Tag == 1) return;
  CurrentGrid()->Tag = ComboBox1->ItemIndex();
  MenuItemNewClick(Sender);
}

void TForm1::PageControl1Change(Component*) {
  if (StringGrid1->Tag == 0) return;
  int page = PageControl1->TabIndex();
  if (page < 0 || page > 2) return;
  TStringGrid* grid = BufferGrid(page + 1);
  SelectBufferDevice(grid->Hint, grid->Tag);
}

void TForm1::SelectBufferDevice(const std::string& FileName, int32_t Index) {
  StatusBar1->SetPanelText(2, FileName);
  // Back to choices however the restore ends: a flag left at 1 would make every later choice of
  // the user a restore that neither stores the chip nor clears the buffer.
  struct ChoicesAfterwards {
    TComboBox* list;
    ~ChoicesAfterwards() { list->Tag = 0; }
  } choices{ComboBox1};
  ComboBox1->Tag = 1;
  ComboBox1->SetItemIndex(Index);
  ComboBox1Change(this);
}
