// Program start, the main window's stored description, "Salir", "Tutorial" and "Acerca de".
#include <gtest/gtest.h>

#include <cstdio>

#include "app/about.h"
#include "files/fill.h"
#include "port/portintf.h"
#include "support/ChipFacts.h"
#include "support/ProgramFixture.h"

using namespace tk;

// Every test here uses ProgramFixture as it stands, reaching the window through form, the recorded
// dialogs through ui, and the program's globals such as BufferSize, GridCol and GridRow.
class MainWindow : public ProgramFixture {};

// All three grids start with the same shape. Each has RowsOf(kItemAtStart) rows, and column 0
// holds the row's first address, which is row times 16. Columns 1 to 16 each hold one byte shown
// as "FF".
TEST_F(MainWindow, StartsWithBufferOneShownAndEveryBufferErased) {
  EXPECT_EQ(Application->Title, "Qorvel");
  EXPECT_EQ(Application->MainForm(), Form1);
  ASSERT_NE(FormFill, nullptr);
  ASSERT_NE(FormAbout, nullptr);
  EXPECT_EQ(form->Caption(), "Qorvel");
  EXPECT_EQ(form->PageControl1->TabIndex(), 0);
  EXPECT_EQ(form->ActiveControl(), form->StringGrid1);
  const int rows = RowsOf(kItemAtStart);
  char lastAddress[8];
  // The format pads to four upper-case hex digits, so a grid of 256 rows gives (256 - 1) * 16 =
  // 4080 and the text "0FF0". The eight-byte buffer leaves room for the terminator.
  std::snprintf(lastAddress, sizeof lastAddress, "%04X", (rows - 1) * 16);
  for (TStringGrid* g : {form->StringGrid1, form->StringGrid2, form->StringGrid3}) {
    EXPECT_EQ(g->RowCount(), rows);
    EXPECT_EQ(g->Tag, kItemAtStart);
    EXPECT_EQ(g->Hint, "");
    EXPECT_EQ(g->Cell(0, 0), "0000");
    EXPECT_EQ(g->Cell(0, rows - 1), lastAddress);
    EXPECT_EQ(g->ColWidth(0), 44);
    EXPECT_EQ(g->ColWidth(1), 22);
    EXPECT_EQ(g->ColWidth(16), 22);
    // ASSERT_EQ here stops at the first cell that is not "FF", so an unerased buffer reports one
    // failure instead of one per cell.
    for (int r = 0; r < rows; ++r)
      for (int c = 1; c <= 16; ++c) ASSERT_EQ(g->Cell(c, r), "FF");
  }
  // The chip list must match kChipItems caption for caption and in the same order. The comparison
  // is positional, so reordering the table fails it.
  std::vector<std::string> captions;
  for (const ChipItem& chip : kChipItems) captions.emplace_back(chip.Caption);
  EXPECT_EQ(form->ComboBox1->Items(), captions);
  EXPECT_EQ(form->ComboBox1->Style, TComboBoxStyle::csDropDownList);
  EXPECT_EQ(form->ComboBox1->ItemIndex(), kItemAtStart);
  EXPECT_EQ(form->ComboBox1->Text(), CaptionOf(kItemAtStart));
  // The buffer size follows the chip selected at start, so the grid row count and the size panel
  // both derive from kItemAtStart.
  EXPECT_EQ(BufferSize, ChipSize(kItemAtStart));
  EXPECT_EQ(form->StatusBar1->PanelText(0), "Ready");
  EXPECT_EQ(form->StatusBar1->PanelText(1), SizePanel(kItemAtStart));
  EXPECT_EQ(form->StatusBar1->PanelText(2), "");
  EXPECT_EQ(form->GroupBox2->Caption(), "Opciones AT89x");
  // GroupBox2 and CheckBox1 start disabled even though both check boxes start checked.
  EXPECT_FALSE(form->GroupBox2->Enabled());
  EXPECT_FALSE(form->CheckBox1->IsEnabled());
  EXPECT_TRUE(form->CheckBox1->Checked());
  EXPECT_TRUE(form->CheckBox2->Checked());
  EXPECT_FALSE(form->CheckGroup1->Checked(0));
  EXPECT_FALSE(form->CheckGroup1->Checked(1));
  EXPECT_FALSE(form->ProgressBar1->Visible());
  // The three recent-file entries start enabled with empty captions. The menu test therefore
  // records them by Name.
  for (TMenuItem* m : {form->MenuItem32, form->MenuItem33, form->MenuItem34}) {
    EXPECT_EQ(m->Caption(), "");
    EXPECT_TRUE(m->Enabled());
  }
  // GridCol and GridRow are the cursor that the search walk moves, and they start at the first
  // cell.
  EXPECT_EQ(GridCol, 0);
  EXPECT_EQ(GridRow, 0);
  EXPECT_TRUE(ui->Transcript.empty());
}

// The list pairs each number from 0 to 5 as a USB path followed by a serial path. Index 2i holds
// /dev/ttyUSBi and index 2i+1 holds /dev/ttySi, so items[3] is /dev/ttyS1.
TEST_F(MainWindow, SerialListHoldsTwelvePathsAlternatingAndShowsTheFirst) {
  const auto& items = form->SerialBox->Items();
  ASSERT_EQ(items.size(), 12u);
  for (int i = 0; i <= 5; ++i) {
    EXPECT_EQ(items[static_cast<size_t>(2 * i)], "/dev/ttyUSB" + std::to_string(i));
    EXPECT_EQ(items[static_cast<size_t>(2 * i + 1)], "/dev/ttyS" + std::to_string(i));
  }
  EXPECT_EQ(form->SerialBox->Text(), "/dev/ttyUSB0");
  // Unlike the chip list, which is csDropDownList, csDropDown also lets the user type a path that
  // is not in the list.
  EXPECT_EQ(form->SerialBox->Style, TComboBoxStyle::csDropDown);
}

// The walk goes three levels deep. Top-level captions get a ":" suffix, separators show as "-",
// and the third-level items are recorded by Name with a ">" prefix because their captions start
// empty.
TEST_F(MainWindow, MenuHasItsCaptionsInOrderWithSeparators) {
  std::vector<std::string> seen;
  for (TMenuItem* top : form->MainMenu1->Items()) {
    seen.push_back(top->Caption() + ":");
    for (TMenuItem* item : top->Items()) {
      seen.push_back(item->Caption());
      for (TMenuItem* sub : item->Items()) seen.push_back(">" + sub->Name);
    }
  }
  std::vector<std::string> expected = {"Archivo:", "Nuevo", "-", "Abrir", "Abrir Reciente", ">MenuItem32",
                                       ">MenuItem33", ">MenuItem34", "Guardar", "Guardar Como...", "-", "Salir",
                                       "Editar:", "Comparar", "-", "Rellenar", "-", "Buscar",
                                       "Micro:", "Leer", "Programar",
                                       "Ayuda:", "Tutorial", "-", "Acerca de"};
  EXPECT_EQ(seen, expected);
  // "Leer" and "Programar" share their actions with ToolButton9 and ToolButton10, so enabling or
  // running one also affects the other.
  EXPECT_EQ(form->MenuItem30->Action(), form->Read_Micro);
  EXPECT_EQ(form->MenuItem28->Action(), form->Write_Micro);
  EXPECT_EQ(form->MenuItem30->Bitmap.Width, 17);
  EXPECT_EQ(form->MenuItem28->Bitmap.Height, 17);
}

// Each row gives a button's left edge, whether it is a divider, and its image. An image index of
// -1 means no picture, which applies to the three dividers and to the "1=2" text button.
TEST_F(MainWindow, ToolbarButtonsStandAtTheirPositions) {
  struct Row {
    TToolButton* button;
    int left;
    bool divider;
    int image;
  } rows[] = {{form->ToolButton1, 1, false, 0},   {form->ToolButton2, 27, false, 1},
              {form->ToolButton3, 53, false, 2},  {form->ToolButton4, 79, true, -1},
              {form->ToolButton5, 102, false, -1}, {form->ToolButton7, 136, false, 3},
              {form->ToolButton8, 162, false, 4}, {form->ToolButton6, 188, true, -1},
              {form->ToolButton9, 214, false, 5}, {form->ToolButton10, 240, false, 6},
              {form->ToolButton11, 266, true, -1}};
  for (const Row& r : rows) {
    EXPECT_EQ(r.button->Left, r.left) << r.button->Name;
    EXPECT_EQ(r.button->Style == TToolButtonStyle::tbsDivider, r.divider) << r.button->Name;
    EXPECT_EQ(r.button->ImageIndex, r.image) << r.button->Name;
  }
  // The two dividers differ in width. ToolButton5 at 102 follows the divider at 79, which is 23
  // wide.
  EXPECT_EQ(form->ToolButton4->Width, 23);
  EXPECT_EQ(form->ToolButton6->Width, 26);
  EXPECT_EQ(form->ToolButton5->Caption(), "1=2");
  EXPECT_TRUE(form->ToolButton5->ShowCaption);
  EXPECT_EQ(form->ToolButton9->Action(), form->Read_Micro);
  EXPECT_EQ(form->ToolButton10->Action(), form->Write_Micro);
  EXPECT_EQ(form->ComboBox1->Left, 488);
  EXPECT_EQ(form->ComboBox1->Width, 119);
  EXPECT_EQ(form->SerialBox->Left, 352);
  EXPECT_EQ(form->SerialBox->Width, 136);
  // The seven pictures cover image indices 0 to 6 used by the buttons. Each must be 16 by 16 and
  // have at least one pixel whose top byte is zero.
  EXPECT_EQ(form->ImageList1->Count(), 7);
  for (const TPicture& p : form->ImageList1->Images) {
    EXPECT_EQ(p.Width, 16);
    EXPECT_EQ(p.Height, 16);
    EXPECT_NE(std::count_if(p.Pixels.begin(), p.Pixels.end(), [](uint32_t px) { return (px >> 24) == 0; }), 0)
        << "a picture without transparent pixels";
  }
}

// Both the order and the category of every action are compared positionally. All ten actions must
// also start enabled.
TEST_F(MainWindow, ActionsKeepTheirOrderAndCategories) {
  std::vector<std::pair<std::string, std::string>> seen;
  for (TAction* a : form->ActionList1->Actions) {
    seen.emplace_back(a->Name, a->Category);
    EXPECT_TRUE(a->Enabled()) << a->Name;
  }
  std::vector<std::pair<std::string, std::string>> expected = {
      {"Ini_Micro", "ATMEL89Cx051"}, {"Read_Micro", "ATMEL89Cx051"},  {"Clock_Micro", "ATMEL89Cx051"},
      {"Ini_Grid", "Grid"},          {"Ins_Data", "Grid"},            {"Write_Micro", "ATMEL89Cx051"},
      {"Read_Data", "Grid"},         {"Erase_Micro", "ATMEL89Cx051"}, {"LockBit", "ATMEL89Cx051"},
      {"Ini_Position", "Grid"}};
  EXPECT_EQ(seen, expected);
}

// The pieces tile the fixed-size form. The toolbar spans the full 610 width, and GroupBox1 starts
// at 29, just below the toolbar's 26. GroupBox2 starts at 491, which is 488 + 3. The status bar
// ends at 310 + 21 = 331, the form's height.
TEST_F(MainWindow, LayoutFollowsTheStoredDescription) {
  EXPECT_EQ(form->Width, 610);
  EXPECT_EQ(form->Height, 331);
  EXPECT_EQ(form->BorderStyle, TFormBorderStyle::bsSingle);
  EXPECT_EQ(form->Position, TPosition::poScreenCenter);
  EXPECT_EQ(form->ToolBar1->Top, 0);
  EXPECT_EQ(form->ToolBar1->Height, 26);
  EXPECT_EQ(form->ToolBar1->Width, 610);
  EXPECT_EQ(form->GroupBox1->Left, 0);
  EXPECT_EQ(form->GroupBox1->Top, 29);
  EXPECT_EQ(form->GroupBox1->Width, 488);
  EXPECT_EQ(form->GroupBox1->Height, 281);
  EXPECT_EQ(form->GroupBox2->Left, 491);
  EXPECT_EQ(form->GroupBox2->Top, 29);
  EXPECT_EQ(form->StatusBar1->Top, 310);
  EXPECT_EQ(form->StatusBar1->Height, 21);
  ASSERT_EQ(form->StatusBar1->Panels.size(), 3u);
  EXPECT_EQ(form->StatusBar1->Panels[0].Width, 145);
  EXPECT_EQ(form->StatusBar1->Panels[1].Width, 99);
  EXPECT_EQ(form->StatusBar1->Panels[2].Width, 50);
  EXPECT_EQ(form->ProgressBar1->Top, 311);
  EXPECT_EQ(form->ProgressBar1->Width, 608);
  // The filter is a list of description and pattern pairs separated by "|", giving All, Hex and
  // Bin. Within one pair, ";" joins the patterns for both letter cases.
  EXPECT_EQ(form->OpenDialog1->Filter, "All|*|Hex|*.hex;*.HEX|Bin|*.bin;*.BIN");
  EXPECT_EQ(form->SaveDialog1->DefaultExt, ".bin");
  EXPECT_TRUE(form->OpenDialog1->Options & ofFileMustExist);
  EXPECT_TRUE(form->SaveDialog1->Options & ofOverwritePrompt);
}

// Even with the buffer changed by Fill, "Salir" terminates the program at once, and no question
// reaches the transcript.
TEST_F(MainWindow, SalirEndsTheProgramWithoutAQuestion) {
  Fill(*form->StringGrid1, {0x12, 0x34});
  form->MenuItem10->UserClick();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_TRUE(ui->Transcript.empty());
}

// "Tutorial" shows exactly one message: the project page and the maker site joined by a single
// newline.
TEST_F(MainWindow, TutorialShowsTheTwoAddresses) {
  form->MenuItem23->UserClick();
  ASSERT_EQ(ui->Transcript.size(), 1u);
  EXPECT_EQ(ui->Transcript[0].Kind, TMsgKind::Message);
  EXPECT_EQ(ui->Transcript[0].Text, std::string(kProjectPage) + "\n" + kMakerSite);
  EXPECT_EQ(std::count(ui->Transcript[0].Text.begin(), ui->Transcript[0].Text.end(), '\n'), 1);
}

TEST_F(MainWindow, AboutShowsItsCaptionAndTextAtEveryShowing) {
  const std::string text = FormAbout->Label1->Caption();
  // rfind with position 0 can only match at the start of the text, so this checks that the label
  // text begins with the version lines.
  EXPECT_EQ(text.rfind("Ver.: 2.0 Unix\nProgrammer for devices AT89Cxx51 and 24Cxxx\n\n", 0), 0u);
  EXPECT_EQ(text.back(), '\n');  // the last line is empty
  // The dialog is shown twice to check that a second showing keeps its caption and text. The
  // queued modal action runs while the dialog is up and presses "Cerrar" to end it.
  for (int showing = 0; showing < 2; ++showing) {
    bool shown = false;
    ui->ModalActions.push_back([&](TForm& f) {
      shown = true;
      EXPECT_EQ(&f, FormAbout);
      EXPECT_EQ(f.Caption(), "Acerca de Qorvel");
      FormAbout->BitBtn1->UserClick();  // "Cerrar"
    });
    form->MenuItem25->UserClick();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(FormAbout->Showing());
    EXPECT_EQ(FormAbout->Label1->Caption(), text);
  }
  EXPECT_EQ(FormAbout->BitBtn1->Caption(), "&Cerrar");
  EXPECT_EQ(FormAbout->Width, 359);
  EXPECT_EQ(FormAbout->Height, 263);
}

// The port access on this machine: without the right to raw port I/O the request fails and the
// first panel says so.
TEST(ProgramStart, RefusedPortAccessShowsInTheFirstPanel) {
  // With GrantAccess false, the recorder refuses the permission request, so start-up leaves
  // AccessStatus at -1 and shows the error in panel 0.
  RecordingPortIO refused;
  refused.GrantAccess = false;
  auto ws = std::make_unique<headless::HeadlessWidgetSet>();
  StartProgram(std::move(ws), refused);
  EXPECT_EQ(ParallelPort->AccessStatus, -1);
  EXPECT_EQ(Form1->StatusBar1->PanelText(0), "Error puerto paralelo");
  EndProgram();
  // The release is asked for at the end even though access was never granted.
  ASSERT_FALSE(refused.Log.empty());
  // The last log entry is a Permit with 0 at 0x378 (888), the release asked for at shutdown. The
  // empty IoLog shows that no port read or write took place.
  EXPECT_EQ(refused.Log.back(), (PortAccess{PortAccess::Permit, 0x378, 0}));
  EXPECT_TRUE(refused.IoLog().empty());
}
