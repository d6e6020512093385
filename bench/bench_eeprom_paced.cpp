// A 24x16 read and write through an emulator paced at 9600 baud (ten bit times a byte), headless.
// wall_over_line: the transfer's wall time over the time its bytes take on the line (the command,
// the answer, the 2048 data bytes and, for a write, the 2048 acknowledgements); goal at most 1.01.
// cpu_over_wall: the processor time of the program's thread over the wall time; goal at most 0.05.
#include <benchmark/benchmark.h>

#include <ctime>

#include "app/Program.h"
#include "app/Unit1.h"
#include "support/BrivoxEmulator.h"
#include "support/RecordingPortIO.h"
#include "toolkit/headless/HeadlessWidgetSet.h"

namespace {

double Seconds(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Paced24x16(benchmark::State& state, bool write) {
  RecordingPortIO port;
  auto widgets = std::make_unique<tk::headless::HeadlessWidgetSet>();
  auto* ui = widgets.get();
  StartProgram(std::move(widgets), port);
  BrivoxBehaviour paced;
  paced.Paced = true;
  BrivoxEmulator emu(paced);
  Form1->SerialBox->UserTypeText(emu.Path());
  Form1->ComboBox1->UserSelect(10);
  const double lineBytes = 3 + 1 + 2048.0 * (write ? 2 : 1);
  const double lineSeconds = lineBytes / BrivoxEmulator::kBytesPerSecond;
  double wall = 0, cpu = 0;
  for (auto _ : state) {
    double w0 = Seconds(CLOCK_MONOTONIC), c0 = Seconds(CLOCK_THREAD_CPUTIME_ID);
    if (write)
      Form1->WriteEeprom(nullptr);
    else
      Form1->ReadEeprom(nullptr);
    wall += Seconds(CLOCK_MONOTONIC) - w0;
    cpu += Seconds(CLOCK_THREAD_CPUTIME_ID) - c0;
  }
  if (!ui->Transcript.empty()) state.SkipWithError(ui->Transcript.front().Text.c_str());
  const double n = static_cast<double>(state.iterations());
  state.counters["wall_over_line"] = wall / n / lineSeconds;
  state.counters["cpu_over_wall"] = cpu / wall;
  EndProgram();
}

void BM_Read24x16Paced(benchmark::State& state) {
  Paced24x16(state, false);
}
void BM_Write24x16Paced(benchmark::State& state) {
  Paced24x16(state, true);
}
BENCHMARK(BM_Read24x16Paced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Write24x16Paced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
