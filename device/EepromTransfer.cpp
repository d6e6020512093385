// 24Cxx EEPROM transfers through the serial programmer: the TForm1 side. The wire protocol lives
// in BrivoxLink; here the window is locked, the progress shown and what happened told to the user.
#include <cerrno>
#include <utility>
#include <vector>

#include "app/Unit1.h"
#include "device/BrivoxLink.h"
#include "device/ChipTable.h"
#include "device/SerialLine.h"
#include "toolkit/Convert.h"
#include "toolkit/SysErrorText.h"

using namespace tk;

namespace {

// Why a terminal refused the line settings, for the user.
std::string Reason(int error) {
  // A terminal refuses settings it cannot take with a bare "invalid argument".
  if (error == EINVAL) return "el dispositivo no admite estos ajustes";
  return SysErrorMessage(error);
}

// The streaming state and its closing: the bar is shown, and every menu item but "Salir", the
// toolbar with its lists and the pages with their grids are refused until the transfer ends, so that
// nothing changes what the transfer relies on (page, chip, cells, cursor, its port); "Salir" ends
// the transfer as closing the window does. However the transfer ends, the port is closed, the bar
// hidden and the commands given back.
class Streaming {
 public:
  Streaming(TForm1& form, serial::Line line) : form_(form), line_(std::move(line)) {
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

  serial::Line& Line() { return line_; }

  // The window's part in the stream: the end test on the buffer's size at each step, and its
  // events while a byte is awaited. False once the main window has been closed meanwhile: the
  // transfer ends, then the program.
  brivox::Hooks Hooks() {
    return {[] { return BufferSize; },
            [] {
              Application->ProcessMessages();
              return !Application->Terminated();
            }};
  }

  // After byte i: the progress, then the window's pending events; false likewise.
  bool Moved(int i) {
    form_.ProgressBar1->SetPosition(static_cast<int>(100LL * i / BufferSize));
    Application->ProcessMessages();
    return !Application->Terminated();
  }

  // The closing state, then what ended the stream early, if anything: the address is that of the
  // byte awaited (for a write, the byte just sent).
  void End(const brivox::StreamResult& result) {
    Close();
    const std::string at = IntToHex(static_cast<uint32_t>(result.moved), 4);
    if (result.end == brivox::StreamEnd::Stalled)
      Application->MessageBox("Error: Brivox dejó de responder en la dirección " + at);
    else if (result.end == brivox::StreamEnd::Lost)
      Application->MessageBox("Error: se perdió la conexión con Brivox en la dirección " + at);
  }

 private:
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
  std::vector<TMenuItem*> refused_;
  bool toolsEnabled_ = true, pagesEnabled_ = true;
  bool closed_ = false;
};

// Sends the command for the chip selected and the direction: the open port once the device is
// ready, or none (closed again, the user already told why).
serial::Line StartTransfer(uint8_t (&Cmd)[3], uint8_t direction) {
  Cmd[0] = brivox::kCommandCode;
  Cmd[1] = EepromTypeByte(Form1->ComboBox1->ItemIndex());
  Cmd[2] = direction;
  serial::Line line = SendCommand(Cmd);
  if (Cmd[2] == brivox::kReady) return line;
  return {};
}

}  // namespace

// The serial command routine: the link's handshake on the port that SerialBox names, the user told
// of every way it fails.
serial::Line SendCommand(uint8_t (&Cmd)[3]) {
  const std::string path = Form1->SerialBox->Text();
  brivox::Started started = brivox::OpenAndHandshake(path, Cmd);
  switch (started.result) {
    case brivox::Handshake::Ready:
      break;
    case brivox::Handshake::CannotOpen:
      Application->MessageBox("Error: No puedo abrir puerto " + path);
      break;
    case brivox::Handshake::NotSerial:
      Application->MessageBox("Error: " + path + " no es un puerto serie");
      break;
    case brivox::Handshake::SettingsRefused:
      Application->MessageBox("Error: no se pudo configurar " + path + ": " + Reason(started.error));
      break;
    case brivox::Handshake::SendFailed:
      Application->MessageBox("Error enviando");
      break;
    case brivox::Handshake::NoAnswer:
      Application->MessageBox("Brivox no encontrado");
      break;
    case brivox::Handshake::NoEeprom:
      Application->MessageBox("Error: EEPROM no encontrada");
      break;
  }
  return std::move(started.line);
}

void TForm1::ReadEeprom(Component* Sender) {
  uint8_t Cmd[3];
  serial::Line line = StartTransfer(Cmd, brivox::kDirectionRead);
  if (!line.IsOpen()) return;
  Streaming stream(*this, std::move(line));
  Ini_GridExecute(Sender, BufferSize / 16);
  const brivox::StreamResult result =
      brivox::ReadStream(stream.Line(), brivox::kByteWaitMs, stream.Hooks(), [&](int i, uint8_t byte) {
        Cmd[0] = byte;
        Ins_DataExecute(Sender, Cmd[0]);
        return stream.Moved(i);
      });
  stream.End(result);
}

void TForm1::WriteEeprom(Component* Sender) {
  uint8_t Cmd[3];
  serial::Line line = StartTransfer(Cmd, brivox::kDirectionWrite);
  if (!line.IsOpen()) return;
  Streaming stream(*this, std::move(line));
  Ini_PositionExecute(Sender);
  const brivox::StreamResult result = brivox::WriteStream(
      stream.Line(), brivox::kByteWaitMs, stream.Hooks(),
      [&] {
        uint8_t data = 0;
        Read_DataExecute(Sender, data);
        return data;
      },
      [&](int i, uint8_t ack) {
        Cmd[0] = ack;  // its value means nothing
        return stream.Moved(i);
      });
  stream.End(result);
}
