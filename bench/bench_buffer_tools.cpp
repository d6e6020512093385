// The buffer tools on the largest buffer (24x512, 4096 rows), headless: a fill of all 65536 bytes,
// a compare of two equal buffers, a search that finds nothing.
#include <benchmark/benchmark.h>

#include "app/Program.h"
#include "app/Unit1.h"
#include "files/fill.h"
#include "support/RecordingPortIO.h"
#include "toolkit/headless/HeadlessWidgetSet.h"

namespace {

struct Program {
  RecordingPortIO port;
  tk::headless::HeadlessWidgetSet* ui;
  Program() {
    auto ws = std::make_unique<tk::headless::HeadlessWidgetSet>();
    ui = ws.get();
    StartProgram(std::move(ws), port);
    for (int page : {1, 0}) {
      Form1->PageControl1->UserSelectPage(page);
      Form1->ComboBox1->UserSelect(15);  // 24x512
    }
  }
  ~Program() { EndProgram(); }
  // The value dialog answered with "Aceptar" and the byte value.
  void Accept(int value) {
    ui->ModalActions.push_back([value](tk::TForm&) {
      FormFill->SpinEdit3->UserSetValue(value);
      FormFill->BitBtn1->UserClick();
    });
  }
};

void BM_Fill65536(benchmark::State& state) {
  Program p;
  for (auto _ : state) {
    p.Accept(0x5A);
    Form1->MenuItem16Click(Form1->MenuItem16);
  }
}
BENCHMARK(BM_Fill65536)->Unit(benchmark::kMillisecond);

void BM_CompareEqual65536(benchmark::State& state) {
  Program p;
  for (auto _ : state) {
    Form1->CompareBuffers(1, 2);
    p.ui->Clear();
  }
}
BENCHMARK(BM_CompareEqual65536)->Unit(benchmark::kMillisecond);

void BM_SearchNoHit65536(benchmark::State& state) {
  Program p;
  for (auto _ : state) {
    p.Accept(0x00);
    Form1->MenuItem19Click(Form1->MenuItem19);
    p.ui->Clear();
  }
}
BENCHMARK(BM_SearchNoHit65536)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
