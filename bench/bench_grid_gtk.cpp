// The grid cursor on the largest buffer with the GTK grid peer attached to the shown main window
// (run under a display, e.g. xvfb-run): clearing 4096 rows, storing and reading 65536 bytes. The
// window's redraw is handled between iterations, outside the timing, so that every iteration
// pays for queueing it again.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include "app/Program.h"
#include "app/Unit1.h"
#include "GridWalks.h"
#include "support/RecordingPortIO.h"
#include "toolkit/gtk2/Gtk2WidgetSet.h"

namespace {

void Flush() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

struct Program {
  RecordingPortIO port;
  bool ok = false;
  Program() {
    if (!gdk_display_get_default() && !gtk_init_check(nullptr, nullptr)) return;
    StartProgram(tk::gtk2::CreateWidgetSet(nullptr, nullptr), port);
    tk::Application->Widgets().ShowForm(*Form1, true);
    Form1->ComboBox1->UserSelect(15);  // 24x512
    GtkWidget* grid = tk::gtk2::WidgetOf(*Form1->StringGrid1);
    gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (!GTK_WIDGET_MAPPED(grid) && g_get_monotonic_time() < end) gtk_main_iteration_do(FALSE);
    Flush();
    ok = GTK_WIDGET_MAPPED(grid);
  }
  ~Program() {
    if (Form1) EndProgram();
  }
  // Handles the queued redraw outside the timing.
  void Redraw(benchmark::State& state) {
    state.PauseTiming();
    Flush();
    state.ResumeTiming();
  }
};

void BM_GtkIniGrid4096Rows(benchmark::State& state) {
  Program p;
  if (!p.ok) return state.SkipWithError("no display");
  for (auto _ : state) {
    Form1->Ini_GridExecute(nullptr, 4096);
    p.Redraw(state);
  }
}
BENCHMARK(BM_GtkIniGrid4096Rows)->Unit(benchmark::kMillisecond);

void BM_GtkInsData65536(benchmark::State& state) {
  Program p;
  if (!p.ok) return state.SkipWithError("no display");
  for (auto _ : state) {
    StoreWholeBuffer();
    p.Redraw(state);
  }
}
BENCHMARK(BM_GtkInsData65536)->Unit(benchmark::kMillisecond);

void BM_GtkReadData65536(benchmark::State& state) {
  Program p;
  if (!p.ok) return state.SkipWithError("no display");
  for (auto _ : state) benchmark::DoNotOptimize(ReadWholeBuffer());
}
BENCHMARK(BM_GtkReadData65536)->Unit(benchmark::kMillisecond);

// One paint of the visible rows, for scale (the peer paints at most once a frame).
void BM_GtkRedrawAfterChange(benchmark::State& state) {
  Program p;
  if (!p.ok) return state.SkipWithError("no display");
  GtkWidget* grid = tk::gtk2::WidgetOf(*Form1->StringGrid1);
  for (auto _ : state) {
    gtk_widget_queue_draw(grid);
    gdk_window_process_all_updates();
  }
}
BENCHMARK(BM_GtkRedrawAfterChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
