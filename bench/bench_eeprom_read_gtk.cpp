// EEPROM reads with the GTK widget set on the shown main window (run under a display, e.g.
// xvfb-run): each byte's cell change, progress and the window's event handling go through the
// GTK peers. A 24x512 read from an unpaced emulator in bytes per second (goal: at least 200,000),
// and a 24x16 read paced at 9600 baud: its wall time over the line's own time and the processor
// time of the program's thread over the wall time (the goals: at most 1.01 and 0.05).
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <ctime>

#include "app/Program.h"
#include "app/Unit1.h"
#include "support/BrivoxEmulator.h"
#include "support/RecordingPortIO.h"
#include "toolkit/gtk2/Gtk2WidgetSet.h"

namespace {

struct GtkProgram {
  RecordingPortIO port;
  int messages = 0;
  bool ok = false;
  explicit GtkProgram(int chip) {
    if (!gdk_display_get_default() && !gtk_init_check(nullptr, nullptr)) return;
    StartProgram(tk::gtk2::CreateWidgetSet(nullptr, nullptr), port);
    tk::Application->Widgets().ShowForm(*Form1, true);
    GtkWidget* grid = tk::gtk2::WidgetOf(*Form1->StringGrid1);
    gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (!GTK_WIDGET_MAPPED(grid) && g_get_monotonic_time() < end) gtk_main_iteration_do(FALSE);
    Form1->ComboBox1->UserSelect(chip);
    // A message would wait for a user: it is counted and closed.
    tk::gtk2::SetModalHook([this](GtkWidget* dialog) {
      ++messages;
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    });
    ok = GTK_WIDGET_MAPPED(grid);
  }
  ~GtkProgram() {
    tk::gtk2::SetModalHook({});
    if (Form1) EndProgram();
  }
};

double Seconds(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_GtkRead24x512Unpaced(benchmark::State& state) {
  GtkProgram p(15);
  if (!p.ok) return state.SkipWithError("no display");
  BrivoxEmulator emu;
  Form1->SerialBox->SetText(emu.Path());
  for (auto _ : state) Form1->ReadEeprom(nullptr);
  if (p.messages) state.SkipWithError("a transfer showed a message");
  state.SetBytesProcessed(state.iterations() * 65536);
}
BENCHMARK(BM_GtkRead24x512Unpaced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_GtkRead24x16Paced(benchmark::State& state) {
  GtkProgram p(10);
  if (!p.ok) return state.SkipWithError("no display");
  BrivoxBehaviour paced;
  paced.Paced = true;
  BrivoxEmulator emu(paced);
  Form1->SerialBox->SetText(emu.Path());
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    double w0 = Seconds(CLOCK_MONOTONIC), c0 = Seconds(CLOCK_THREAD_CPUTIME_ID);
    Form1->ReadEeprom(nullptr);
    wall += Seconds(CLOCK_MONOTONIC) - w0;
    cpu += Seconds(CLOCK_THREAD_CPUTIME_ID) - c0;
  }
  if (p.messages) state.SkipWithError("a transfer showed a message");
  const double line = state.iterations() * (3 + 1 + 2048) / BrivoxEmulator::kBytesPerSecond;
  state.counters["wall_over_line"] = wall / line;
  state.counters["cpu_over_wall"] = cpu / wall;
}
BENCHMARK(BM_GtkRead24x16Paced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
