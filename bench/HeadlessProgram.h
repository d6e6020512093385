// The program started headless over a port that does nothing, for the benchmarks and tools.
#pragma once
#include <memory>

#include "app/Program.h"
#include "app/Unit1.h"
#include "toolkit/headless/HeadlessWidgetSet.h"

class NoPortIO : public PortIO {
 public:
  int Permit(uint16_t, unsigned, bool) override { return 0; }
  uint8_t In(uint16_t) override { return 0xFF; }
  void Out(uint16_t, uint8_t) override {}
};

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
  NoPortIO port_;
};
