// The main window: its class, its components and the globals of its module. Each subsystem
// defines its own methods in its own folder (buffers in app/, chips and devices in device/,
// files and buffer tools in files/).
#pragma once
#include <cstdint>
#include <string>

#include "toolkit/Dialogs.h"
#include "toolkit/Forms.h"
#include "toolkit/Grid.h"
#include "toolkit/Menus.h"

class TPortIntf;
namespace serial {
class Line;
}
using tk::Component;

class TForm1 : public tk::TForm {
 public:
  TForm1();

  // --- components (the stored description is in Unit1Layout.cpp) ---
  tk::TToolBar* ToolBar1;
  tk::TToolButton *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton4, *ToolButton5, *ToolButton6,
      *ToolButton7, *ToolButton8, *ToolButton9, *ToolButton10, *ToolButton11;
  tk::TComboBox* SerialBox;
  tk::TComboBox* ComboBox1;
  tk::TGroupBox* GroupBox1;
  tk::TPageControl* PageControl1;
  tk::TTabSheet *TabSheet1, *TabSheet2, *TabSheet3;
  tk::TStringGrid *StringGrid1, *StringGrid2, *StringGrid3;
  tk::TGroupBox* GroupBox2;
  tk::TCheckBox *CheckBox1, *CheckBox2;
  tk::TCheckGroup* CheckGroup1;
  tk::TStatusBar* StatusBar1;
  tk::TProgressBar* ProgressBar1;
  tk::TMainMenu* MainMenu1;
  tk::TMenuItem *MenuItem1, *MenuItemNew, *MenuItem3, *MenuItemOpen, *MenuItem5, *MenuItem32, *MenuItem33,
      *MenuItem34, *MenuItem6, *MenuItemSaveAs, *MenuItem9, *MenuItem10;
  tk::TMenuItem *MenuItem11, *MenuItem15, *MenuItem8, *MenuItem16, *MenuItem18, *MenuItem19;
  tk::TMenuItem *MenuItem26, *MenuItem30, *MenuItem28;
  tk::TMenuItem *MenuItem21, *MenuItem23, *MenuItem24, *MenuItem25;
  tk::TActionList* ActionList1;
  tk::TAction *Ini_Micro, *Read_Micro, *Clock_Micro, *Ini_Grid, *Ins_Data, *Write_Micro, *Read_Data, *Erase_Micro,
      *LockBit, *Ini_Position;
  tk::TOpenDialog* OpenDialog1;
  tk::TSaveDialog* SaveDialog1;
  tk::TImageList* ImageList1;

  // --- main window (app/Unit1.cpp) ---
  void FormCreate(Component* Sender);
  void MenuItem10Click(Component* Sender);
  void MenuItem23Click(Component* Sender);
  void MenuItem25Click(Component* Sender);

  // --- buffers and the grid cursor (app/GridCursor.cpp) ---
  void MenuItemNewClick(Component* Sender);
  void Ini_GridExecute(Component* Sender, int32_t Rows);
  void Ini_PositionExecute(Component* Sender);
  void Ins_DataExecute(Component* Sender, uint8_t Data);
  void Read_DataExecute(Component* Sender, uint8_t& Data);
  void StringGrid1EditingDone(Component* Sender);
  void StringGrid1GetEditText(Component* Sender, int ACol, int ARow, std::string& Value);
  void StringGrid2GetEditText(Component* Sender, int ACol, int ARow, std::string& Value);
  void StringGrid3GetEditText(Component* Sender, int ACol, int ARow, std::string& Value);
  // The grid of the page shown: 0 StringGrid1, 1 StringGrid2, 2 StringGrid3.
  tk::TStringGrid* CurrentGrid() const;
  // The grid of buffer number 1 to 3.
  tk::TStringGrid* BufferGrid(int number) const;

  // --- chip selection (device/ChipSelection.cpp) ---
  void ComboBox1Change(Component* Sender);
  void PageControl1Change(Component* Sender);
  void SelectBufferDevice(const std::string& FileName, int32_t Index);

  // --- AT89Cx051 over the parallel port (device/At89Commands.cpp) ---
  void Ini_MicroExecute(Component* Sender);
  void Clock_MicroExecute(Component* Sender);
  void ReadSignature(int32_t& Signature);
  int32_t DetectMicro();
  void LockBitExecute(Component* Sender, uint8_t Mode);
  void Erase_MicroExecute(Component* Sender);
  void Read_MicroExecute(Component* Sender);
  void Write_MicroExecute(Component* Sender);
  void ProgramFlash();

  // --- 24Cxx through the serial programmer (device/EepromTransfer.cpp) ---
  void ReadEeprom(Component* Sender);
  void WriteEeprom(Component* Sender);

  // --- files (files/FileCommands.cpp, files/HexFile.cpp, files/BinFile.cpp) ---
  void MenuItemOpenClick(Component* Sender);
  void LoadFile(const std::string& FileName);
  int32_t LoadHexFile(const std::string& FileName);
  void StoreHexRecord(int32_t Count, int32_t Address, const uint8_t* Data);
  int32_t LoadBinFile(const std::string& FileName);
  void MenuItemSaveAsClick(Component* Sender);
  void SaveFile(const std::string& FileName);
  void SaveHexFile(const std::string& FileName);
  // False when the file could not be created or written; the failure has been reported.
  bool SaveBinFile(const std::string& FileName);

  // --- fill, compare, search (files/FillCommand.cpp, files/CompareSearch.cpp) ---
  void MenuItem16Click(Component* Sender);
  void MenuItem15Click(Component* Sender);
  void CompareBuffers(int32_t First, int32_t Second);
  void MenuItem19Click(Component* Sender);

 private:
  void BuildLayout();  // Unit1Layout.cpp

  // --- files: helpers (files/FileCommands.cpp, files/BinFile.cpp) ---
  // A reader's result for a file that exists but cannot be read: not a regular file (both readers),
  // or an error of the open or the read (the binary reader).
  static constexpr int32_t kFileReadFailed = -4;
  // The reason of the last kFileReadFailed (an error of files/FileIO.h), for its message.
  int FileReadError = 0;
  // The buffer's file name: the third status-bar panel and the current grid's Hint.
  void RecordFileName(const std::string& FileName);
};

// --- globals of the main window's module ---
extern TForm1* Form1;
extern TPortIntf* ParallelPort;
extern int32_t GridCol;
extern int32_t GridRow;
extern bool GridEnd;
extern int32_t BufferSize;

// The serial command routine (device/EepromTransfer.cpp): sends Cmd through the port that
// SerialBox names; returns the line, open unless opening the device failed.
serial::Line SendCommand(uint8_t (&Cmd)[3]);

// The address of the program's project page, first line of "Tutorial".
extern const char* const kProjectPage;
// The chip maker's site, second line of "Tutorial".
extern const char* const kMakerSite;
