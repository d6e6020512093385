// The chip list: sizes, the options, and each buffer's chip across page switches.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/At89Fixture.h"
#include "support/ChipFacts.h"
#include "support/ProgramFixture.h"

using namespace tk;

// Each test gets a fresh program from ProgramFixture; the first buffer starts on kItemAtStart,
// which the page-switch tests below rely on.
class ChipSelection : public ProgramFixture {};

TEST_F(ChipSelection, EachItemSetsItsSizeRowsAndOptions) {
  int last = -1;
  for (int index = 0; index < kChipItemCount; ++index) {
    const ChipFamily family = ChipAt(index).Family;
    // Only microcontrollers and EEPROMs are chosen here; Auto and the separator are skipped, the
    // separator having its own test below.
    if (family != ChipFamily::Micro && family != ChipFamily::Eeprom) continue;
    // The buffer is filled with 0x12 and given a file name in its hint and status panel, so the
    // checks below can see that a choice clears both the bytes and the name.
    Fill(*form->StringGrid1, {0x12});
    form->StringGrid1->Hint = "f.bin";
    form->StatusBar1->SetPanelText(2, "f.bin");
    ChooseChip(index);
    EXPECT_EQ(form->ComboBox1->ItemIndex(), index);
    EXPECT_EQ(BufferSize, ChipSize(index)) << index;
    EXPECT_EQ(form->StringGrid1->RowCount(), RowsOf(index)) << index;
    // Column 0 holds the row's address, so cell (1, 0) is the buffer's first byte, which a choice
    // resets to "FF".
    EXPECT_EQ(form->StringGrid1->Cell(1, 0), "FF") << "a choice clears the buffer";
    EXPECT_EQ(form->StringGrid1->Tag, index);
    EXPECT_EQ(form->StringGrid1->Hint, "");
    EXPECT_EQ(form->StatusBar1->PanelText(1), SizePanel(index));
    EXPECT_EQ(form->StatusBar1->PanelText(2), "");
    // The options group and the check group are enabled only for microcontrollers; both are
    // checked because they are separate widgets.
    EXPECT_EQ(form->GroupBox2->Enabled(), family == ChipFamily::Micro) << index;
    EXPECT_EQ(form->CheckGroup1->IsEnabled(), family == ChipFamily::Micro) << index;
    last = index;
  }
  // The loop ends on the last item only if it is a microcontroller or an EEPROM, so the address
  // check below runs on the list's final chip.
  ASSERT_EQ(last, kChipItemCount - 1);
  char address[8];
  // A row covers 16 bytes, so the last row's address is (rows - 1) * 16 in four hex digits: 4096
  // rows give 4095 * 16 = 0xFFF0, "FFF0"; the 8-char buffer holds four digits and the NUL.
  std::snprintf(address, sizeof address, "%04X", (RowsOf(last) - 1) * 16);
  EXPECT_EQ(form->StringGrid1->Cell(0, RowsOf(last) - 1), address);
}

TEST_F(ChipSelection, SeparatorSelectsTheSmallestEeprom) {
  constexpr int k24x00 = ItemOf("24x00/01");
  // Starting from the largest EEPROM makes every check below a visible change, not a value that
  // was already there.
  ChooseChip(ItemOf("24x512"));
  ChooseChip(kItemSeparator);
  EXPECT_EQ(form->ComboBox1->ItemIndex(), k24x00);
  EXPECT_EQ(form->ComboBox1->Text(), CaptionOf(k24x00));
  EXPECT_EQ(BufferSize, ChipSize(k24x00));
  EXPECT_EQ(form->StatusBar1->PanelText(1), SizePanel(k24x00));
  EXPECT_EQ(form->StringGrid1->RowCount(), RowsOf(k24x00));
  EXPECT_EQ(form->StringGrid1->Tag, k24x00);
  EXPECT_FALSE(form->GroupBox2->Enabled());
}

TEST_F(ChipSelection, PageSwitchRestoresChipSizeAndFileNameWithoutClearing) {
  constexpr int k24x16 = ItemOf("24x16"), kAT89C1051U = ItemOf("AT89C1051U");
  // Page n shows buffer n + 1; the chip chosen on a page belongs to that page's buffer.
  form->PageControl1->UserSelectPage(1);
  ChooseChip(k24x16);
  Fill(*form->StringGrid2, {0xDE, 0xAD});
  form->StringGrid2->Hint = "/tmp/b2.bin";
  form->StatusBar1->SetPanelText(2, "/tmp/b2.bin");
  // Buffer 1 never had a chip chosen, so it comes back on the start item with no file name.
  form->PageControl1->UserSelectPage(0);
  EXPECT_EQ(form->ComboBox1->Text(), CaptionOf(kItemAtStart));
  EXPECT_EQ(BufferSize, ChipSize(kItemAtStart));
  EXPECT_EQ(form->StatusBar1->PanelText(2), "");
  form->PageControl1->UserSelectPage(1);
  EXPECT_EQ(form->ComboBox1->Text(), CaptionOf(k24x16));
  EXPECT_EQ(BufferSize, ChipSize(k24x16));
  EXPECT_EQ(form->StatusBar1->PanelText(1), SizePanel(k24x16));
  EXPECT_EQ(form->StatusBar1->PanelText(2), "/tmp/b2.bin");
  EXPECT_EQ(form->StringGrid2->Cell(1, 0), "DE");
  EXPECT_EQ(form->StringGrid2->Cell(2, 0), "AD");
  EXPECT_EQ(form->StringGrid2->RowCount(), RowsOf(k24x16));
  EXPECT_EQ(form->StringGrid2->Tag, k24x16);
  // Once the switch is over the list's Tag is back to 0, the value the raising restore in the last
  // test must also leave.
  EXPECT_EQ(form->ComboBox1->Tag, 0);
  // A microcontroller buffer brings its options back.
  form->PageControl1->UserSelectPage(2);
  ChooseChip(kAT89C1051U);
  form->PageControl1->UserSelectPage(0);
  EXPECT_FALSE(form->GroupBox2->Enabled());
  form->PageControl1->UserSelectPage(2);
  EXPECT_TRUE(form->GroupBox2->Enabled());
  EXPECT_EQ(BufferSize, ChipSize(kAT89C1051U));
}

TEST_F(ChipSelection, RunningThePageHandlerTwiceIsHarmless) {
  Fill(*form->StringGrid1, {0x42});
  // Called directly, the handler restores the shown buffer's chip twice; a restore must not clear
  // the bytes or change the stored item.
  form->PageControl1Change(form->PageControl1);
  form->PageControl1Change(form->PageControl1);
  EXPECT_EQ(form->StringGrid1->Cell(1, 0), "42");
  EXPECT_EQ(form->StringGrid1->Tag, kItemAtStart);
}

TEST_F(ChipSelection, ProgramChangesRaiseNoChangeEvent) {
  int changes = 0;
  form->ComboBox1->OnChange = [&](Component*) { ++changes; };
  // Changes made through SetItemIndex and SetTabIndex must not raise OnChange, else a restore
  // would count as a user's choice; only UserSelect raises it.
  form->ComboBox1->SetItemIndex(ItemOf("AT89C2051"));
  form->PageControl1->SetTabIndex(1);
  EXPECT_EQ(changes, 0);
  form->ComboBox1->UserSelect(ItemOf("24x02"));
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
  // Two equal errors: one from each of the two events the page switch raises, each running the
  // detection into the fault.
  EXPECT_EQ(ui->Errors(), std::vector<std::string>(2, "fallo simulado del puerto"));
  EXPECT_EQ(form->ComboBox1->Tag, 0);
  // The fault leaves the port's control lines at 0x00.
  EXPECT_EQ(sim.ControlLines(), 0x00);
  // The next choice is a choice again: stored in the buffer, which is cleared.
  Fill(*form->StringGrid2, {0x12});
  ChooseChip(ItemOf("24x16"));
  EXPECT_EQ(form->StringGrid2->Tag, ItemOf("24x16"));
  EXPECT_EQ(form->StringGrid2->RowCount(), RowsOf(ItemOf("24x16")));
  EXPECT_EQ(form->StringGrid2->Cell(1, 0), "FF");
}
