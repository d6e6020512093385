// The program started headless with the Brivox emulator on a pseudo-terminal, its path typed into
// SerialBox. Everything runs on a virtual clock: the emulator's answer is let go at the answer poll
// the test names, and the waits for stream bytes end with the byte or at their bound as the
// emulator's state says (see VirtualClock), so that nothing depends on the machine's load.
#pragma once
#include <dirent.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/BrivoxLink.h"
#include "device/SerialLine.h"
#include "support/BrivoxEmulator.h"
#include "support/ProgramFixture.h"
#include "support/VirtualClock.h"

// The descriptors the process has open.
inline int OpenDescriptors() {
  int count = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++count;
    closedir(d);
  }
  return count;
}

// Whether the user can choose a menu item: it and every menu above it enabled.
inline bool Usable(const tk::TMenuItem* item) {
  for (; item; item = item->Parent()) {
    if (!item->Enabled()) return false;
    if (item->Menu && !item->Menu->Enabled()) return false;
  }
  return true;
}

// What the window showed after a byte of a transfer.
struct Frame {
  bool BarVisible;
  int Position;
  bool MenuCommands;  // any menu command but "Salir" usable
  bool Exit;          // "Salir" usable
  bool ToolsEnabled, PagesEnabled;
};

// What stood when a message showed.
struct Told {
  std::string Text;
  bool PortOpen, BarVisible, CommandsUsable;
  int64_t AtMs;  // virtual time
};

class EepromFixture : public ProgramFixture {
 protected:
  explicit EepromFixture(BrivoxBehaviour behaviour = ReleasedAnswer()) : emu(behaviour) {}

  static BrivoxBehaviour ReleasedAnswer() {
    BrivoxBehaviour b;
    b.AnswerOnRelease = true;
    return b;
  }

  void SetUp() override {
    ProgramFixture::SetUp();
    clock.PeerQuiet = [this] { return device->Quiet(); };
    clock.OnLineWait = [this](short events) { device->ProgramWaits(events); };
    clock.PeerDue = [this] { return device->Due(); };
    clock.OnTimeMoved = [this](int64_t nowNs) { device->TimeMoved(nowNs); };
    clock.OnWait = [this](int count) {
      if (count == releaseAtWait) emu.ReleaseAnswer();
    };
    SetClock(&clock);
    UsePort(emu.Path());
    Watch();
  }

  // Ends the program and starts it anew, on the device in use.
  void Restart() {
    Stop();
    Start(port);
    UsePort(device->Path());
    Watch();
  }

  void Watch() {
    ui->OnProcessMessages = [this] { EventsHandled(); };
    ui->OnMessage = [this](const tk::headless::Shown& shown) {
      told.push_back({shown.Text, device->HeldOpen(), form->ProgressBar1->Visible(),
                      MenuCommands() && form->ToolBar1->Enabled() && form->PageControl1->Enabled(), clock.NowMs()});
    };
  }

  // The window handles its events: after each byte, and while a byte is awaited. The calls made
  // while a byte is awaited belong to the byte the cursor then stands after (for a read, the last
  // one stored; for a write, the one just sent), so each byte keeps one frame, the last taken.
  void EventsHandled() {
    eventTimes.push_back(clock.NowMs());
    const int cursor = GridRow * 16 + GridCol;
    const Frame frame{form->ProgressBar1->Visible(), form->ProgressBar1->Position(), MenuCommands(),
                      Usable(form->MenuItem10),      form->ToolBar1->Enabled(),      form->PageControl1->Enabled()};
    // Cursor 0: a read waiting for its first byte.
    if (cursor != 0) {
      if (cursor == frameCursor && !frames.empty()) {
        frames.back() = frame;
        ++callsOnFrame;
      } else {
        frames.push_back(frame);
        callsOnFrame = 1;
      }
      frameCursor = cursor;
    }
    if (duringTransfer) duringTransfer(static_cast<int>(frames.size()));
  }

  bool MenuCommands() const {
    for (const tk::TMenuItem* item : {form->MenuItemNew, form->MenuItemOpen, form->MenuItem5, form->MenuItem6,
                                      form->MenuItemSaveAs, form->MenuItem15, form->MenuItem16, form->MenuItem19,
                                      form->MenuItem30, form->MenuItem28, form->MenuItem23, form->MenuItem25})
      if (Usable(item)) return true;
    return false;
  }

  void TearDown() override {
    SetClock(nullptr);
    ProgramFixture::TearDown();
  }

  // A second device, whose path the user types in instead (the device in use while it lives); its
  // answer is let go at the first wait.
  std::unique_ptr<BrivoxEmulator> Another(const BrivoxBehaviour& behaviour) {
    auto other = std::make_unique<BrivoxEmulator>(behaviour);
    UsePort(other->Path());
    device = other.get();
    clock.OnWait = [released = other.get()](int count) {
      if (count == 1) released->ReleaseAnswer();
    };
    return other;
  }

  // The user types a path into the serial list.
  void UsePort(const std::string& path) { form->SerialBox->UserTypeText(path); }

  // "Leer" or "Programar" (answered Yes) from the menu "Micro"; checks that the transfer left no
  // descriptor open and the bar hidden.
  void Transfer(bool write) {
    clock.Waits.clear();
    clock.LineWaits.clear();
    frames.clear();
    eventTimes.clear();
    told.clear();
    frameCursor = -1;
    int before = OpenDescriptors();
    if (write) {
      ui->Answers.push_back(tk::mrYes);
      form->MenuItem28->UserClick();
    } else {
      form->MenuItem30->UserClick();
    }
    EXPECT_EQ(OpenDescriptors(), before) << "the port was left open";
    EXPECT_FALSE(form->ProgressBar1->Visible());
  }
  // No message and no error was shown (the question of "Programar" aside).
  bool Quiet() const { return ui->Messages().empty() && ui->Errors().empty(); }
  void Read() { Transfer(false); }
  void Write() { Transfer(true); }

  // The chip's first `size` bytes.
  std::vector<uint8_t> ChipBytes(int size) const {
    auto m = emu.Memory();
    return {m.begin(), m.begin() + size};
  }

  BrivoxEmulator emu;
  BrivoxEmulator* device = &emu;  // the one whose path is typed in
  CountingClock clock;
  int releaseAtWait = 1;  // 0: never
  std::vector<Frame> frames;
  int frameCursor = -1;
  int callsOnFrame = 0;             // the calls that made or remade the last frame
  std::vector<int64_t> eventTimes;  // the virtual time of every call, the waits' included
  std::vector<Told> told;
  // At each call, with the number of frames so far.
  std::function<void(int frame)> duringTransfer;
};
