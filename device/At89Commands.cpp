// AT89Cx051 programming over the parallel port: the main window's commands around the adapter's
// sequences.
#include "app/Unit1.h"
#include "device/At89Sequences.h"
#include "device/ChipTable.h"
#include "port/portintf.h"

using namespace tk;

namespace {

const char* const kPortRefused = "Error puerto paralelo";
const char* const kMakerUnknown = "Error detectando fabricante!";
const char* const kDeviceUnknown =
    "Error detectando microcontrolador!\n"
    "\n"
    "Seleccionando el AT89C4051,\n"
    "si no es correcto seleccione\n"
    "uno manualmente de la lista.";
const char* const kProgramQuestion = "¿Desea programar el dispositivo?";

// Without the port access no sequence may run: the raw steps would not even be refused.
bool PortRefused() {
  if (ParallelPort->AccessStatus != -1) return false;
  Application->MessageBox(kPortRefused);
  return true;
}

}  // namespace

void TForm1::Ini_MicroExecute(Component*) {
  at89::Idle(*ParallelPort);
}

void TForm1::Clock_MicroExecute(Component*) {
  at89::ClockPulse(*ParallelPort);
}

void TForm1::ReadSignature(int32_t& Signature) {
  Signature = at89::ReadSignature(*ParallelPort);
}

int32_t TForm1::DetectMicro() {
  if (PortRefused()) return kItemUnknownMicro;
  int32_t signature = 0;
  int count = 0;
  do {
    ++count;
    ReadSignature(signature);
  } while (count < 3 && (signature >> 8) != at89::kMaker);
  if ((signature >> 8) != at89::kMaker) Application->MessageBox(kMakerUnknown);
  int item = ItemOfDeviceCode(static_cast<uint8_t>(signature & 0xFF));
  if (item < 0) {
    Application->MessageBox(kDeviceUnknown);
    item = kItemUnknownMicro;
  }
  return item;
}

void TForm1::LockBitExecute(Component*, uint8_t Mode) {
  at89::LockBit(*ParallelPort, Mode);
}

void TForm1::Erase_MicroExecute(Component* Sender) {
  LockBitExecute(Sender, 0);
}

void TForm1::Read_MicroExecute(Component* Sender) {
  if (IsSerialItem(ComboBox1->ItemIndex())) {
    ReadEeprom(Sender);
    return;
  }
  if (PortRefused()) return;
  at89::AtRest rest(*ParallelPort);
  Ini_MicroExecute(Sender);
  at89::BeginRead(*ParallelPort);
  Ini_GridExecute(Sender, BufferSize / 16);
  for (int32_t i = 0; i < BufferSize; ++i) Ins_DataExecute(Sender, at89::ReadNextByte(*ParallelPort));
}

void TForm1::Write_MicroExecute(Component* Sender) {
  // Only a clear Yes goes on: closing the question is no consent to a destructive command.
  if (Application->QuestionYesNo(kProgramQuestion) != mrYes) return;
  if (IsSerialItem(ComboBox1->ItemIndex())) {
    WriteEeprom(Sender);
    return;
  }
  if (PortRefused()) return;
  if (CheckBox1->Checked()) Erase_MicroExecute(Sender);
  if (CheckBox2->Checked()) ProgramFlash();
  if (CheckGroup1->Checked(0)) LockBitExecute(Sender, 1);
  if (CheckGroup1->Checked(1)) LockBitExecute(Sender, 2);
}

void TForm1::ProgramFlash() {
  TPortIntf& port = *ParallelPort;
  // A cell that is no byte ends the programming with its error, but not before the adapter is
  // at rest again.
  at89::AtRest rest(port, at89::EndProgram);
  at89::BeginProgram(port);
  Ini_PositionExecute(this);
  for (int32_t i = 0; i < BufferSize; ++i) {
    uint8_t value = 0;
    Read_DataExecute(this, value);
    at89::ProgramByte(port, value);
  }
}
