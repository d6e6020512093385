// Opening the serial port, its settings, the command and the device's answer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/ChipFacts.h"
#include "support/EepromFixture.h"

using namespace tk;

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

class EepromHandshake : public EepromFixture {
 protected:
  void SetUp() override {
    EepromFixture::SetUp();
    MarkBuffer();
  }
  // A buffer that is not erased, with a file name, to show that a failed transfer leaves both.
  void MarkBuffer() {
    std::vector<uint8_t> bytes(static_cast<size_t>(ChipSize(kItemAtStart)));
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    Fill(*form->StringGrid1, bytes);
    form->StringGrid1->Hint = "/tmp/buffer.bin";
    form->StatusBar1->SetPanelText(2, "/tmp/buffer.bin");
  }
  void ExpectBufferUntouched() {
    auto bytes = Bytes(*form->StringGrid1);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(ChipSize(kItemAtStart)));
    for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], static_cast<uint8_t>(i)) << "address " << i;
    EXPECT_EQ(form->StringGrid1->Hint, "/tmp/buffer.bin");
    EXPECT_EQ(form->StatusBar1->PanelText(2), "/tmp/buffer.bin");
  }
  // Both transfers, each expected to end in the handshake with one message. When the command
  // reaches the device, the next transfer waits for it: opening the port again would discard it.
  void ExpectBothEndWith(const std::string& message, bool reachesDevice = false) {
    for (bool write : {false, true}) {
      ui->Clear();
      const size_t commands = emu.Commands().size();
      Transfer(write);
      if (reachesDevice) {
        EXPECT_TRUE(emu.AwaitCommands(commands + 1));
      }
      EXPECT_EQ(ui->Messages(), std::vector<std::string>{message});
      EXPECT_TRUE(ui->Errors().empty());
      EXPECT_TRUE(frames.empty()) << "nothing streamed, no events processed";
      ExpectBufferUntouched();
    }
  }
};

TEST_F(EepromHandshake, APathThatCannotBeOpenedIsNamedInTheMessage) {
  struct stat st;
  const std::string first = form->SerialBox->Items()[0];
  ASSERT_EQ(first, "/dev/ttyUSB0");
  std::vector<std::string> paths = {"", "/nonexistent/ttyS9", ::testing::TempDir()};
  if (stat(first.c_str(), &st) != 0) paths.push_back(first);  // nothing plugged in here
  for (const std::string& path : paths) {
    SCOPED_TRACE("path \"" + path + "\"");
    UsePort(path);
    ExpectBothEndWith("Error: No puedo abrir puerto " + path);
    EXPECT_TRUE(clock.Waits.empty());
  }
  EXPECT_TRUE(emu.Commands().empty());
}

TEST_F(EepromHandshake, APathThatIsNoSerialDeviceGetsNothingWritten) {
  const std::string file = ::testing::TempDir() + "eeprom_not_a_port_" + std::to_string(getpid()) + ".bin";
  { std::ofstream(file, std::ios::binary) << "contenido"; }
  for (const std::string& path : {file, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    UsePort(path);
    ExpectBothEndWith("Error: " + path + " no es un puerto serie");
    EXPECT_TRUE(clock.Waits.empty()) << "no answer is awaited";
  }
  EXPECT_EQ(ReadWhole(file), "contenido");
  std::remove(file.c_str());
}

TEST_F(EepromHandshake, ATerminalThatRefusesItsSettingsIsToldWhyAndGetsNothingWritten) {
  // A terminal that cannot even give its settings (a hung-up line gives EIO) is still a terminal.
  struct Case {
    bool query;
    int error;
    std::string reason;
  } cases[] = {
      {true, EIO, "error de entrada/salida"},        {true, ENXIO, "el dispositivo no está disponible"},
      {false, EIO, "error de entrada/salida"},       {false, EINVAL, "el dispositivo no admite estos ajustes"},
      {false, EBUSY, "el dispositivo está ocupado"}, {false, ENOMEM, "error del sistema " + std::to_string(ENOMEM)}};
  for (const Case& c : cases) {
    SCOPED_TRACE((c.query ? "query: " : "set: ") + c.reason);
    BrivoxBehaviour refusing = ReleasedAnswer();
    (c.query ? refusing.RefuseQuery : refusing.RefuseSettings) = c.error;
    emu.SetBehaviour(refusing);
    ExpectBothEndWith("Error: no se pudo configurar " + emu.Path() + ": " + c.reason);
    EXPECT_TRUE(clock.Waits.empty()) << "no answer is awaited";
  }
  EXPECT_TRUE(emu.Commands().empty());
}

TEST_F(EepromHandshake, ACommandThatCannotBeSentIsReported) {
  // The line holds the command back: the write fails at its bound. The device is unplugged while
  // the command waits to go out: the write fails at once.
  struct Case {
    const char* what;
    bool unplug;
    int64_t waitedMs;
  } cases[] = {{"held", false, serial::kWriteWaitMs}, {"unplugged", true, 0}};
  for (const Case& c : cases) {
    BrivoxBehaviour b;
    (c.unplug ? b.UnplugDuringCommand : b.HoldOutput) = true;
    for (bool write : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (write ? ", write" : ", read"));
      auto other = Another(b);
      ui->Clear();
      const int64_t start = clock.NowMs();
      Transfer(write);
      EXPECT_EQ(ui->Messages(), std::vector<std::string>{"Error enviando"});
      EXPECT_EQ(clock.NowMs() - start, c.waitedMs);
      if (c.unplug) {
        EXPECT_TRUE(other->AwaitHangUp());
      }
      EXPECT_TRUE(clock.Waits.empty()) << "no answer is awaited";
      EXPECT_TRUE(frames.empty());
      EXPECT_TRUE(other->Commands().empty());
      ExpectBufferUntouched();
    }
  }
}

TEST_F(EepromHandshake, ASilentDeviceIsReportedAfterThirtySixPollsOfOneMillisecond) {
  BrivoxBehaviour silent;
  silent.Answer = std::nullopt;
  emu.SetBehaviour(silent);
  releaseAtWait = 0;
  ExpectBothEndWith("Brivox no encontrado", true);
  EXPECT_EQ(clock.Waits, std::vector<int>(36, 1));
  auto commands = emu.Commands();
  ASSERT_EQ(commands.size(), 2u);
  const uint8_t type = EepromTypeByte(kItemAtStart);
  EXPECT_EQ(commands[0], (std::array<uint8_t, 3>{0xD3, type, 0x00}));
  EXPECT_EQ(commands[1], (std::array<uint8_t, 3>{0xD3, type, 0x01}));
}

TEST_F(EepromHandshake, APseudoTerminalMasterIsATerminalThatNothingAnswers) {
  // It ignores VMIN and VTIME: a read that waited on them would never return.
  releaseAtWait = 0;
  UsePort("/dev/ptmx");
  ExpectBothEndWith("Brivox no encontrado");
  EXPECT_EQ(clock.Waits, std::vector<int>(36, 1));
}

TEST_F(EepromHandshake, AnAnswerLaterThanThePollsIsNotTaken) {
  // The answer comes once the 36 polls are over: not taken, and not taken by the next transfer
  // either, whose settings discard it.
  releaseAtWait = 0;
  Read();
  EXPECT_EQ(ui->Messages(), std::vector<std::string>{"Brivox no encontrado"});
  ExpectBufferUntouched();
  emu.ReleaseAnswer();
  // Answered, the device streams the chip into the line: the next transfer starts once all of it is
  // there for its settings to discard.
  ASSERT_TRUE(emu.AwaitQuiet());
  ui->Clear();
  releaseAtWait = 1;
  Read();
  EXPECT_TRUE(Quiet());
  EXPECT_EQ(Bytes(*form->StringGrid1), ChipBytes(ChipSize(kItemAtStart)));
}

TEST_F(EepromHandshake, AnAnswerOnTheLastPollIsTaken) {
  releaseAtWait = 36;
  Read();
  EXPECT_TRUE(Quiet());
  EXPECT_EQ(clock.Waits.size(), 36u);
  EXPECT_EQ(Bytes(*form->StringGrid1), ChipBytes(ChipSize(kItemAtStart)));
}

TEST_F(EepromHandshake, AnswerZeroMeansNoEepromAndAnyOtherValueStartsTheStream) {
  BrivoxBehaviour b = ReleasedAnswer();
  b.Answer = 0x00;
  emu.SetBehaviour(b);
  ExpectBothEndWith("Error: EEPROM no encontrada", true);
  for (uint8_t answer : {0x01, 0xD3, 0xFF}) {
    SCOPED_TRACE(int(answer));
    MarkBuffer();
    b.Answer = answer;
    emu.SetBehaviour(b);
    ui->Clear();
    Read();
    EXPECT_TRUE(Quiet());
    EXPECT_EQ(Bytes(*form->StringGrid1), ChipBytes(ChipSize(kItemAtStart)));
    EXPECT_EQ(frames.size(), static_cast<size_t>(ChipSize(kItemAtStart)));
  }
}

TEST_F(EepromHandshake, BytesWaitingBeforeTheCommandAreDiscarded) {
  // Unread, a zero would be taken for "no EEPROM", anything else would shift the data.
  emu.Inject({0x00, 0x00, 0x42});
  Read();
  EXPECT_TRUE(Quiet());
  EXPECT_EQ(Bytes(*form->StringGrid1), ChipBytes(ChipSize(kItemAtStart)));
}

TEST_F(EepromHandshake, TheLineIsSetUpForTheLinkBeforeTheCommand) {
  int descriptorFlags = -1;
  duringTransfer = [&](int) { descriptorFlags = fcntl(emu.ProgramDescriptor(), F_GETFD); };
  Read();
  ASSERT_NE(descriptorFlags, -1);
  EXPECT_TRUE(descriptorFlags & FD_CLOEXEC) << "a program started meanwhile would inherit the port";
  auto seen = emu.SettingsAtCommand();
  ASSERT_TRUE(seen);
  EXPECT_EQ(cfgetispeed(&*seen), static_cast<speed_t>(B9600));
  EXPECT_EQ(cfgetospeed(&*seen), static_cast<speed_t>(B9600));
  const tcflag_t control = CSIZE | PARENB | CSTOPB | CREAD | CLOCAL | CRTSCTS | HUPCL;
  EXPECT_EQ(seen->c_cflag & control, static_cast<tcflag_t>(CS8 | CREAD | CLOCAL));
  EXPECT_EQ(seen->c_iflag, 0u);
  EXPECT_EQ(seen->c_oflag, 0u);
  EXPECT_EQ(seen->c_lflag, 0u);
  EXPECT_EQ(seen->c_cc[VMIN], 0);
  EXPECT_EQ(seen->c_cc[VTIME], 0);
}

TEST_F(EepromHandshake, ReadAndProgramWithAnAt89ChipNeverOpenTheSerialPort) {
  releaseAtWait = 0;
  for (int chip : {ItemOf("AT89C1051"), ItemOf("AT89C1051U"), ItemOf("AT89C2051"), ItemOf("AT89C4051")}) {
    SCOPED_TRACE(chip);
    ChooseChip(chip);
    for (const std::string& path : {emu.Path(), std::string("/nonexistent/ttyS9")}) {
      UsePort(path);
      Transfer(false);
      Transfer(true);
    }
  }
  EXPECT_TRUE(Quiet()) << "an open that failed would have been reported";
  EXPECT_TRUE(frames.empty());
  EXPECT_TRUE(emu.Commands().empty());
}
