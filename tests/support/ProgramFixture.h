// Starts the program headless, as its main routine does but without the event loop, over a port
// I/O that the test chooses; ends it after the test.
#pragma once
#include <gtest/gtest.h>

#include "app/Program.h"
#include "app/Unit1.h"
#include "support/RecordingPortIO.h"
#include "toolkit/headless/HeadlessWidgetSet.h"

class ProgramFixture : public ::testing::Test {
 protected:
  // Starts the program; a test that needs another port starts it itself with Start(io).
  void SetUp() override;
  void TearDown() override;
  void Start(PortIO& io);
  void Stop();

  // The cells of a grid's row 0..RowCount-1 as bytes (every cell must be hexadecimal).
  static std::vector<uint8_t> Bytes(const tk::TStringGrid& grid);
  // Writes bytes into a grid from address 0, as two-digit cells.
  static void Fill(tk::TStringGrid& grid, const std::vector<uint8_t>& bytes);
  // Chooses a chip in the chip list as the user does.
  void ChooseChip(int index) { Form1->ComboBox1->UserSelect(index); }

  RecordingPortIO port;
  tk::headless::HeadlessWidgetSet* ui = nullptr;
  TForm1* form = nullptr;
  bool started = false;
  // Tests that drive the port themselves set this before SetUp.
  bool startInSetUp = true;
};
