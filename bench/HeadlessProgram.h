// The program started headless over the recording port fake, for the benchmarks and tools.
#pragma once
#include <memory>

#include "app/Program.h"
#include "app/Unit1.h"
#include "support/RecordingPortIO.h"
#include "toolkit/headless/HeadlessWidgetSet.h"

// Starts the program with the chip of list index `chip` selected for Buffer 1, as a page switch
// restores it: the size is set and the buffer is left for the reader to clear. Ends the program
// when it goes.
class HeadlessProgram {
 public:
  explicit HeadlessProgram(int chip) {
    StartProgram(std::make_unique<tk::headless::HeadlessWidgetSet>(), port_);
    Form1->SelectBufferDevice("", chip);
  }
  ~HeadlessProgram() { EndProgram(); }
  HeadlessProgram(const HeadlessProgram&) = delete;
  HeadlessProgram& operator=(const HeadlessProgram&) = delete;

 private:
  RecordingPortIO port_;
};
