// 24Cxx EEPROM transfers through the serial programmer: the command and its answer, then the
// whole chip streamed into the current buffer or out of it, one byte at a time.
#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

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
// The longest the window goes without handling its events while a byte is awaited.
constexpr int kEventSliceMs = 20;

// Why a terminal refused the line settings, for the user.
std::string Reason(int error) {
  switch (error) {
    case EIO:
      return "error de entrada/salida";
    case EINVAL:
      return "el dispositivo no admite estos ajustes";
    case EBUSY:
      return "el dispositivo está ocupado";
    case EACCES:
    case EPERM:
      return "permiso denegado";
    case ENXIO:
    case ENODEV:
      return "el dispositivo no está disponible";
    default:
      return "error del sistema " + std::to_string(error);
  }
}

// The streaming state and its closing: the bar is shown and every command that would change what
// the transfer relies on (page, chip, cells, cursor, files, another transfer) is refused until the
// transfer ends; "Salir" is not, it ends the transfer as closing the window does. However the
// transfer ends, the port is closed, the bar hidden and the commands given back.
class Streaming {
 public:
  Streaming(TForm1& form, serial::Line line) : form_(form), line_(std::move(line)), receiver_(line_.Fd()) {
    for (TMenuItem* menu : form.MainMenu1->Items()) {
      if (menu != form.MenuItem1) {
        Refuse(menu);
        continue;
      }
      for (TMenuItem* item : menu->Items())
        if (item != form.MenuItem10) Refuse(item);
    }
    toolsEnabled_ = form.ToolBar1->Enabled();
    pagesEnabled_ = form.PageControl1->Enabled();
    form.ToolBar1->SetEnabled(false);      // its buttons and both lists
    form.PageControl1->SetEnabled(false);  // the tabs and the three grids
    form.ProgressBar1->SetVisible(true);
  }
  ~Streaming() { Close(); }
  Streaming(const Streaming&) = delete;
  Streaming& operator=(const Streaming&) = delete;

  // After byte i: the progress, then the window's pending events. False once the main window has
  // been closed meanwhile: the transfer ends, then the program.
  bool Moved(int i) {
    form_.ProgressBar1->SetPosition(static_cast<int>(100LL * i / BufferSize));
    Application->ProcessMessages();
    return !Application->Terminated();
  }

  // Awaits one byte into `byte`, at most the stream's bound, while the window goes on handling its
  // events. False when the transfer has to end: the device stopped answering or the line went
  // (told once the transfer is closed), or the main window was closed. `address` is the address
  // of the byte the wait is for.
  bool Await(uint8_t& byte, int address) {
    if (receiver_.Take(byte)) return true;
    Clock& clock = CurrentClock();
    const int64_t deadline = clock.NowNs() + static_cast<int64_t>(serial::kStreamWaitMs) * 1'000'000;
    for (;;) {
      const int left = CeilMs(deadline - clock.NowNs());
      switch (receiver_.WaitByte(byte, std::min(left, kEventSliceMs))) {
        case serial::WaitResult::Byte:
          return true;
        case serial::WaitResult::Failed:
          failure_ = "Error: se perdió la conexión con Brivox en la dirección " + At(address);
          return false;
        case serial::WaitResult::Timeout:
          break;
      }
      Application->ProcessMessages();
      if (Application->Terminated()) return false;
      if (left <= kEventSliceMs) {
        failure_ = "Error: Brivox dejó de responder en la dirección " + At(address);
        return false;
      }
    }
  }

  int Fd() const { return line_.Fd(); }

  // The closing state, then what ended the transfer early, if anything.
  void End() {
    Close();
    if (!failure_.empty()) Application->MessageBox(std::exchange(failure_, {}));
  }

 private:
  static std::string At(int address) { return IntToHex(static_cast<uint32_t>(address), 4); }

  void Refuse(TMenuItem* item) {
    if (!item->Enabled()) return;
    item->SetEnabled(false);
    refused_.push_back(item);
  }

  void Close() {
    if (closed_) return;
    closed_ = true;
    line_.Close();
    form_.ProgressBar1->SetVisible(false);
    form_.PageControl1->SetEnabled(pagesEnabled_);
    form_.ToolBar1->SetEnabled(toolsEnabled_);
    for (TMenuItem* item : refused_) item->SetEnabled(true);
  }

  TForm1& form_;
  serial::Line line_;
  serial::Receiver receiver_;
  std::vector<TMenuItem*> refused_;
  bool toolsEnabled_ = true, pagesEnabled_ = true;
  bool closed_ = false;
  std::string failure_;
};

// Sends the command for the chip selected and the direction: the open port once the device is
// ready, or none (closed again, the user already told why).
serial::Line StartTransfer(uint8_t (&Cmd)[3], uint8_t direction) {
  Cmd[0] = kCommandCode;
  Cmd[1] = static_cast<uint8_t>(Form1->ComboBox1->ItemIndex() - kFirstEepromItem);
  Cmd[2] = direction;
  serial::Line line = SendCommand(Cmd);
  if (Cmd[2] == kReady) return line;
  return {};
}

}  // namespace

serial::Line SendCommand(uint8_t (&Cmd)[3]) {
  const std::string path = Form1->SerialBox->Text();
  serial::Line line = serial::Line::Open(path);
  if (!line.IsOpen()) {
    Application->MessageBox("Error: No puedo abrir puerto " + path);
    return line;
  }
  // Nothing may be written into anything but a serial line that took the link's settings.
  if (!line.IsTerminal()) {
    Application->MessageBox("Error: " + path + " no es un puerto serie");
    return line;
  }
  if (int error = line.ApplyLinkSettings()) {
    Application->MessageBox("Error: no se pudo configurar " + path + ": " + Reason(error));
    return line;
  }
  if (serial::WriteBytes(line.Fd(), Cmd, 3) == -1) {
    Application->MessageBox("Error enviando");
    return line;
  }
  bool answered = false;
  for (int poll = 0; poll < kAnswerPolls && !answered; ++poll) {
    MilliSleep(1);
    answered = serial::ReadBytes(line.Fd(), &Cmd[0], 1) == 1;
  }
  if (!answered) {
    Application->MessageBox("Brivox no encontrado");
    return line;
  }
  if (Cmd[0] == 0) {
    Application->MessageBox("Error: EEPROM no encontrada");
    return line;
  }
  Cmd[2] = kReady;
  return line;
}

void TForm1::ReadEeprom(Component* Sender) {
  int i = 0;
  uint8_t Cmd[3];
  serial::Line line = StartTransfer(Cmd, kDirectionRead);
  if (!line.IsOpen()) return;
  Streaming stream(*this, std::move(line));
  Ini_GridExecute(Sender, BufferSize / 16);
  while (i < BufferSize) {
    if (!stream.Await(Cmd[0], i)) break;
    ++i;
    Ins_DataExecute(Sender, Cmd[0]);
    if (!stream.Moved(i)) break;
  }
  stream.End();
}

void TForm1::WriteEeprom(Component* Sender) {
  int i = 0;
  uint8_t Cmd[3];
  serial::Line line = StartTransfer(Cmd, kDirectionWrite);
  if (!line.IsOpen()) return;
  Streaming stream(*this, std::move(line));
  Ini_PositionExecute(Sender);
  while (i < BufferSize) {
    ++i;
    uint8_t data = 0;
    Read_DataExecute(Sender, data);
    // A byte the line does not take in time goes unacknowledged: the wait below reports the stall.
    serial::WriteBytes(stream.Fd(), &data, 1);
    // The acknowledgement's value means nothing.
    if (!stream.Await(Cmd[0], i - 1)) break;
    if (!stream.Moved(i)) break;
  }
  stream.End();
}
