// A serial line gets back the settings it had once a transfer is over, however the transfer ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "support/EepromFixture.h"
#include "support/LineSettings.h"

using namespace tk;

class EepromLineSettings : public EepromFixture {};

TEST_F(EepromLineSettings, TheLineGetsBackItsSettingsHoweverTheTransferEnds) {
  struct Case {
    const char* what;
    bool write;
    std::optional<uint8_t> answer;
    int stopAfter;
    bool hangUp, closeWindow;
    std::string message;  // the start of the one message, or none
  } cases[] = {
      {"read done", false, 0x01, -1, false, false, ""},
      {"write done", true, 0x01, -1, false, false, ""},
      {"no EEPROM", false, 0x00, -1, false, false, "Error: EEPROM no encontrada"},
      {"no answer", true, std::nullopt, -1, false, false, "Brivox no encontrado"},
      {"read stalled", false, 0x01, 40, false, false, "Error: Brivox dejó de responder en la dirección 0028"},
      {"write stalled", true, 0x01, 40, false, false, "Error: Brivox dejó de responder en la dirección 0028"},
      {"window closed", false, 0x01, 40, false, true, ""},
      {"line lost", true, 0x01, 40, true, false, "Error: se perdió la conexión con Brivox en la dirección "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BrivoxBehaviour b = ReleasedAnswer();
    b.Answer = c.answer;
    b.StopAfter = c.stopAfter;
    b.HangUpAtStop = c.hangUp;
    auto other = Another(b);
    if (!c.answer) clock.OnWait = nullptr;
    other->SetLineSettings(Distinctive(*other->LineSettings()));
    const termios before = *other->LineSettings();
    ASSERT_EQ(cfgetospeed(&before), static_cast<speed_t>(B1800));
    ASSERT_TRUE(before.c_lflag & ICANON);
    if (c.closeWindow)
      duringTransfer = [this](int frame) {
        if (frame == 5) form->Close();
      };
    ui->Clear();
    Transfer(c.write);
    duringTransfer = nullptr;
    EXPECT_FALSE(other->HeldOpen());
    EXPECT_TRUE(ui->Errors().empty());
    if (c.message.empty()) {
      EXPECT_TRUE(ui->Messages().empty());
    } else {
      ASSERT_EQ(ui->Messages().size(), 1u);
      EXPECT_EQ(ui->Messages()[0].substr(0, c.message.size()), c.message);
    }
    if (c.hangUp) {
      // A device that has gone takes no settings, and that is no error of the transfer.
      EXPECT_TRUE(other->AwaitHangUp());
    } else {
      auto after = other->LineSettings();
      ASSERT_TRUE(after);
      ExpectSameSettings(*after, before);
    }
    if (c.closeWindow) Restart();
  }
}

// Putting back the settings of a line that has gone neither hangs nor keeps the handle open.
TEST(SerialLine, ClosingALineWhoseDeviceHasGoneIsNoError) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  serial::Line line = serial::Line::Open(ptsname(master));
  ASSERT_TRUE(line.IsOpen());
  ASSERT_TRUE(line.IsTerminal());
  ASSERT_EQ(line.ApplyLinkSettings(), 0);
  const int fd = line.Fd();
  ::close(master);  // the line hangs up
  line.Close();
  EXPECT_FALSE(line.IsOpen());
  EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "the handle was closed";
}

// Opened by a session leader that has no controlling terminal, the line does not become it: a
// terminal that hangs up or takes a key would otherwise signal the program.
TEST(SerialLine, TheLineDoesNotBecomeTheControllingTerminal) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string path = ptsname(master);
  enum { kNone, kBecameIt, kNoSetUp };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setsid() < 0) _exit(kNoSetUp);
    serial::Line line = serial::Line::Open(path);
    if (!line.IsOpen()) _exit(kNoSetUp);
    const bool none = ::open("/dev/tty", O_RDWR | O_NOCTTY) < 0 && errno == ENXIO;
    _exit(none && tcgetsid(line.Fd()) < 0 ? kNone : kBecameIt);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ::close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kNone) << (WEXITSTATUS(status) == kBecameIt ? "it became the controlling terminal"
                                                                             : "no session or line");
}
