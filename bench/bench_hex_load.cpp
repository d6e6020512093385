// Loading Intel HEX files through "Abrir"'s load path into a 24x512 buffer, headless: a 64 KiB
// image (goal: at most 10 ms) and a valid file of about 200 MB (goal: a peak resident memory at
// most 16 MB above the program's own at rest). The large load runs once; the memory figures are
// the process's peak (VmHWM) before and after it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "HeadlessProgram.h"
#include "TempFolder.h"
#include "files/HexRecord.h"

namespace {

constexpr int k24x512 = 15;
// 44 bytes a line: about 200 MB.
constexpr size_t kLargeLines = 4'800'000;

// A field of /proc/self/status in MiB (the kernel gives kB).
double StatusMiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
  return -1;
}

// `lines` data records of 16 bytes at the addresses 0000 to FFF0 in turn, then the end record,
// written a line at a time.
void WriteHexFile(const std::string& path, size_t lines) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::string text;
  uint8_t row[16];
  for (size_t i = 0; i < lines; ++i) {
    for (int j = 0; j < 16; ++j) row[j] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(j) * 13);
    text.clear();
    AppendHexDataRecord(text, static_cast<uint16_t>((i % 4096) * 16), row);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), f);
  }
  std::fprintf(f, "%s\n", hex::kEndRecord.data());
  if (std::fclose(f) != 0) std::abort();
}

struct Files {
  TempFolder dir;
  HeadlessProgram program{k24x512};

  Files() {
    WriteHexFile(Small(), 4096);
    WriteHexFile(Large(), kLargeLines);
  }
  std::string Small() const { return dir.Path("small.hex"); }
  std::string Large() const { return dir.Path("large.hex"); }
};

Files& Shared() {
  static Files files;
  return files;
}

// Loads the file as "Abrir" does; success records its name in the third panel.
bool Load(const std::string& name) {
  Form1->LoadFile(name);
  return Form1->StatusBar1->PanelText(2) == name;
}

void BM_LoadHex64K(benchmark::State& state) {
  Files& f = Shared();
  for (auto _ : state)
    if (!Load(f.Small())) state.SkipWithError("the 64 KiB file did not load");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 65536);
  state.counters["peak_MiB"] = StatusMiB("VmHWM");
}

void BM_LoadHex200M(benchmark::State& state) {
  Files& f = Shared();
  const double rest = StatusMiB("VmHWM");
  for (auto _ : state)
    if (!Load(f.Large())) state.SkipWithError("the large file did not load");
  const double peak = StatusMiB("VmHWM");
  state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(f.Large())));
  state.counters["rest_MiB"] = rest;
  state.counters["peak_MiB"] = peak;
  state.counters["rise_MiB"] = peak - rest;
}

}  // namespace

// The small load first, so that the peak before the large one is the program's own at rest.
BENCHMARK(BM_LoadHex64K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadHex200M)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
