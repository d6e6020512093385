// The EEPROM read and write streams: the cells, the progress, the device falling silent or hanging
// up, and the commands refused while a transfer runs.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/ChipFacts.h"
#include "support/EepromFixture.h"
#include "toolkit/Convert.h"

using namespace tk;

class EepromStream : public EepromFixture {
 protected:
  // Every frame of the transfer showed the bar with the commands refused but "Salir".
  void ExpectLockedWhileStreaming() {
    ASSERT_FALSE(frames.empty());
    for (const Frame& f : frames) {
      ASSERT_TRUE(f.BarVisible);
      ASSERT_FALSE(f.MenuCommands);
      ASSERT_TRUE(f.Exit);
      ASSERT_FALSE(f.ToolsEnabled);
      ASSERT_FALSE(f.PagesEnabled);
    }
    EXPECT_TRUE(MenuCommands());
    EXPECT_TRUE(form->ToolBar1->Enabled());
    EXPECT_TRUE(form->PageControl1->Enabled());
  }
  // The one message of the transfer came once it was closed: the port closed, the bar hidden,
  // the commands given back.
  void ExpectToldAfterClosing(const std::string& message) {
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].Text, message);
    EXPECT_FALSE(told[0].PortOpen);
    EXPECT_FALSE(told[0].BarVisible);
    EXPECT_TRUE(told[0].CommandsUsable);
  }
  // The buffer's bytes from address 0, as many as given; the rest of it erased.
  void ExpectBuffer(const std::vector<uint8_t>& start) {
    auto bytes = Bytes(*form->StringGrid1);
    ASSERT_GE(bytes.size(), start.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(start.size())), start);
    for (size_t a = start.size(); a < bytes.size(); ++a) ASSERT_EQ(bytes[a], 0xFF) << a;
  }
  static BrivoxBehaviour StopAfter(int bytes, bool hangUp = false) {
    BrivoxBehaviour b = ReleasedAnswer();
    b.StopAfter = bytes;
    b.HangUpAtStop = hangUp;
    return b;
  }
  static std::vector<uint8_t> Counting(int size, int seed) {
    std::vector<uint8_t> v(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) v[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + seed);
    return v;
  }
};

TEST_F(EepromStream, ReadingA24x00FillsEightRowsWithProgressAndForgetsTheFileName) {
  constexpr int k24x00 = ItemOf("24x00/01");
  const int size = ChipSize(k24x00);
  ASSERT_EQ(form->ComboBox1->ItemIndex(), k24x00);
  form->StringGrid1->Hint = "/tmp/old.bin";
  form->StatusBar1->SetPanelText(2, "/tmp/old.bin");
  Read();
  EXPECT_TRUE(Quiet());
  ASSERT_EQ(emu.Commands().size(), 1u);
  EXPECT_EQ(emu.Commands()[0], (std::array<uint8_t, 3>{0xD3, EepromTypeByte(k24x00), 0x00}));
  EXPECT_EQ(form->StringGrid1->RowCount(), RowsOf(k24x00));
  EXPECT_EQ(Bytes(*form->StringGrid1), ChipBytes(size));
  ASSERT_EQ(frames.size(), static_cast<size_t>(size));
  std::vector<int> first, expected;
  for (int i = 0; i < 5; ++i) {
    first.push_back(frames[static_cast<size_t>(i)].Position);
    expected.push_back(100 * (i + 1) / size);
  }
  EXPECT_EQ(first, expected);
  EXPECT_EQ(frames.back().Position, 100);
  ExpectLockedWhileStreaming();
  EXPECT_EQ(form->StringGrid1->Hint, "");
  EXPECT_EQ(form->StatusBar1->PanelText(2), "");
  EXPECT_EQ(form->StringGrid1->Tag, k24x00);
}

TEST_F(EepromStream, ReadingA24x512FillsAllRows) {
  constexpr int k24x512 = ItemOf("24x512");
  const int rows = RowsOf(k24x512);
  ChooseChip(k24x512);
  Read();
  EXPECT_TRUE(Quiet());
  EXPECT_EQ(emu.Commands().at(0), (std::array<uint8_t, 3>{0xD3, EepromTypeByte(k24x512), 0x00}));
  EXPECT_EQ(form->StringGrid1->RowCount(), rows);
  EXPECT_EQ(form->StringGrid1->Cell(0, rows - 1), IntToHex(static_cast<uint32_t>(rows - 1) * 16, 4));
  EXPECT_EQ(Bytes(*form->StringGrid1), ChipBytes(ChipSize(k24x512)));
  EXPECT_EQ(frames.size(), static_cast<size_t>(ChipSize(k24x512)));
}

TEST_F(EepromStream, WritingA24x16SendsEachByteAfterThePreviousAcknowledgement) {
  constexpr int k24x16 = ItemOf("24x16");
  const int size = ChipSize(k24x16);
  ChooseChip(k24x16);
  const auto data = Counting(size, 3);
  for (uint8_t ack : {0x00, 0xFF}) {
    SCOPED_TRACE(int(ack));
    BrivoxBehaviour b = ReleasedAnswer();
    b.Ack = ack;
    emu.SetBehaviour(b);
    emu.SetMemory({});
    Fill(*form->StringGrid1, data);
    Write();
    EXPECT_TRUE(Quiet());
    EXPECT_EQ(emu.Commands().back(), (std::array<uint8_t, 3>{0xD3, EepromTypeByte(k24x16), 0x01}));
    EXPECT_EQ(ChipBytes(size), data);
    EXPECT_EQ(emu.EarlyBytes(), 0);
    EXPECT_EQ(Bytes(*form->StringGrid1), data) << "a write leaves the buffer as it was";
    ASSERT_EQ(frames.size(), static_cast<size_t>(size));
    EXPECT_EQ(frames[20].Position, 100 * 21 / size);
    EXPECT_EQ(frames.back().Position, 100);
    ExpectLockedWhileStreaming();
  }
  EXPECT_EQ(emu.Written().size(), 2 * static_cast<size_t>(size));
}

TEST_F(EepromStream, ABadCellStopsTheWriteAfterTheBytesBeforeIt) {
  Fill(*form->StringGrid1, Counting(ChipSize(kItemAtStart), 1));
  form->StringGrid1->SetCell(6, 2, "G1");  // address 0x25
  Write();
  EXPECT_EQ(emu.Written(), Counting(0x25, 1));
  ASSERT_EQ(ui->Errors().size(), 1u);
  EXPECT_NE(ui->Errors()[0].find("G1"), std::string::npos);
  EXPECT_NE(ui->Errors()[0].find("0025"), std::string::npos);
  EXPECT_TRUE(ui->Messages().empty());
  EXPECT_EQ(frames.size(), 0x25u);
  ExpectLockedWhileStreaming();
}

TEST_F(EepromStream, ADeviceThatFallsSilentEndsTheTransferAtTheAddressAwaited) {
  // A read waits for the byte at 0x28, a write for the acknowledgement of the byte it sent there.
  emu.SetBehaviour(StopAfter(40));
  Read();
  ExpectToldAfterClosing("Error: Brivox dejó de responder en la dirección 0028");
  ExpectBuffer(ChipBytes(40));
  EXPECT_EQ(frames.size(), 40u);
  ExpectLockedWhileStreaming();

  auto writing = Another(StopAfter(40));
  Fill(*form->StringGrid1, Counting(ChipSize(kItemAtStart), 9));
  ui->Clear();
  Write();
  ExpectToldAfterClosing("Error: Brivox dejó de responder en la dirección 0028");
  EXPECT_EQ(writing->Written(), Counting(40, 9));
  ASSERT_EQ(frames.size(), 41u) << "the 41st byte was sent, its acknowledgement awaited";
  EXPECT_EQ(frames.back().Position, 100 * 40 / ChipSize(kItemAtStart));
  ExpectLockedWhileStreaming();
}

TEST_F(EepromStream, AByteTheLineDoesNotTakeEndsTheWriteAtItsAddress) {
  // The device goes on acknowledging but reads nothing: the line's output fills, and the first byte
  // the line does not take within its bound ends the write there. A write that went on instead is
  // ended by closing the window.
  constexpr int k24x512 = ItemOf("24x512");
  const int size = ChipSize(k24x512);
  BrivoxBehaviour b = StopAfter(40);
  b.AckUnread = true;
  auto deaf = Another(b);
  ChooseChip(k24x512);
  const auto data = Counting(size, 6);
  Fill(*form->StringGrid1, data);
  duringTransfer = [this](int) {
    if (clock.NowMs() - eventTimes.front() > 3 * brivox::kByteWaitMs) form->Close();
  };
  Write();
  std::vector<uint8_t> taken = deaf->Written();
  ASSERT_EQ(taken.size(), 40u);
  const std::vector<uint8_t> unread = deaf->TakeUnread();
  taken.insert(taken.end(), unread.begin(), unread.end());
  ASSERT_LT(taken.size(), data.size()) << "the line's output never filled";
  const std::string at = IntToHex(static_cast<uint32_t>(taken.size()), 4);
  ExpectToldAfterClosing("Error: Brivox dejó de responder en la dirección " + at);
  EXPECT_EQ(taken, std::vector<uint8_t>(data.begin(), data.begin() + static_cast<long>(taken.size())));
  // Only the byte not taken waited: its whole bound.
  EXPECT_EQ(told[0].AtMs - eventTimes.front(), brivox::kByteWaitMs);
  ASSERT_EQ(frames.size(), taken.size() + 1) << "the byte not taken was the last sent";
  ExpectLockedWhileStreaming();
}

TEST_F(EepromStream, AHangUpEndsTheTransferAtOnce) {
  // At once: no wait of the transfer runs to its bound, no virtual time passes.
  const auto noBoundReached = [this] {
    for (const VirtualClock::LineWait& w : clock.LineWaits) ASSERT_FALSE(w.timedOut);
  };
  emu.SetBehaviour(StopAfter(40, true));
  Fill(*form->StringGrid1, Counting(ChipSize(kItemAtStart), 5));
  Write();
  ExpectToldAfterClosing("Error: se perdió la conexión con Brivox en la dirección 0028");
  EXPECT_EQ(emu.Written(), Counting(40, 5));
  ExpectLockedWhileStreaming();
  noBoundReached();
  EXPECT_TRUE(emu.AwaitHangUp());

  auto reading = Another(StopAfter(40, true));
  ui->Clear();
  Read();
  // Every byte that reached the line before it went is taken and kept.
  ExpectToldAfterClosing("Error: se perdió la conexión con Brivox en la dirección 0028");
  auto chip = reading->Memory();
  ExpectBuffer({chip.begin(), chip.begin() + 40});
  ExpectLockedWhileStreaming();
  noBoundReached();
}

TEST_F(EepromStream, WhileAByteIsAwaitedTheWindowHandlesItsEventsUntilTheBound) {
  for (bool write : {false, true}) {
    SCOPED_TRACE(write ? "write" : "read");
    auto other = Another(StopAfter(40));
    ui->Clear();
    Transfer(write);
    ExpectToldAfterClosing("Error: Brivox dejó de responder en la dirección 0028");
    // The 40 bytes took no virtual time; the message came at the bound exactly.
    ASSERT_FALSE(eventTimes.empty());
    const int64_t stalledAt = eventTimes.front();
    EXPECT_GE(std::count(eventTimes.begin(), eventTimes.end(), stalledAt), 40);
    EXPECT_EQ(told[0].AtMs - stalledAt, brivox::kByteWaitMs);
    // All through the wait the window went no longer than a slice without handling its events,
    // up to the bound.
    int64_t last = stalledAt;
    int duringWait = 0;
    for (int64_t t : eventTimes) {
      if (t <= stalledAt) continue;
      EXPECT_LE(t - last, brivox::kSliceMs) << "at " << t;
      last = t;
      ++duringWait;
    }
    EXPECT_EQ(last, told[0].AtMs) << "up to the end of the wait";
    EXPECT_EQ(duringWait, brivox::kByteWaitMs / brivox::kSliceMs);
    ExpectLockedWhileStreaming();
  }
}

TEST_F(EepromStream, ClosingTheWindowOrSalirDuringAStalledWaitEndsTheTransferAndTheProgramAtOnce) {
  struct Case {
    const char* what;
    bool write, exit;
  } cases[] = {{"read, window closed", false, false},
               {"write, window closed", true, false},
               {"read, Salir", false, true},
               {"write, Salir", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto other = Another(StopAfter(40));
    Fill(*form->StringGrid1, Counting(ChipSize(kItemAtStart), 4));
    int64_t asked = -1;
    duringTransfer = [&](int frame) {
      // The third call on the last frame is made while the silent device is awaited.
      if (frame < 40 || callsOnFrame != 3 || asked >= 0) return;
      asked = clock.NowMs();
      if (c.exit)
        form->MenuItem10->UserClick();
      else
        form->Close();
    };
    Transfer(c.write);
    ASSERT_GE(asked, 0);
    EXPECT_EQ(clock.NowMs(), asked) << "no further wait";
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(Quiet()) << "the user who closed the window is told nothing";
    EXPECT_FALSE(other->HeldOpen());
    if (c.write) {
      EXPECT_EQ(other->Written(), Counting(40, 4));
    } else {
      auto chip = other->Memory();
      ExpectBuffer({chip.begin(), chip.begin() + 40});
    }
    duringTransfer = nullptr;
    Restart();
  }
}

TEST_F(EepromStream, CommandsThatWouldChangeWhatTheTransferReliesOnAreRefused) {
  constexpr int k24x16 = ItemOf("24x16");
  ChooseChip(k24x16);
  const std::vector<uint8_t> other = Counting(ChipSize(kItemAtStart), 2);
  Fill(*form->StringGrid2, other);
  duringTransfer = [this](int frame) {
    if (frame != 100) return;
    form->PageControl1->UserSelectPage(1);
    ChooseChip(ItemOf("24x512"));
    form->MenuItemNew->UserClick();
    form->ToolButton1->UserClick();
    form->MenuItemOpen->UserClick();  // a file dialog would go unanswered
    form->ToolButton2->UserClick();
    form->MenuItem16->UserClick();   // "Rellenar"
    form->ToolButton8->UserClick();  // "Buscar"
    form->StringGrid1->UserSelectCell(1, 0);
    form->StringGrid1->UserEditText("00");
    form->SerialBox->UserTypeText("/dev/ttyS0");
    form->ToolButton9->UserClick();   // another read
    form->MenuItem30->UserClick();    // "Leer"
    form->ToolButton10->UserClick();  // "Programar"
  };
  Read();
  EXPECT_TRUE(Quiet());
  EXPECT_TRUE(ui->Unanswered.empty());
  EXPECT_EQ(emu.Commands().size(), 1u);
  EXPECT_EQ(form->PageControl1->TabIndex(), 0);
  EXPECT_EQ(form->ComboBox1->ItemIndex(), k24x16);
  EXPECT_EQ(BufferSize, ChipSize(k24x16));
  EXPECT_EQ(form->SerialBox->Text(), emu.Path());
  EXPECT_EQ(Bytes(*form->StringGrid1), ChipBytes(ChipSize(k24x16)));
  EXPECT_EQ(Bytes(*form->StringGrid2), other);
  EXPECT_EQ(frames.size(), static_cast<size_t>(ChipSize(k24x16)));
  ExpectLockedWhileStreaming();
  // Given back at the end.
  form->PageControl1->UserSelectPage(1);
  EXPECT_EQ(form->PageControl1->TabIndex(), 1);
}

TEST_F(EepromStream, ClosingTheMainWindowEndsTheTransferThenTheProgram) {
  ChooseChip(ItemOf("24x16"));
  duringTransfer = [this](int frame) {
    if (frame == 5) form->Close();
  };
  Read();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_TRUE(Quiet());
  EXPECT_EQ(frames.size(), 5u);
  auto chip = ChipBytes(5);
  ExpectBuffer(chip);
}
