// The main window's stored description: its components, their settings and bound handlers.
#include "app/Pictures.h"
#include "app/Unit1.h"
#include "device/ChipTable.h"

using namespace tk;

namespace {

using Handler = void (TForm1::*)(Component*);

// One action to create: the member that receives it, its name, its category, and its image in
// ImageList1 (-1 for none).
struct ActionRow {
  TAction* TForm1::*field;
  const char* name;
  const char* category;
  int imageIndex;
};

// One menu item: the member that receives it, its name and caption, its depth, an optional handler
// and an optional action.
struct MenuRow {
  TMenuItem* TForm1::*field;
  const char* name;
  const char* caption;  // "-" is a separator line
  int level;            // 0 a menu of the bar, 1 its item, 2 a submenu item
  Handler onClick;
  TAction* TForm1::*action;
};

// One toolbar child: the member that receives it, its name, its left edge and width in pixels, its
// style, image, caption, optional handler and optional action.
struct ToolRow {
  TToolButton* TForm1::*field;
  const char* name;
  int left, width;
  TToolButtonStyle style;
  int imageIndex;
  const char* caption;
  Handler onClick;
  TAction* TForm1::*action;
};

}  // namespace

// Run by the constructor. ImageList1 is made first because the actions, the main menu and the
// toolbar all take their pictures from it.
void TForm1::BuildLayout() {
  SetCaption("Qorvel");
  SetBounds(0, 0, 610, 331);
  BorderStyle = TFormBorderStyle::bsSingle;
  Position = TPosition::poScreenCenter;

  ImageList1 = Make<TImageList>("ImageList1");
  // An image index below is a position in this vector.
  ImageList1->Images = ToolbarPictures();

  // The actions, in their stored order.
  ActionList1 = Make<TActionList>("ActionList1");
  ActionList1->Images = ImageList1;
  static const ActionRow kActions[] = {
      {&TForm1::Ini_Micro, "Ini_Micro", "ATMEL89Cx051", -1},
      {&TForm1::Read_Micro, "Read_Micro", "ATMEL89Cx051", 5},
      {&TForm1::Clock_Micro, "Clock_Micro", "ATMEL89Cx051", -1},
      {&TForm1::Ini_Grid, "Ini_Grid", "Grid", -1},
      {&TForm1::Ins_Data, "Ins_Data", "Grid", -1},
      {&TForm1::Write_Micro, "Write_Micro", "ATMEL89Cx051", 6},
      {&TForm1::Read_Data, "Read_Data", "Grid", -1},
      {&TForm1::Erase_Micro, "Erase_Micro", "ATMEL89Cx051", -1},
      {&TForm1::LockBit, "LockBit", "ATMEL89Cx051", -1},
      {&TForm1::Ini_Position, "Ini_Position", "Grid", -1},
  };
  for (const ActionRow& row : kActions) {
    TAction* a = Make<TAction>(row.name);
    a->Category = row.category;
    a->ImageIndex = row.imageIndex;
    // The pointer to member stores the new action in the TForm1 field the row names, so the
    // handlers bound below can reach it by name.
    this->*row.field = a;
    ActionList1->Actions.push_back(a);
  }
  // The handlers that take more than the sender run with the values a direct call would use.
  Ini_Micro->OnExecute = [this](Component* s) { Ini_MicroExecute(s); };
  Read_Micro->OnExecute = [this](Component* s) { Read_MicroExecute(s); };
  Clock_Micro->OnExecute = [this](Component* s) { Clock_MicroExecute(s); };
  // The row count is BufferSize / 16; a BufferSize of 2048 gives 128 rows.
  Ini_Grid->OnExecute = [this](Component* s) { Ini_GridExecute(s, BufferSize / 16); };
  // Run as actions, Ins_Data always writes 0xFF and LockBit always gets the mode 0xFF.
  Ins_Data->OnExecute = [this](Component* s) { Ins_DataExecute(s, 0xFF); };
  Write_Micro->OnExecute = [this](Component* s) { Write_MicroExecute(s); };
  // The byte read is dropped; run this way, the action only moves the cursor or raises the cell's
  // conversion error.
  Read_Data->OnExecute = [this](Component* s) {
    uint8_t b = 0;
    Read_DataExecute(s, b);
  };
  Erase_Micro->OnExecute = [this](Component* s) { Erase_MicroExecute(s); };
  LockBit->OnExecute = [this](Component* s) { LockBitExecute(s, 0xFF); };
  Ini_Position->OnExecute = [this](Component* s) { Ini_PositionExecute(s); };

  // The main menu.
  MainMenu1 = Make<TMainMenu>("MainMenu1");
  MainMenu1->Images = ImageList1;
  Menu = MainMenu1;
  static const MenuRow kMenu[] = {
      {&TForm1::MenuItem1, "MenuItem1", "Archivo", 0, nullptr, nullptr},
      {&TForm1::MenuItemNew, "MenuItemNew", "Nuevo", 1, &TForm1::MenuItemNewClick, nullptr},
      {&TForm1::MenuItem3, "MenuItem3", "-", 1, nullptr, nullptr},
      {&TForm1::MenuItemOpen, "MenuItemOpen", "Abrir", 1, &TForm1::MenuItemOpenClick, nullptr},
      {&TForm1::MenuItem5, "MenuItem5", "Abrir Reciente", 1, nullptr, nullptr},
      {&TForm1::MenuItem32, "MenuItem32", "", 2, &TForm1::MenuItemOpenClick, nullptr},
      {&TForm1::MenuItem33, "MenuItem33", "", 2, &TForm1::MenuItemOpenClick, nullptr},
      {&TForm1::MenuItem34, "MenuItem34", "", 2, &TForm1::MenuItemOpenClick, nullptr},
      {&TForm1::MenuItem6, "MenuItem6", "Guardar", 1, &TForm1::MenuItemSaveAsClick, nullptr},
      {&TForm1::MenuItemSaveAs, "MenuItemSaveAs", "Guardar Como...", 1, &TForm1::MenuItemSaveAsClick, nullptr},
      {&TForm1::MenuItem9, "MenuItem9", "-", 1, nullptr, nullptr},
      {&TForm1::MenuItem10, "MenuItem10", "Salir", 1, &TForm1::MenuItem10Click, nullptr},
      {&TForm1::MenuItem11, "MenuItem11", "Editar", 0, nullptr, nullptr},
      {&TForm1::MenuItem15, "MenuItem15", "Comparar", 1, &TForm1::MenuItem15Click, nullptr},
      {&TForm1::MenuItem8, "MenuItem8", "-", 1, nullptr, nullptr},
      {&TForm1::MenuItem16, "MenuItem16", "Rellenar", 1, &TForm1::MenuItem16Click, nullptr},
      {&TForm1::MenuItem18, "MenuItem18", "-", 1, nullptr, nullptr},
      {&TForm1::MenuItem19, "MenuItem19", "Buscar", 1, &TForm1::MenuItem19Click, nullptr},
      {&TForm1::MenuItem26, "MenuItem26", "Micro", 0, nullptr, nullptr},
      {&TForm1::MenuItem30, "MenuItem30", "Leer", 1, &TForm1::Read_MicroExecute, &TForm1::Read_Micro},
      {&TForm1::MenuItem28, "MenuItem28", "Programar", 1, &TForm1::Write_MicroExecute, &TForm1::Write_Micro},
      {&TForm1::MenuItem21, "MenuItem21", "Ayuda", 0, nullptr, nullptr},
      {&TForm1::MenuItem23, "MenuItem23", "Tutorial", 1, &TForm1::MenuItem23Click, nullptr},
      {&TForm1::MenuItem24, "MenuItem24", "-", 1, nullptr, nullptr},
      {&TForm1::MenuItem25, "MenuItem25", "Acerca de", 1, &TForm1::MenuItem25Click, nullptr},
  };
  // parents[n] is the last item made at depth n. A row of depth n > 0 goes under parents[n − 1],
  // so the rows must be in tree order: "Abrir Reciente" must come right before its three depth-2
  // items.
  TMenuItem* parents[3] = {nullptr, nullptr, nullptr};
  for (const MenuRow& row : kMenu) {
    TMenuItem* item = Make<TMenuItem>(row.name);
    item->SetCaption(row.caption);
    // The handler's member pointer is copied into the closure, so the loop's row is not needed
    // after the loop.
    if (row.onClick) item->OnClick = [this, h = row.onClick](Component* s) { (this->*h)(s); };
    if (row.action) item->SetAction(this->*row.action);
    if (row.level == 0)
      MainMenu1->Add(item);
    else
      parents[row.level - 1]->Add(item);
    parents[row.level] = item;
    this->*row.field = item;
  }
  // Set after the loop, since MenuItem30 and MenuItem28 exist only once their rows have run.
  MenuItem30->Bitmap = ReadMenuPicture();
  MenuItem28->Bitmap = ProgramMenuPicture();

  // The toolbar and its children, left to right.
  ToolBar1 = Make<TToolBar>("ToolBar1", this);
  ToolBar1->Align = TAlign::alTop;
  ToolBar1->Height = 26;
  ToolBar1->ButtonWidth = 26;
  ToolBar1->Images = ImageList1;
  ToolBar1->ShowCaptions = true;
  // Each left edge is the previous left plus its width: 1 + 26 = 27, 27 + 26 = 53, up to 240 + 26
  // = 266. ToolButton6 comes after ToolButton8, so the field names do not follow the bar order.
  // The read and program buttons have no image or handler of their own and take both from their
  // action.
  static const ToolRow kTools[] = {
      {&TForm1::ToolButton1, "ToolButton1", 1, 26, TToolButtonStyle::tbsButton, 0, "", &TForm1::MenuItemNewClick, nullptr},
      {&TForm1::ToolButton2, "ToolButton2", 27, 26, TToolButtonStyle::tbsButton, 1, "", &TForm1::MenuItemOpenClick, nullptr},
      {&TForm1::ToolButton3, "ToolButton3", 53, 26, TToolButtonStyle::tbsButton, 2, "", &TForm1::MenuItemSaveAsClick, nullptr},
      {&TForm1::ToolButton4, "ToolButton4", 79, 23, TToolButtonStyle::tbsDivider, -1, "", nullptr, nullptr},
      {&TForm1::ToolButton5, "ToolButton5", 102, 34, TToolButtonStyle::tbsButton, -1, "1=2", &TForm1::MenuItem15Click, nullptr},
      {&TForm1::ToolButton7, "ToolButton7", 136, 26, TToolButtonStyle::tbsButton, 3, "", &TForm1::MenuItem16Click, nullptr},
      {&TForm1::ToolButton8, "ToolButton8", 162, 26, TToolButtonStyle::tbsButton, 4, "", &TForm1::MenuItem19Click, nullptr},
      {&TForm1::ToolButton6, "ToolButton6", 188, 26, TToolButtonStyle::tbsDivider, -1, "", nullptr, nullptr},
      {&TForm1::ToolButton9, "ToolButton9", 214, 26, TToolButtonStyle::tbsButton, -1, "", nullptr, &TForm1::Read_Micro},
      {&TForm1::ToolButton10, "ToolButton10", 240, 26, TToolButtonStyle::tbsButton, -1, "", nullptr, &TForm1::Write_Micro},
      {&TForm1::ToolButton11, "ToolButton11", 266, 23, TToolButtonStyle::tbsDivider, -1, "", nullptr, nullptr},
  };
  for (const ToolRow& row : kTools) {
    TToolButton* b = Make<TToolButton>(row.name, ToolBar1);
    b->SetBounds(row.left, 0, row.width, 26);
    b->Style = row.style;
    b->ImageIndex = row.imageIndex;
    b->SetCaption(row.caption);
    // Only the "1=2" button has a caption, so it alone shows text.
    b->ShowCaption = row.caption[0] != '\0';
    if (row.onClick) b->OnClick = [this, h = row.onClick](Component* s) { (this->*h)(s); };
    if (row.action) b->SetAction(this->*row.action);
    this->*row.field = b;
  }
  // The two lists stand at the right end, the chip list last. Aligned, they would take the
  // toolbar's whole height; the room left below them keeps their own 24 pixels.
  ComboBox1 = Make<TComboBox>("ComboBox1", ToolBar1);
  ComboBox1->Align = TAlign::alRight;
  ComboBox1->BorderSpacing.Right = 3;
  ComboBox1->BorderSpacing.Bottom = 2;
  ComboBox1->SetBounds(488, 0, 119, 24);
  ComboBox1->Style = TComboBoxStyle::csDropDownList;
  std::vector<std::string> chips;
  // The captions follow kChipItems, and the starting selection is the same kItemAtStart entry
  // whose size BufferSize starts from.
  for (const ChipItem& chip : kChipItems) chips.emplace_back(chip.Caption);
  ComboBox1->SetItems(std::move(chips));
  ComboBox1->SetItemIndex(kItemAtStart);
  ComboBox1->OnChange = [this](Component* s) { ComboBox1Change(s); };
  SerialBox = Make<TComboBox>("SerialBox", ToolBar1);
  SerialBox->Align = TAlign::alRight;
  SerialBox->BorderSpacing.Bottom = 2;
  SerialBox->SetBounds(352, 0, 136, 24);
  // This list takes typed text as well as its entries, unlike the chip list; FormCreate fills its
  // entries.
  SerialBox->Style = TComboBoxStyle::csDropDown;

  // The buffers.
  GroupBox1 = Make<TGroupBox>("GroupBox1", this);
  GroupBox1->SetCaption("Buffers");
  GroupBox1->Align = TAlign::alLeft;
  GroupBox1->BorderSpacing.Top = 3;
  GroupBox1->SetBounds(0, 29, 488, 281);
  PageControl1 = Make<TPageControl>("PageControl1", GroupBox1);
  PageControl1->Align = TAlign::alClient;
  PageControl1->OnChange = [this](Component* s) { PageControl1Change(s); };
  // A change of page by either event runs the same handler.
  PageControl1->OnPageChanged = [this](Component* s) { PageControl1Change(s); };
  // Pointers to the members, so the loop below fills the six fields.
  TTabSheet** sheets[] = {&TabSheet1, &TabSheet2, &TabSheet3};
  TStringGrid** grids[] = {&StringGrid1, &StringGrid2, &StringGrid3};
  for (int i = 0; i < 3; ++i) {
    std::string n = std::to_string(i + 1);
    TTabSheet* sheet = Make<TTabSheet>("TabSheet" + n, PageControl1);
    sheet->SetCaption("Buffer " + n);
    sheet->Align = TAlign::alClient;
    TStringGrid* grid = Make<TStringGrid>("StringGrid" + n, sheet);
    // The grid's shown name is its tab caption, "Buffer 1" to "Buffer 3".
    grid->DisplayName = sheet->Caption();
    grid->Align = TAlign::alClient;
    // Column 0 is the fixed address column and columns 1 to 16 hold one byte each; the cursor
    // methods wrap when they reach column 17.
    grid->SetColCount(17);
    grid->FixedCols = 1;
    grid->FixedRows = 0;
    // One row until Ini_Grid gives the grid the buffer's size in rows.
    grid->SetRowCount(1);
    grid->Options = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goEditing |
                    goAlwaysShowEditor | goSmoothScroll;
    grid->DefaultColWidth = 22;
    grid->GridLineWidth = 0;
    *sheets[i] = sheet;
    *grids[i] = grid;
  }
  PageControl1->SetTabIndex(0);
  // Only StringGrid1 normalises a cell when editing ends.
  StringGrid1->OnEditingDone = [this](Component* s) { StringGrid1EditingDone(s); };
  StringGrid1->OnGetEditText = [this](Component* s, int c, int r, std::string& v) { StringGrid1GetEditText(s, c, r, v); };
  StringGrid2->OnGetEditText = [this](Component* s, int c, int r, std::string& v) { StringGrid2GetEditText(s, c, r, v); };
  StringGrid3->OnGetEditText = [this](Component* s, int c, int r, std::string& v) { StringGrid3GetEditText(s, c, r, v); };

  // The AT89 options.
  GroupBox2 = Make<TGroupBox>("GroupBox2", this);
  GroupBox2->Align = TAlign::alLeft;
  GroupBox2->BorderSpacing.Left = 3;
  GroupBox2->BorderSpacing.Top = 3;
  GroupBox2->BorderSpacing.Right = 3;
  GroupBox2->SetBounds(491, 29, 117, 281);
  CheckBox1 = Make<TCheckBox>("CheckBox1", GroupBox2);
  CheckBox1->SetBounds(6, 75, 61, 21);
  CheckBox1->SetCaption("Erase");
  CheckBox1->SetChecked(true);
  CheckBox2 = Make<TCheckBox>("CheckBox2", GroupBox2);
  CheckBox2->SetBounds(6, 110, 59, 21);
  CheckBox2->SetCaption("Write");
  CheckBox2->SetChecked(true);
  CheckGroup1 = Make<TCheckGroup>("CheckGroup1", GroupBox2);
  CheckGroup1->SetBounds(6, 150, 98, 81);
  CheckGroup1->SetCaption("Lock");
  CheckGroup1->Items = {"Bit 1", "Bit 2"};
  CheckGroup1->SetChecked(0, false);
  CheckGroup1->SetChecked(1, false);

  // The status bar, and the progress bar that lies over it.
  StatusBar1 = Make<TStatusBar>("StatusBar1", this);
  StatusBar1->Align = TAlign::alBottom;
  StatusBar1->SetBounds(0, 310, 610, 21);
  // Panel 0 gets the port status in FormCreate; panel 2 is the one Ini_Grid empties.
  StatusBar1->Panels = {{"", 145}, {"", 99}, {"", 50}};
  ProgressBar1 = Make<TProgressBar>("ProgressBar1", this);
  // Placed over the status bar and hidden until it is shown.
  ProgressBar1->SetBounds(0, 311, 608, 20);
  ProgressBar1->Anchors = akLeft | akRight | akBottom;
  ProgressBar1->Min = 0;
  ProgressBar1->Max = 100;
  ProgressBar1->Step = 1;
  ProgressBar1->Smooth = true;
  ProgressBar1->SetPosition(0);
  ProgressBar1->SetVisible(false);

  // The file dialogs.
  const char* kFilter = "All|*|Hex|*.hex;*.HEX|Bin|*.bin;*.BIN";
  OpenDialog1 = Make<TOpenDialog>("OpenDialog1");
  OpenDialog1->Filter = kFilter;
  OpenDialog1->FilterIndex = 0;
  OpenDialog1->DefaultExt = ".bin";
  OpenDialog1->Options = ofFileMustExist | ofEnableSizing | ofViewDetail;
  SaveDialog1 = Make<TSaveDialog>("SaveDialog1");
  SaveDialog1->Filter = kFilter;
  SaveDialog1->FilterIndex = 0;
  SaveDialog1->DefaultExt = ".bin";
  SaveDialog1->Options = ofOverwritePrompt | ofCreatePrompt | ofEnableSizing | ofViewDetail;

  SetActiveControl(StringGrid1);
  // FormCreate, which fills SerialBox, sets up each page's chip and writes the port status, is
  // bound to the form's create event.
  OnCreate = [this](Component* s) { FormCreate(s); };
}
