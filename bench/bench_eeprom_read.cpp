// A 24x512 read (65536 bytes) from an emulator that streams as fast as the pseudo-terminal takes
// it, headless: the program's own cost per byte, in bytes per second (goal: at least 200,000).
#include <benchmark/benchmark.h>

#include "app/Program.h"
#include "app/Unit1.h"
#include "support/BrivoxEmulator.h"
#include "support/RecordingPortIO.h"
#include "toolkit/headless/HeadlessWidgetSet.h"

namespace {

void BM_Read24x512Unpaced(benchmark::State& state) {
  RecordingPortIO port;
  auto widgets = std::make_unique<tk::headless::HeadlessWidgetSet>();
  auto* ui = widgets.get();
  StartProgram(std::move(widgets), port);
  BrivoxEmulator emu;
  Form1->SerialBox->UserTypeText(emu.Path());
  Form1->ComboBox1->UserSelect(15);
  for (auto _ : state) Form1->ReadEeprom(nullptr);
  if (!ui->Transcript.empty()) state.SkipWithError(ui->Transcript.front().Text.c_str());
  state.SetBytesProcessed(state.iterations() * 65536);
  EndProgram();
}
BENCHMARK(BM_Read24x512Unpaced)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
