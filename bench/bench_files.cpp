// Loading and saving a whole 24x512 buffer (64 KiB) as Intel HEX and as binary, headless. A save
// includes its flush to the disk; the flush of the same bytes is also timed on its own, so that
// the save's own time is the difference.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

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

// What a save flushes: a new file of these bytes, then its folder once it is renamed over the old
// name. Only the two fsync calls are timed.
void FlushAlone(benchmark::State& state, const std::string& name) {
  Files& f = Shared();
  const std::string path = f.dir.Path(name);
  std::vector<char> bytes;
  {
    FILE* in = std::fopen(path.c_str(), "rb");
    int c;
    while ((c = std::fgetc(in)) != EOF) bytes.push_back(static_cast<char>(c));
    std::fclose(in);
  }
  const std::string temp = f.dir.Path(".flush.tmp");
  const int folder = ::open(f.dir.Path(".").c_str(), O_RDONLY | O_DIRECTORY);
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      state.SkipWithError("cannot write the file");
      break;
    }
    const auto start = Clock::now();
    ::fsync(fd);
    auto took = Clock::now() - start;
    ::close(fd);
    ::rename(temp.c_str(), path.c_str());
    const auto folderStart = Clock::now();
    ::fsync(folder);
    took += Clock::now() - folderStart;
    state.SetIterationTime(std::chrono::duration<double>(took).count());
  }
  ::close(folder);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_FlushHex64K(benchmark::State& state) {
  FlushAlone(state, "image.hex");
}
void BM_FlushBin64K(benchmark::State& state) {
  FlushAlone(state, "image.bin");
}

}  // namespace

BENCHMARK(BM_LoadHex64K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveHex64K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBin64K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBin64K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlushHex64K)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlushBin64K)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
