// The machine's clock on the machine's time: a sleep or a wait on a handle never ends before what
// was asked (`early` stays 0), and how late it ends on average.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "device/Clock.h"

namespace {

// Runs `wait` for `ms` milliseconds each iteration and reports the waits that ended early and the
// mean lateness.
template <class Wait>
void Measure(benchmark::State& state, Wait wait) {
  const int ms = static_cast<int>(state.range(0));
  Clock& clock = SystemClock();
  int64_t early = 0, lateNs = 0, count = 0;
  for (auto _ : state) {
    const int64_t start = clock.NowNs();
    wait(clock, ms);
    const int64_t took = clock.NowNs() - start - int64_t{ms} * 1'000'000;
    if (took < 0) ++early;
    lateNs += took;
    ++count;
  }
  state.counters["early"] = static_cast<double>(early);
  state.counters["late_ms"] = count ? static_cast<double>(lateNs) / count / 1e6 : 0;
}

void BM_SleepMs(benchmark::State& state) {
  Measure(state, [](Clock& clock, int ms) { clock.SleepMs(ms); });
}
BENCHMARK(BM_SleepMs)->Arg(0)->Arg(1)->Arg(2)->Arg(5)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_WaitReadableToItsBound(benchmark::State& state) {
  int p[2];
  if (::pipe(p) != 0) {
    state.SkipWithError("no pipe");
    return;
  }
  Measure(state, [&](Clock& clock, int ms) { benchmark::DoNotOptimize(clock.WaitReadable(p[0], ms)); });
  ::close(p[0]);
  ::close(p[1]);
}
BENCHMARK(BM_WaitReadableToItsBound)->Arg(0)->Arg(1)->Arg(3)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
