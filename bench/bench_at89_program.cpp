// Programming timing on the machine's clock: how close the waits come to what the chip needs,
// and what the waiting costs in processor time. Run by hand; a full AT89C2051 takes about 33 s.
#include <benchmark/benchmark.h>

#include <ctime>

#include "device/At89Sequences.h"
#include "device/Clock.h"
#include "port/portintf.h"
#include "support/At89Simulator.h"

namespace {

// The machine's clock, adding up what was asked of it.
class CountingClock : public Clock {
 public:
  void SleepMs(int ms) override {
    askedMs += ms;
    SystemClock().SleepMs(ms);
  }
  int64_t NowNs() override { return SystemClock().NowNs(); }
  int WaitReady(int fd, short events, int limitMs) override { return SystemClock().WaitReady(fd, events, limitMs); }
  long long askedMs = 0;
};

double Seconds(clockid_t id) {
  timespec t;
  clock_gettime(id, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Runs `work` and reports wall time over the waits asked for, and processor time over wall time.
template <class Work>
void Measure(benchmark::State& state, Work work) {
  CountingClock clock;
  SetClock(&clock);
  double wall = 0, cpu = 0;
  for (auto _ : state) {
    const double wall0 = Seconds(CLOCK_MONOTONIC), cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    work();
    wall += Seconds(CLOCK_MONOTONIC) - wall0;
    cpu += Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
  }
  SetClock(nullptr);
  state.counters["waits_s"] = static_cast<double>(clock.askedMs) / 1000.0;
  state.counters["wall_over_waits"] = wall / (static_cast<double>(clock.askedMs) / 1000.0);
  state.counters["cpu_over_wall"] = cpu / wall;
}

void BM_ProgramFullAT89C2051(benchmark::State& state) {
  At89Simulator chip(nullptr, kAT89C2051);
  TPortIntf port(chip);
  Measure(state, [&] {
    chip.Log.clear();
    at89::BeginProgram(port);
    for (int i = 0; i < 2048; ++i) at89::ProgramByte(port, static_cast<uint8_t>(i % 0xFF));
    at89::EndProgram(port);
  });
}
BENCHMARK(BM_ProgramFullAT89C2051)->Iterations(1)->Unit(benchmark::kSecond);

void BM_OneMillisecondWait(benchmark::State& state) {
  Measure(state, [] { MilliSleep(1); });
}
BENCHMARK(BM_OneMillisecondWait)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
