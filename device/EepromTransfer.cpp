// 24Cxx EEPROM transfers through the serial programmer: the command and its answer, then the
// whole chip streamed into the current buffer or out of it, one byte at a time.
#include "app/Unit1.h"
#include "device/MilliSleep.h"
#include "device/SerialLine.h"
#include "toolkit/Convert.h"

using namespace tk;

namespace {

constexpr uint8_t kCommandCode = 0xD3;
constexpr uint8_t kDirectionRead = 0;
constexpr uint8_t kDirectionWrite = 1;
// Byte 2 of the command once the device has answered that it is ready.
constexpr uint8_t kReady = 5;
constexpr int kAnswerPolls = 36;
constexpr int kFirstEepromItem = 6;

// The streaming state and its closing: the bar is shown and every command that would change what
// the transfer relies on (page, chip, cells, cursor, files, another transfer) is refused until the
// transfer ends; however it ends, the port is closed, the bar hidden and the commands given back.
class Streaming {
 public:
  Streaming(TForm1& form, int fd)
      : form_(form),
        fd_(fd),
        menuEnabled_(form.MainMenu1->Enabled()),
        toolsEnabled_(form.ToolBar1->Enabled()),
        pagesEnabled_(form.PageControl1->Enabled()) {
    form.MainMenu1->SetEnabled(false);
    form.ToolBar1->SetEnabled(false);      // its buttons and both lists
    form.PageControl1->SetEnabled(false);  // the tabs and the three grids
    form.ProgressBar1->SetVisible(true);
  }
  ~Streaming() {
    serial::CloseLine(fd_);
    form_.ProgressBar1->SetVisible(false);
    form_.PageControl1->SetEnabled(pagesEnabled_);
    form_.ToolBar1->SetEnabled(toolsEnabled_);
    form_.MainMenu1->SetEnabled(menuEnabled_);
  }
  Streaming(const Streaming&) = delete;
  Streaming& operator=(const Streaming&) = delete;

  // After byte i: the progress, then the window's pending events. False once the main window has
  // been closed meanwhile: the transfer ends, then the program.
  bool Moved(int i) {
    form_.ProgressBar1->SetPosition(static_cast<int>(100LL * i / BufferSize));
    Application->ProcessMessages();
    return !Application->Terminated();
  }

  // Awaits one byte into `byte`; tells the user and returns false when the device has stopped
  // answering. `address` is the address of the byte the wait is for.
  bool Await(uint8_t& byte, int address) {
    switch (receiver_.WaitByte(byte, serial::StreamWaitLimitMs())) {
      case serial::WaitResult::Byte:
        return true;
      case serial::WaitResult::Timeout:
        Application->MessageBox("Error: Brivox dejó de responder en la dirección " + At(address));
        return false;
      case serial::WaitResult::Failed:
        Application->MessageBox("Error: se perdió la conexión con Brivox en la dirección " + At(address));
        return false;
    }
    return false;
  }

  int Fd() const { return fd_; }

 private:
  static std::string At(int address) { return IntToHex(static_cast<uint32_t>(address), 4); }

  TForm1& form_;
  int fd_;
  serial::Receiver receiver_{fd_};
  bool menuEnabled_, toolsEnabled_, pagesEnabled_;
};

// Sends the command for the chip selected and the direction: the open port once the device is
// ready, or -1 (the port closed again, the user already told why).
int StartTransfer(uint8_t (&Cmd)[3], uint8_t direction) {
  Cmd[0] = kCommandCode;
  Cmd[1] = static_cast<uint8_t>(Form1->ComboBox1->ItemIndex() - kFirstEepromItem);
  Cmd[2] = direction;
  int fd = SendCommand(Cmd);
  if (Cmd[2] == kReady) return fd;
  serial::CloseLine(fd);
  return -1;
}

}  // namespace

int SendCommand(uint8_t (&Cmd)[3]) {
  const std::string path = Form1->SerialBox->Text();
  int fd = serial::OpenLine(path);
  if (fd < 0) {
    Application->MessageBox("Error: No puedo abrir puerto " + path);
    return -1;
  }
  if (!serial::ApplyLineSettings(fd)) {
    // An ordinary file, a directory's stand-in or /dev/null: nothing may be written into it.
    Application->MessageBox("Error: " + path + " no es un puerto serie");
    return fd;
  }
  if (serial::WriteBytes(fd, Cmd, 3) == -1) {
    Application->MessageBox("Error enviando");
    return fd;
  }
  bool answered = false;
  for (int poll = 0; poll < kAnswerPolls && !answered; ++poll) {
    MilliSleep(1);
    answered = serial::ReadBytes(fd, &Cmd[0], 1) == 1;
  }
  if (!answered) {
    Application->MessageBox("Brivox no encontrado");
    return fd;
  }
  if (Cmd[0] == 0) {
    Application->MessageBox("Error: EEPROM no encontrada");
    return fd;
  }
  Cmd[2] = kReady;
  return fd;
}

void TForm1::ReadEeprom(Component* Sender) {
  int i = 0;
  uint8_t Cmd[3];
  int fd = StartTransfer(Cmd, kDirectionRead);
  if (fd < 0) return;
  Streaming stream(*this, fd);
  Ini_GridExecute(Sender, BufferSize / 16);
  while (i < BufferSize) {
    if (!stream.Await(Cmd[0], i)) return;
    ++i;
    Ins_DataExecute(Sender, Cmd[0]);
    if (!stream.Moved(i)) return;
  }
}

void TForm1::WriteEeprom(Component* Sender) {
  int i = 0;
  uint8_t Cmd[3];
  int fd = StartTransfer(Cmd, kDirectionWrite);
  if (fd < 0) return;
  Streaming stream(*this, fd);
  Ini_PositionExecute(Sender);
  while (i < BufferSize) {
    ++i;
    uint8_t data = 0;
    Read_DataExecute(Sender, data);
    serial::WriteBytes(stream.Fd(), &data, 1);
    // The acknowledgement's value means nothing.
    if (!stream.Await(Cmd[0], i - 1)) return;
    if (!stream.Moved(i)) return;
  }
}
