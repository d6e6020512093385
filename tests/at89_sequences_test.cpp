// The adapter's sequences access by access and wait by wait, and the chip detection of "Auto".
#include <gtest/gtest.h>

#include "device/At89Sequences.h"
#include "port/portintf.h"
#include "support/At89Fixture.h"
#include "support/ChipFacts.h"

using namespace tk;
using Lines = std::vector<std::string>;

namespace {

Lines Join(std::initializer_list<Lines> parts) {
  // The parts are appended in the order given.
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The idle sequence from a control register that holds `control` (two hex digits).
Lines IdleFrom(const std::string& control, const std::string& controlOutput) {
  // The idle sequence reads control, writes it back with the direction bit cleared, puts FF on the
  // data lines, waits 5 ms and rests control at 00.
  return {"in 37A " + control, "out 37A " + controlOutput, "out 378 FF", "wait 5", "out 37A 00"};
}
const Lines kIdle = IdleFrom("00", "00");

}  // namespace

class At89Sequences : public At89Fixture {};

TEST_F(At89Sequences, IdleWritesDataThenRests) {
  // This access is made before Mark, so it is not part of the timeline that is checked.
  sim.Out(0x37A, 0x21);  // a control value left with the lines as inputs
  size_t from = Mark();
  form->Ini_MicroExecute(form->Ini_Micro);
  // Control 0x21 is written back as 0x01: 0x21 with bit 0x20 cleared, the direction bit a write
  // clears.
  EXPECT_EQ(sim.Timeline(from), IdleFrom("21", "01"));
  EXPECT_EQ(clock.Waits, (std::vector<int>{5}));
  EXPECT_EQ(sim.DataLines(), 0xFF);
  EXPECT_EQ(sim.ControlLines(), 0x00);
}

TEST_F(At89Sequences, SignatureRead) {
  size_t from = Mark();
  int32_t signature = 0;
  form->ReadSignature(signature);
  // The maker byte read first (1E) becomes the high byte and the device byte (21) the low byte.
  EXPECT_EQ(signature, 0x1E21);
  Lines expected = Join({kIdle,
                         {"in 37A 00", "out 37A 00", "out 378 00",  // mode: signature
                          "out 37A 00", "wait 5", "out 37A 02", "wait 5", "out 37A 00", "wait 5", "out 37A 01",
                          "wait 5", "in 37A 01", "out 37A 21", "in 378 1E", "wait 5",
                          // the clock pulse through control bit 2
                          "in 37A 21", "wait 1", "in 37A 21", "out 37A 25", "wait 1", "in 37A 25", "out 37A 21",
                          "in 37A 21", "out 37A 21", "in 378 21"},
                         IdleFrom("21", "01")});
  EXPECT_EQ(sim.Timeline(from), expected);
  // Six 5 ms waits, two 1 ms waits and a final 5 ms add up to 37 ms.
  EXPECT_EQ(clock.Waits, (std::vector<int>{5, 5, 5, 5, 5, 5, 1, 1, 5}));
  EXPECT_EQ(clock.TotalMs(), 37);
  EXPECT_EQ(sim.ControlLines(), 0x00);
}

TEST_F(At89Sequences, LockBitSequences) {
  struct Case {
    uint8_t mode;
    std::string code, event;
  } cases[] = {{0, "01", "erase"}, {1, "0F", "lock 1"}, {2, "03", "lock 2"}};
  for (const Case& c : cases) {
    size_t from = Mark();
    form->LockBitExecute(form->LockBit, c.mode);
    Lines expected = Join({kIdle,
                           {"in 37A 00",  "out 37A 00", "out 378 " + c.code, "out 37A 00", "in 37A 00",
                            "out 37A 02",  // the latch takes the mode, no wait
                            "out 37A 00", "in 37A 00",  "out 37A 00",        "out 378 FF", "out 37A 01",
                            "in 37A 01",  "out 37A 03",  // programming voltage
                            "in 37A 03",  "wait 5",      // the pulse bit is already clear
                            "in 37A 03",  "out 37A 0B", "wait 150",          "in 37A 0B",  "out 37A 03"},
                           IdleFrom("03", "03")});
    EXPECT_EQ(sim.Timeline(from), expected) << int(c.mode);
    EXPECT_EQ(clock.Waits, (std::vector<int>{5, 5, 150, 5})) << int(c.mode);
    EXPECT_EQ(sim.Events, Lines{c.event});
  }
  // "Erase" is mode 0.
  size_t from = Mark();
  form->Erase_MicroExecute(form->Erase_Micro);
  EXPECT_EQ(sim.Events, Lines{"erase"});
  // After the five idle entries and two control accesses, entry 7 is the mode byte, 01 as for mode
  // 0.
  EXPECT_EQ(sim.Timeline(from)[7], "out 378 01");
  EXPECT_FALSE(sim.LockBit1 || sim.LockBit2) << "the erase clears the lock bits";
  // Any other mode: the idle sequence and nothing else.
  for (uint8_t mode : {3, 4, 255}) {
    from = Mark();
    form->LockBitExecute(form->LockBit, mode);
    EXPECT_EQ(sim.Timeline(from), kIdle) << int(mode);
    EXPECT_TRUE(sim.Events.empty());
  }
}

TEST_F(At89Sequences, OneProgrammedByteAndOneByteFF) {
  size_t from = Mark();
  // The sequence functions are called directly on the port, outside any command.
  at89::BeginProgram(*ParallelPort);
  at89::ProgramByte(*ParallelPort, 0x5A);
  at89::ProgramByte(*ParallelPort, 0xFF);
  at89::EndProgram(*ParallelPort);
  Lines expected = {"out 37A 00", "out 378 FF", "out 378 0E", "out 37A 02", "wait 5", "out 37A 00", "out 37A 01",
                    // 0x5A: the program pulse, then XTAL1
                    "out 378 5A", "out 37A 03", "out 37A 0B", "wait 12", "out 37A 03", "wait 2", "out 37A 07", "wait 2",
                    "out 37A 03",
                    // 0xFF: only XTAL1
                    "out 378 FF", "wait 2", "out 37A 07", "wait 2", "out 37A 03",
                    // at rest
                    "out 37A 02", "out 378 FF", "out 37A 00"};
  EXPECT_EQ(sim.Timeline(from), expected);
  // The waits are 5 ms of setup, a 12 ms pulse, then 2 ms twice for each byte's XTAL1 pulse.
  EXPECT_EQ(clock.Waits, (std::vector<int>{5, 12, 2, 2, 2, 2}));
  // The 0xFF byte advances the address without an event, so only address 0000 is written.
  EXPECT_EQ(sim.Events, Lines{"write 0000 5A"});
  EXPECT_EQ(sim.Flash[0], 0x5A);
  EXPECT_EQ(sim.Flash[1], 0xFF);
}

TEST_F(At89Sequences, AutoDetectsTheChip) {
  const std::string maker = "Error detectando fabricante!";
  const std::string device =
      "Error detectando microcontrolador!\n\nSeleccionando el AT89C4051,\nsi no es correcto seleccione\nuno "
      "manualmente de la lista.";
  struct Case {
    const char* what;
    uint8_t maker, device;
    bool present;
    int missed;  // maker reads that see floating lines
    int reads;
    Lines messages;
    int item;
  } cases[] = {
      {"AT89C4051", 0x1E, kAT89C4051.Device, true, 0, 1, {}, ItemOf("AT89C4051")},
      {"AT89C1051", 0x1E, kAT89C1051.Device, true, 0, 1, {}, ItemOf("AT89C1051")},
      {"AT89C1051U", 0x1E, kAT89C1051U.Device, true, 0, 1, {}, ItemOf("AT89C1051U")},
      {"AT89C2051 after two failed reads", 0x1E, kAT89C2051.Device, true, 2, 3, {}, ItemOf("AT89C2051")},
      {"AT89C2051 after one failed read", 0x1E, kAT89C2051.Device, true, 1, 2, {}, ItemOf("AT89C2051")},
      {"wrong maker", 0x55, kAT89C2051.Device, true, 0, 3, {maker}, ItemOf("AT89C2051")},
      {"unknown device", 0x1E, 0x51, true, 0, 1, {device}, kItemUnknownMicro},
      {"no chip", 0x1E, kAT89C2051.Device, false, 0, 3, {maker, device}, kItemUnknownMicro},
  };
  for (const Case& c : cases) {
    sim.Insert(kAT89C2051);
    sim.Maker = c.maker;
    sim.Device = c.device;
    sim.MissedMakerReads = c.missed;
    if (!c.present) sim.Remove();
    ChooseChip(ItemOf("24x08"));  // away from the microcontrollers first
    ui->Clear();
    Mark();
    ChooseChip(kItemAuto);
    EXPECT_EQ(sim.SignatureReads, c.reads) << c.what;
    // Each signature read costs 37 ms, as in SignatureRead. For example, three reads take 111 ms.
    EXPECT_EQ(clock.TotalMs(), 37 * c.reads) << c.what;
    EXPECT_EQ(ui->Messages(), c.messages) << c.what;
    EXPECT_EQ(form->ComboBox1->ItemIndex(), c.item) << c.what;
    // The buffer size, the grid rows, the grid's Tag and the size panel all follow the chosen
    // item.
    EXPECT_EQ(BufferSize, ChipSize(c.item)) << c.what;
    EXPECT_EQ(form->StringGrid1->RowCount(), RowsOf(c.item)) << c.what;
    EXPECT_EQ(form->StringGrid1->Tag, c.item) << c.what;
    EXPECT_EQ(form->StatusBar1->PanelText(1), SizePanel(c.item)) << c.what;
    EXPECT_TRUE(form->GroupBox2->Enabled()) << c.what;
    EXPECT_EQ(sim.ControlLines(), 0x00) << c.what;
    EXPECT_EQ(sim.DataLines(), 0xFF) << c.what;
  }
}
