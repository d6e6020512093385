// The chip list: sizes, the options, and each buffer's chip across page switches.
#include <gtest/gtest.h>

#include "support/At89Fixture.h"
#include "support/ProgramFixture.h"

using namespace tk;

class ChipSelection : public ProgramFixture {};

TEST_F(ChipSelection, EachItemSetsItsSizeRowsAndOptions) {
  struct Case {
    int index;
    int size;
    bool options;
  } cases[] = {{1, 1024, true},   {2, 1024, true},    {3, 2048, true},    {4, 4096, true},   {6, 128, false},
               {7, 256, false},   {8, 512, false},    {9, 1024, false},   {10, 2048, false}, {11, 4096, false},
               {12, 8192, false}, {13, 16384, false}, {14, 32768, false}, {15, 65536, false}};
  for (const Case& c : cases) {
    Fill(*form->StringGrid1, {0x12});
    form->StringGrid1->Hint = "f.bin";
    form->StatusBar1->SetPanelText(2, "f.bin");
    ChooseChip(c.index);
    EXPECT_EQ(BufferSize, c.size) << c.index;
    EXPECT_EQ(form->StringGrid1->RowCount(), c.size / 16) << c.index;
    EXPECT_EQ(form->StringGrid1->Cell(1, 0), "FF") << "a choice clears the buffer";
    EXPECT_EQ(form->StringGrid1->Tag, c.index);
    EXPECT_EQ(form->StringGrid1->Hint, "");
    EXPECT_EQ(form->StatusBar1->PanelText(1), std::to_string(c.size) + " Bytes");
    EXPECT_EQ(form->StatusBar1->PanelText(2), "");
    EXPECT_EQ(form->GroupBox2->Enabled(), c.options) << c.index;
    EXPECT_EQ(form->CheckGroup1->IsEnabled(), c.options) << c.index;
  }
  EXPECT_EQ(form->StatusBar1->PanelText(1), "65536 Bytes");
  EXPECT_EQ(form->StringGrid1->Cell(0, 4095), "FFF0");
}

TEST_F(ChipSelection, SeparatorSelectsTheSmallestEeprom) {
  ChooseChip(15);
  ChooseChip(5);
  EXPECT_EQ(form->ComboBox1->ItemIndex(), 6);
  EXPECT_EQ(form->ComboBox1->Text(), "24x00/01");
  EXPECT_EQ(BufferSize, 128);
  EXPECT_EQ(form->StatusBar1->PanelText(1), "128 Bytes");
  EXPECT_EQ(form->StringGrid1->RowCount(), 8);
  EXPECT_EQ(form->StringGrid1->Tag, 6);
  EXPECT_FALSE(form->GroupBox2->Enabled());
}

TEST_F(ChipSelection, PageSwitchRestoresChipSizeAndFileNameWithoutClearing) {
  form->PageControl1->UserSelectPage(1);
  ChooseChip(10);  // 24x16
  Fill(*form->StringGrid2, {0xDE, 0xAD});
  form->StringGrid2->Hint = "/tmp/b2.bin";
  form->StatusBar1->SetPanelText(2, "/tmp/b2.bin");
  form->PageControl1->UserSelectPage(0);
  EXPECT_EQ(form->ComboBox1->Text(), "24x00/01");
  EXPECT_EQ(BufferSize, 128);
  EXPECT_EQ(form->StatusBar1->PanelText(2), "");
  form->PageControl1->UserSelectPage(1);
  EXPECT_EQ(form->ComboBox1->Text(), "24x16");
  EXPECT_EQ(BufferSize, 2048);
  EXPECT_EQ(form->StatusBar1->PanelText(1), "2048 Bytes");
  EXPECT_EQ(form->StatusBar1->PanelText(2), "/tmp/b2.bin");
  EXPECT_EQ(form->StringGrid2->Cell(1, 0), "DE");
  EXPECT_EQ(form->StringGrid2->Cell(2, 0), "AD");
  EXPECT_EQ(form->StringGrid2->RowCount(), 128);
  EXPECT_EQ(form->StringGrid2->Tag, 10);
  EXPECT_EQ(form->ComboBox1->Tag, 0);
  // A microcontroller buffer brings its options back.
  form->PageControl1->UserSelectPage(2);
  ChooseChip(2);
  form->PageControl1->UserSelectPage(0);
  EXPECT_FALSE(form->GroupBox2->Enabled());
  form->PageControl1->UserSelectPage(2);
  EXPECT_TRUE(form->GroupBox2->Enabled());
  EXPECT_EQ(BufferSize, 1024);
}

TEST_F(ChipSelection, RunningThePageHandlerTwiceIsHarmless) {
  Fill(*form->StringGrid1, {0x42});
  form->PageControl1Change(form->PageControl1);
  form->PageControl1Change(form->PageControl1);
  EXPECT_EQ(form->StringGrid1->Cell(1, 0), "42");
  EXPECT_EQ(form->StringGrid1->Tag, 6);
}

TEST_F(ChipSelection, ProgramChangesRaiseNoChangeEvent) {
  int changes = 0;
  form->ComboBox1->OnChange = [&](Component*) { ++changes; };
  form->ComboBox1->SetItemIndex(3);
  form->PageControl1->SetTabIndex(1);
  EXPECT_EQ(changes, 0);
  form->ComboBox1->UserSelect(7);
  EXPECT_EQ(changes, 1);
}

class ChipSelectionOverAdapter : public At89Fixture {};

TEST_F(ChipSelectionOverAdapter, ARestoreThatRaisesStillGivesTheListBackToChoices) {
  // A buffer with no chip yet: its restore runs the detection, which meets a fault, at both
  // events of the page switch.
  form->StringGrid2->Tag = 0;
  sim.FaultAfter(10, true);
  form->PageControl1->UserSelectPage(1);
  sim.NoFault();
  EXPECT_EQ(ui->Errors(), std::vector<std::string>(2, "fallo simulado del puerto"));
  EXPECT_EQ(form->ComboBox1->Tag, 0);
  EXPECT_EQ(sim.ControlLines(), 0x00);
  // The next choice is a choice again: stored in the buffer, which is cleared.
  Fill(*form->StringGrid2, {0x12});
  ChooseChip(10);
  EXPECT_EQ(form->StringGrid2->Tag, 10);
  EXPECT_EQ(form->StringGrid2->RowCount(), 128);
  EXPECT_EQ(form->StringGrid2->Cell(1, 0), "FF");
}
