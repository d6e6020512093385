// "Leer" and "Programar" for the microcontrollers, through the simulated adapter and chip.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>

#include "support/At89Fixture.h"
#include "support/ChipFacts.h"

using namespace tk;
using Lines = std::vector<std::string>;

namespace {

std::vector<uint8_t> Pattern(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  // random() % 0xFF yields 0..254 and never 0xFF, so after the next line the count of 0xFF bytes
  // is known exactly.
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random() % 0xFF);
  bytes[3] = bytes[100] = 0xFF;  // exactly two bytes 0xFF
  return bytes;
}

// The chip's events with the writes counted, e.g. {"erase", "write x2048", "lock 1"}.
Lines Summary(const Lines& events) {
  Lines out;
  int writes = 0;
  auto flush = [&] {
    if (writes) out.push_back("write x" + std::to_string(writes));
    writes = 0;
  };
  for (const std::string& e : events) {
    // rfind at position 0 is a prefix test. For example, {"write a", "write b", "erase", "write
    // c"} becomes {"write x2", "erase", "write x1"}.
    if (e.rfind("write ", 0) == 0) {
      ++writes;
      continue;
    }
    flush();
    out.push_back(e);
  }
  flush();
  return out;
}

}  // namespace

class At89Commands : public At89Fixture {};

TEST_F(At89Commands, ProgramThenReadBackIntoAnotherBuffer) {
  const int size = kAT89C2051.FlashSize;
  ChooseChip(ItemOf("AT89C2051"));
  sim.Flash.assign(static_cast<size_t>(size), 0x00);  // old content that only an erase can undo
  const std::vector<uint8_t> image = Pattern(size, 1);
  // This is the number of bytes that receive no program pulse. With Pattern it is always two.
  const int erased = static_cast<int>(std::count(image.begin(), image.end(), 0xFF));
  Fill(*form->StringGrid1, image);
  size_t from = Mark();
  Program(mrYes);
  EXPECT_EQ(ui->Transcript,
            (std::vector<headless::Shown>{{TMsgKind::Confirmation, "¿Desea programar el dispositivo?"}}));
  EXPECT_EQ(sim.Flash, image);
  EXPECT_EQ(Summary(sim.Events), (Lines{"erase", "write x" + std::to_string(size - erased)}))
      << "no pulse for the bytes 0xFF";
  // Waits: the erase, the setup, 16 ms a byte and 4 ms a byte 0xFF.
  EXPECT_EQ(clock.TotalMs(), 165 + 5 + (size - erased) * 16 + erased * 4);
  const Lines timeline = sim.Timeline(from);
  // The last three accesses are the closing sequence, which leaves control at 00 and data at FF.
  EXPECT_EQ(Lines(timeline.end() - 3, timeline.end()), (Lines{"out 37A 02", "out 378 FF", "out 37A 00"}));

  // On the second page, the read goes into StringGrid2. The chip is chosen again there, and the
  // file name kept in Hint must be cleared by the read.
  form->PageControl1->UserSelectPage(1);
  ChooseChip(ItemOf("AT89C2051"));
  form->StringGrid2->Hint = "old.hex";
  from = Mark();
  Read();
  EXPECT_EQ(Bytes(*form->StringGrid2), image);
  EXPECT_EQ(Bytes(*form->StringGrid1), image) << "the first buffer is left alone";
  EXPECT_EQ(form->StringGrid2->Hint, "");
  EXPECT_EQ(clock.Waits, (std::vector<int>{5, 5, 5})) << "no wait in the read loop";
  EXPECT_EQ(sim.ControlLines(), 0x00);
  EXPECT_EQ(sim.DataLines(), 0xFF);
}

TEST_F(At89Commands, ReadAnAT89C1051U) {
  const int size = kAT89C1051U.FlashSize;
  // The simulated chip is swapped before the item is chosen, so the read meets an AT89C1051U.
  sim.Insert(kAT89C1051U);
  const std::vector<uint8_t> image = Pattern(size, 2);
  sim.Flash = image;
  ChooseChip(ItemOf("AT89C1051U"));
  form->StringGrid1->Hint = "/tmp/prog.hex";
  form->StatusBar1->SetPanelText(2, "/tmp/prog.hex");
  size_t from = Mark();
  Read();
  // The read resizes the grid to one row per 16 bytes. It also drops the file name from Hint and
  // from status panel 2.
  EXPECT_EQ(form->StringGrid1->RowCount(), size / 16);
  EXPECT_EQ(Bytes(*form->StringGrid1), image);
  EXPECT_EQ(form->StringGrid1->Hint, "");
  EXPECT_EQ(form->StatusBar1->PanelText(2), "");
  EXPECT_TRUE(ui->Transcript.empty()) << "the read asks nothing";
  const Lines timeline = sim.Timeline(from);
  // Idle, then the read mode latched, RST high with the lines as inputs, three accesses a byte.
  const Lines start = {"out 378 0C", "out 37A 02", "wait 5",
                       "out 37A 00", "out 37A 21", "in 378 " + timeline[10].substr(7),
                       "out 37A 25", "out 37A 21"};
  // The byte read at entry 10 is taken from the timeline itself; substr(7) skips the seven
  // characters of "in 378 ".
  EXPECT_EQ(Lines(timeline.begin() + 5, timeline.begin() + 13), start);
  // The expected length is five accesses, five more, three per byte, then five at the end.
  EXPECT_EQ(timeline.size(), 5 + 5 + 3 * static_cast<size_t>(size) + 5);
}

TEST_F(At89Commands, ProgramWithoutEraseOverOldContent) {
  const int size = kAT89C1051.FlashSize;
  ChooseChip(ItemOf("AT89C1051"));
  sim.Insert(kAT89C1051);
  const std::vector<uint8_t> old = Pattern(size, 3), image = Pattern(size, 4);
  sim.Flash = old;
  Fill(*form->StringGrid1, image);
  Options(false, true, false, false);
  Program(mrYes);
  for (size_t i = 0; i < image.size(); ++i) {
    // Without an erase, programming can only clear bits. For example, old 0xF0 under image 0x3C
    // becomes 0x30, and an image byte of 0xFF gets no pulse and keeps the old value.
    const uint8_t expected = image[i] == 0xFF ? old[i] : static_cast<uint8_t>(old[i] & image[i]);
    ASSERT_EQ(sim.Flash[i], expected) << i;
  }
  const auto erased = std::count(image.begin(), image.end(), 0xFF);
  ASSERT_GT(erased, 0) << "the image has bytes that get no pulse";
  EXPECT_EQ(Summary(sim.Events), (Lines{"write x" + std::to_string(size - erased)}));
}

TEST_F(At89Commands, OptionsRunInTheirFixedOrder) {
  const size_t size = static_cast<size_t>(kAT89C1051U.FlashSize);
  const std::string writeAll = "write x" + std::to_string(size);
  // Whatever options are set, the events always come in the order erase, write, lock 1, lock 2.
  struct Case {
    bool erase, write, bit1, bit2;
    Lines events;
  } cases[] = {
      {true, true, false, false, {"erase", writeAll}},
      {true, true, true, true, {"erase", writeAll, "lock 1", "lock 2"}},
      {false, false, false, true, {"lock 2"}},
      {false, false, true, false, {"lock 1"}},
      {true, false, false, false, {"erase"}},
      {false, false, false, false, {}},
  };
  ChooseChip(ItemOf("AT89C1051U"));
  sim.Insert(kAT89C1051U);
  Fill(*form->StringGrid1, std::vector<uint8_t>(size, 0x42));
  for (const Case& c : cases) {
    // Each case inserts the chip again, so lock bits and content from the previous case do not
    // carry over.
    sim.Insert(kAT89C1051U);
    Options(c.erase, c.write, c.bit1, c.bit2);
    size_t from = Mark();
    Program(mrYes);
    EXPECT_EQ(Summary(sim.Events), c.events);
    EXPECT_EQ(sim.LockBit1, c.bit1);
    EXPECT_EQ(sim.LockBit2, c.bit2);
    if (c.events.empty()) {
      // With every option off, the question is still asked, but no port access follows it.
      EXPECT_EQ(sim.Log.size(), from) << "nothing after the question";
    }
  }
  // Locked by both bits: the chip keeps its content and reads no longer give it.
  sim.Insert(kAT89C1051U);
  Options(true, true, true, true);
  Program(mrYes);
  // The second run writes 0x00 without an erase. The chip, locked by both bits, still holds 0x42
  // afterwards, and a read returns 0xFF for every byte.
  Fill(*form->StringGrid1, std::vector<uint8_t>(size, 0x00));
  Options(false, true, false, false);
  Mark();
  Program(mrYes);
  EXPECT_EQ(sim.Flash, std::vector<uint8_t>(size, 0x42));
  Read();
  EXPECT_EQ(Bytes(*form->StringGrid1), std::vector<uint8_t>(size, 0xFF));
}

TEST_F(At89Commands, OnlyAClearYesProgramsTheChip) {
  ChooseChip(ItemOf("AT89C2051"));
  Fill(*form->StringGrid1, {0x00, 0x01});
  // Both a No and no answer at all count as a refusal, with no port access and no wait.
  for (int answer : {mrNo, mrNone}) {
    size_t from = Mark();
    Program(answer);
    EXPECT_EQ(ui->Transcript.back(), (headless::Shown{TMsgKind::Confirmation, "¿Desea programar el dispositivo?"}));
    EXPECT_EQ(sim.Log.size(), from) << answer;
    EXPECT_TRUE(clock.Waits.empty());
  }
  // The toolbar button is the same command.
  ui->Answers.push_back(mrYes);
  form->ToolButton10->UserClick();
  EXPECT_EQ(sim.Flash[0], 0x00);
  EXPECT_EQ(sim.Flash[1], 0x01);
}

TEST_F(At89Commands, ABadCellStopsProgrammingWithThePortAtRest) {
  ChooseChip(ItemOf("AT89C1051"));
  sim.Insert(kAT89C1051);
  const std::vector<uint8_t> image = Pattern(kAT89C1051.FlashSize, 5);
  Fill(*form->StringGrid1, image);
  // Grid columns 1..16 hold the bytes of a 16-byte row, so column 4 of row 0x12 is address 0x12 *
  // 16 + 3 = 0x123.
  form->StringGrid1->SetCell(4, 0x12, "G7");  // address 0x123
  Options(true, true, true, true);
  Program(mrYes);
  ASSERT_EQ(ui->Errors().size(), 1u);
  EXPECT_NE(ui->Errors()[0].find("G7"), std::string::npos) << ui->Errors()[0];
  // Bytes before the bad cell are programmed. From the bad cell on, the flash keeps the
  // simulator's blank 0xFF.
  for (size_t i = 0; i < 0x123; ++i) ASSERT_EQ(sim.Flash[i], image[i]) << i;
  for (size_t i = 0x123; i < sim.Flash.size(); ++i) ASSERT_EQ(sim.Flash[i], 0xFF) << i;
  // rfind("write", 0) == 0 means the last event is a write, so no lock bit was set.
  EXPECT_EQ(Summary(sim.Events).back().rfind("write", 0), 0u) << "no lock bit after the error";
  EXPECT_FALSE(sim.LockBit1 || sim.LockBit2);
  const Lines timeline = sim.Timeline();
  EXPECT_EQ(Lines(timeline.end() - 4, timeline.end()), (Lines{"out 37A 03", "out 37A 02", "out 378 FF", "out 37A 00"}))
      << "the bad byte is not put on the lines";
}

TEST_F(At89Commands, AnErrorRaisedMidwayStillLeavesTheAdapterAtRest) {
  // Each command meets a fault in the middle of its sequence: its closing steps still run, then
  // the error reaches the default error dialog.
  const Lines idle = {"out 378 FF", "wait 5", "out 37A 00"};
  const Lines endProgram = {"out 37A 02", "out 378 FF", "out 37A 00"};
  struct Case {
    const char* what;
    std::function<void()> command;
    size_t accesses;  // made before the fault
    Lines closing;
  } cases[] = {
      {"read", [this] { Read(); }, 4 + 4 + 3 * 50, idle},                     // idle, read mode, 50 bytes
      {"program", [this] { Program(mrYes); }, 7 + 6 * 20 + 2, endProgram},    // write mode, 20 bytes, the 21st
      {"detection", [this] { ChooseChip(kItemAuto); }, 4 + 3 + 4 + 1, idle},  // into the maker byte's read
  };
  ChooseChip(ItemOf("AT89C2051"));
  Fill(*form->StringGrid1, std::vector<uint8_t>(static_cast<size_t>(kAT89C2051.FlashSize), 0x42));
  Options(false, true, false, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui->Clear();
    const size_t from = Mark();
    // The simulated port fails once this many more accesses have been made.
    sim.FaultAfter(c.accesses);
    c.command();
    EXPECT_EQ(ui->Errors(), Lines{"fallo simulado del puerto"});
    EXPECT_EQ(sim.DataLines(), 0xFF);
    EXPECT_EQ(sim.ControlLines(), 0x00);
    const Lines timeline = sim.Timeline(from);
    ASSERT_GE(timeline.size(), c.closing.size());
    // The size is cast to long so the iterator arithmetic is signed.
    EXPECT_EQ(Lines(timeline.end() - static_cast<long>(c.closing.size()), timeline.end()), c.closing);
  }
}

TEST_F(At89Commands, EepromItemsNeverTouchTheParallelPort) {
  ChooseChip(ItemOf("24x08"));
  size_t from = Mark();
  Read();
  Program(mrYes);
  // Neither command adds anything to the port log for an EEPROM item, although programming still
  // asks its question.
  EXPECT_EQ(sim.Log.size(), from);
  EXPECT_EQ(ui->Texts(TMsgKind::Confirmation), std::vector<std::string>{"¿Desea programar el dispositivo?"});
}

TEST_F(At89Commands, MicrocontrollerCommandsNeverOpenTheSerialPort) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qorvel-at89-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string device = (dir / "ttyS9").string();
  {
    std::FILE* f = std::fopen(device.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  // The watch is non-blocking, so reading an empty watch returns at once with no bytes instead of
  // waiting.
  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, device.c_str(), IN_OPEN), 0);
  auto opened = [&] {
    // Each read drains every queued event. A positive count means the device file was opened since
    // the last check.
    alignas(inotify_event) char buf[4096];
    return read(watch, buf, sizeof buf) > 0;
  };
  form->SerialBox->SetText(device);
  for (int item = 0; item < kChipItemCount; ++item) {
    // Every microcontroller item is read and programmed with the serial box pointing at the
    // watched file.
    if (!IsMicroItem(item)) continue;
    ChooseChip(item);
    Read();
    Program(mrYes);
  }
  EXPECT_FALSE(opened());
  // The watch does see an open.
  close(open(device.c_str(), O_RDONLY));
  EXPECT_TRUE(opened());
  close(watch);
  std::filesystem::remove_all(dir);
}

class At89PortRefused : public At89Fixture {
 protected:
  // The simulator refuses port permission for every test of this fixture.
  At89PortRefused() { sim.GrantAccess = false; }
};

TEST_F(At89PortRefused, NoCommandTouchesThePortAndEachSaysSo) {
  EXPECT_EQ(form->StatusBar1->PanelText(0), "Error puerto paralelo");
  ChooseChip(ItemOf("AT89C2051"));
  Fill(*form->StringGrid1, {0x12, 0x34});
  form->StringGrid1->Hint = "keep.bin";
  Options(true, true, true, true);

  Read();
  EXPECT_EQ(ui->Messages(), Lines{"Error puerto paralelo"});
  EXPECT_EQ(form->StringGrid1->Cell(1, 0), "12") << "the buffer is left as it was";
  EXPECT_EQ(form->StringGrid1->Hint, "keep.bin");

  ui->Clear();
  Program(mrYes);
  EXPECT_EQ(ui->Transcript, (std::vector<headless::Shown>{{TMsgKind::Confirmation, "¿Desea programar el dispositivo?"},
                                                          {TMsgKind::Message, "Error puerto paralelo"}}));

  ui->Clear();
  ChooseChip(kItemAuto);
  EXPECT_EQ(ui->Messages(), Lines{"Error puerto paralelo"});
  // Without the port, Auto falls back to the unknown-microcontroller item and its buffer size.
  EXPECT_EQ(form->ComboBox1->ItemIndex(), kItemUnknownMicro);
  EXPECT_EQ(BufferSize, ChipSize(kItemUnknownMicro));

  EXPECT_EQ(sim.IoCount(), 0u);
  EXPECT_TRUE(clock.Waits.empty());

  // The steps on their own touch nothing either.
  form->Ini_MicroExecute(form->Ini_Micro);
  form->Clock_MicroExecute(form->Clock_Micro);
  int32_t signature = 0;
  form->ReadSignature(signature);
  // Each denied register read gives 0xFF, so the maker and device bytes together make 0xFFFF.
  EXPECT_EQ(signature, 0xFFFF);
  // Modes 0, 1 and 2 each run their own lock-bit sequence, and none of them reaches the port.
  for (uint8_t mode : {0, 1, 2}) form->LockBitExecute(form->LockBit, mode);
  form->ProgramFlash();
  EXPECT_EQ(sim.IoCount(), 0u);
  EXPECT_TRUE(sim.Events.empty());
  EXPECT_EQ(sim.Flash, std::vector<uint8_t>(static_cast<size_t>(kAT89C2051.FlashSize), 0xFF));
}
