// The grid cursor on the largest buffer, headless: clearing 4096 rows, storing and reading 65536
// bytes through the cursor.
#include <benchmark/benchmark.h>

#include "app/Program.h"
#include "app/Unit1.h"
#include "GridWalks.h"
#include "support/RecordingPortIO.h"
#include "toolkit/headless/HeadlessWidgetSet.h"

namespace {

// Starts the program headless over the recording port with list entry 15 chosen, and ends it when
// the benchmark function returns, so each benchmark times its own program.
struct Program {
  RecordingPortIO port;
  Program() {
    StartProgram(std::make_unique<tk::headless::HeadlessWidgetSet>(), port);
    Form1->ComboBox1->UserSelect(15);  // 24x512
  }
  ~Program() { EndProgram(); }
};

void BM_IniGrid4096Rows(benchmark::State& state) {
  Program p;
  for (auto _ : state) Form1->Ini_GridExecute(nullptr, 4096);
}
BENCHMARK(BM_IniGrid4096Rows)->Unit(benchmark::kMillisecond);

void BM_InsData65536(benchmark::State& state) {
  Program p;
  for (auto _ : state) {
    // Each pass rewrites every byte; the walk puts the cursor back at row 0, column 0 itself.
    StoreWholeBuffer();
  }
}
BENCHMARK(BM_InsData65536)->Unit(benchmark::kMillisecond);

void BM_ReadData65536(benchmark::State& state) {
  Program p;
  // DoNotOptimize keeps the returned sum in use, so the reading loop cannot be dropped as dead
  // work.
  for (auto _ : state) benchmark::DoNotOptimize(ReadWholeBuffer());
}
BENCHMARK(BM_ReadData65536)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
