// The program started headless with the Brivox emulator on a pseudo-terminal, its path typed into
// SerialBox. The answer polls run on a counting clock: the emulator's answer is let go at the wait
// the test names, so that when it arrives never depends on the machine's load.
#pragma once
#include <dirent.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/SerialLine.h"
#include "support/BrivoxEmulator.h"
#include "support/ProgramFixture.h"
#include "support/VirtualClock.h"

// The virtual clock, with a hook after each wait.
class CountingClock final : public VirtualClock {
 public:
  std::function<void(int count)> OnWait;  // after each wait, with the count so far
  void SleepMs(int ms) override {
    VirtualClock::SleepMs(ms);
    if (OnWait) OnWait(static_cast<int>(Waits.size()));
  }
};

// The descriptors the process has open.
inline int OpenDescriptors() {
  int count = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++count;
    closedir(d);
  }
  return count;
}

// What the window showed at each ProcessMessages of a transfer.
struct Frame {
  bool BarVisible;
  int Position;
  bool MenuEnabled, ToolsEnabled, PagesEnabled;
};

class EepromFixture : public ProgramFixture {
 protected:
  // Short enough that a device falling silent costs a test little, long enough for a loaded machine.
  static constexpr int kTestWaitLimitMs = 250;

  explicit EepromFixture(BrivoxBehaviour behaviour = ReleasedAnswer()) : emu(behaviour) {}

  static BrivoxBehaviour ReleasedAnswer() {
    BrivoxBehaviour b;
    b.AnswerOnRelease = true;
    return b;
  }

  void SetUp() override {
    ProgramFixture::SetUp();
    serial::SetStreamWaitLimitMs(kTestWaitLimitMs);
    clock.OnWait = [this](int count) {
      if (count == releaseAtWait) emu.ReleaseAnswer();
    };
    SetClock(&clock);
    UsePort(emu.Path());
    ui->OnProcessMessages = [this] {
      frames.push_back({form->ProgressBar1->Visible(), form->ProgressBar1->Position(), form->MainMenu1->Enabled(),
                        form->ToolBar1->Enabled(), form->PageControl1->Enabled()});
      if (duringTransfer) duringTransfer(static_cast<int>(frames.size()));
    };
  }

  void TearDown() override {
    SetClock(nullptr);
    serial::SetStreamWaitLimitMs(0);
    ProgramFixture::TearDown();
  }

  // A second device, whose path the user types in instead; its answer is let go at the first wait.
  std::unique_ptr<BrivoxEmulator> Another(const BrivoxBehaviour& behaviour) {
    auto other = std::make_unique<BrivoxEmulator>(behaviour);
    UsePort(other->Path());
    clock.OnWait = [device = other.get()](int count) {
      if (count == 1) device->ReleaseAnswer();
    };
    return other;
  }

  // The user types a path into the serial list.
  void UsePort(const std::string& path) { form->SerialBox->UserTypeText(path); }

  // "Leer" or "Programar" (answered Yes) from the menu "Micro"; checks that the transfer left no
  // descriptor open and the bar hidden.
  void Transfer(bool write) {
    clock.Waits.clear();
    frames.clear();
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
  CountingClock clock;
  int releaseAtWait = 1;  // 0: never
  std::vector<Frame> frames;
  std::function<void(int frame)> duringTransfer;
};
