// Loading and saving a whole 24x512 buffer (64 KiB) as Intel HEX and as binary, headless.
#include <benchmark/benchmark.h>

#include <string>

#include "HeadlessProgram.h"
#include "TempFolder.h"
#include "toolkit/Convert.h"

namespace {

constexpr int k24x512 = 15;

struct Files {
  TempFolder dir;
  HeadlessProgram program{k24x512};

  Files() {
    // A full buffer of varied bytes, saved once in both formats.
    Form1->MenuItemNewClick(nullptr);
    uint32_t x = 1;
    for (int r = 0; r < 4096; ++r)
      for (int c = 1; c <= 16; ++c) {
        x = x * 1103515245u + 12345u;
        char hex[2];
        tk::ByteToHex(static_cast<uint8_t>(x >> 16), hex);
        Form1->StringGrid1->SetCell(c, r, std::string_view(hex, 2));
      }
    Form1->SaveHexFile(Hex());
    Form1->SaveBinFile(Bin());
  }
  std::string Hex() const { return dir.Path("image.hex"); }
  std::string Bin() const { return dir.Path("image.bin"); }
};

Files& Shared() {
  static Files files;
  return files;
}

void BM_LoadHex64K(benchmark::State& state) {
  Files& f = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(Form1->LoadHexFile(f.Hex()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 65536);
}

void BM_SaveHex64K(benchmark::State& state) {
  Files& f = Shared();
  for (auto _ : state) Form1->SaveHexFile(f.Hex());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 65536);
}

void BM_LoadBin64K(benchmark::State& state) {
  Files& f = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(Form1->LoadBinFile(f.Bin()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 65536);
}

void BM_SaveBin64K(benchmark::State& state) {
  Files& f = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(Form1->SaveBinFile(f.Bin()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 65536);
}

}  // namespace

BENCHMARK(BM_LoadHex64K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveHex64K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBin64K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBin64K)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
