/*
 * Holds the main window module's globals, builds the window from its stored layout, and handles
 * its start-up and its Exit, Tutorial and About menu items. At start-up the three buffer pages are
 * each set up for their chip, and the status bar reports whether the parallel port was taken.
 */
#include "app/Unit1.h"

#include "app/about.h"
#include "device/ChipTable.h"
#include "port/portintf.h"

using namespace tk;

TForm1* Form1 = nullptr;
TPortIntf* ParallelPort = nullptr;
int32_t GridCol = 0;
int32_t GridRow = 0;
bool GridEnd = false;
// Starts at the size of the chip list's starting item; StartProgram sets the same value again.
int32_t BufferSize = ChipSize(kItemAtStart);

const char* const kProjectPage = "https://qorvel.org";
const char* const kMakerSite = "https://www.microchip.com";

TForm1::TForm1() : TForm("Form1") { BuildLayout(); }

void TForm1::FormCreate(Component* Sender) {
  GroupBox2->SetCaption("Opciones AT89x");
  for (TStringGrid* grid : {StringGrid1, StringGrid2, StringGrid3}) grid->SetColWidth(0, 44);
  for (int i = 0; i <= 5; ++i) {
    SerialBox->AddItem("/dev/ttyUSB" + std::to_string(i));
    SerialBox->AddItem("/dev/ttyS" + std::to_string(i));
  }
  SerialBox->SetText(SerialBox->Items()[0]);
  // Each page from the last down to the first is made current and ComboBox1Change is run for it,
  // so every buffer is set up and page 0 is left shown.
  for (int page = 2; page >= 0; --page) {
    PageControl1->SetTabIndex(page);
    ComboBox1Change(Sender);
  }
  StatusBar1->SetPanelText(0, ParallelPort->AccessStatus == -1 ? "Error puerto paralelo" : "Ready");
}

void TForm1::MenuItem10Click(Component*) { Close(); }

void TForm1::MenuItem23Click(Component*) {
  Application->MessageBox(std::string(kProjectPage) + "\n" + kMakerSite);
}

void TForm1::MenuItem25Click(Component* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  // Only a menu item as sender gives its caption; any other sender gives a caption of a blank and
  // the application title.
  FormAbout->SetCaption((item ? item->Caption() : std::string()) + " " + Application->Title);
  FormAbout->ShowModal();
}
