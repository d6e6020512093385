// An EEPROM read on a real display: the progress bar stands over the status bar while the transfer
// runs, moves, and is gone after it; the commands are insensitive meanwhile. A signal that ends the
// program ends a transfer as closing the window does.
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "gtk/GtkDriver.h"
#include "support/ChipFacts.h"
#include "support/EepromFixture.h"
#include "support/LineSettings.h"
#include "toolkit/Convert.h"

using namespace tk;

namespace {

bool Overlap(const GtkAllocation& a, const GtkAllocation& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

struct Sample {
  bool barShown, overStatusBar, toolbarSensitive, pagesSensitive;
  double fraction;
};

// Runs `probe` every `ms` milliseconds from the window's own event handling, that is between the
// transfer's bytes and between the slices of a wait, for as long as it lives. Each slice of a wait
// on the virtual clock takes at least a millisecond of real time, so a probe of 1 ms runs once a
// slice.
class Probe {
 public:
  explicit Probe(std::function<void()> probe, guint ms = 5) : probe_(std::move(probe)) {
    source_ = g_timeout_add(
        ms,
        [](gpointer self) -> gboolean {
          static_cast<Probe*>(self)->probe_();
          return TRUE;
        },
        this);
  }
  ~Probe() { g_source_remove(source_); }

 private:
  std::function<void()> probe_;
  guint source_;
};

}  // namespace

class EepromProgressGtk : public GtkProgram {
 protected:
  void SetUp() override {
    GtkProgram::SetUp();
    clock.OnWait = [this](int count) {
      if (count == 1) emu.ReleaseAnswer();
    };
    clock.PeerQuiet = [this] { return emu.Quiet(); };
    clock.OnLineWait = [this](short events) { emu.ProgramWaits(events); };
    SetClock(&clock);
    form->SerialBox->SetText(emu.Path());
  }
  void TearDown() override {
    SetClock(nullptr);
    GtkProgram::TearDown();
  }
  // The device moves 40 bytes, then falls silent.
  void FallSilentAfter40() {
    BrivoxBehaviour b = Behaviour();
    b.StopAfter = 40;
    emu.SetBehaviour(b);
  }
  static constexpr double kFractionAt40 = (100 * 40 / ChipSize(kItemAtStart)) / 100.0;
  void Read() { gtk_menu_item_activate(GTK_MENU_ITEM(W(*form->MenuItem30))); }  // "Leer"

  BrivoxEmulator emu{Behaviour()};
  CountingClock clock;

  static BrivoxBehaviour Behaviour() {
    BrivoxBehaviour b;
    b.AnswerOnRelease = true;
    b.Paced = true;  // the start chip's bytes at 9600 baud: long enough to be seen
    return b;
  }
};

TEST_F(EepromProgressGtk, TheBarStandsOverTheStatusBarWhileTheTransferRuns) {
  GtkWidget* bar = W(*form->ProgressBar1);
  GtkWidget* status = W(*form->StatusBar1);
  GtkWidget* button = W(*form->ToolButton9);
  GtkWidget* pages = W(*form->PageControl1);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(bar));
  std::vector<Sample> samples;
  {
    Probe probe([&] {
      samples.push_back({GTK_WIDGET_MAPPED(bar) != 0, Overlap(bar->allocation, status->allocation),
                         GTK_WIDGET_IS_SENSITIVE(button) != 0, GTK_WIDGET_IS_SENSITIVE(pages) != 0,
                         gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bar))});
    });
    Read();
  }
  const auto chip = emu.Memory();
  for (int a = 0; a < ChipSize(kItemAtStart); ++a) {
    char hex[2];
    ByteToHex(chip[static_cast<size_t>(a)], hex);
    ASSERT_EQ(form->StringGrid1->Cell(a % 16 + 1, a / 16), std::string(hex, 2)) << a;
  }
  ASSERT_GE(samples.size(), 5u) << "the window handled its events during the transfer";
  int over = 0;
  for (const Sample& s : samples) {
    EXPECT_FALSE(s.toolbarSensitive);
    EXPECT_FALSE(s.pagesSensitive);
    if (s.barShown && s.overStatusBar) ++over;
  }
  EXPECT_GE(over, static_cast<int>(samples.size()) - 2) << "shown over the status bar once laid out";
  EXPECT_LT(samples.front().fraction, samples.back().fraction);
  Flush();
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(bar));
  EXPECT_TRUE(GTK_WIDGET_IS_SENSITIVE(button));
  EXPECT_TRUE(GTK_WIDGET_IS_SENSITIVE(pages));
}

TEST_F(EepromProgressGtk, ClosingTheWindowDuringTheTransferEndsItThenTheProgram) {
  int probes = 0;
  const int descriptors = OpenDescriptors();
  {
    Probe probe([&] {
      if (++probes == 3) SendDelete(W(*form));
    });
    Read();
  }
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(form->ProgressBar1->Visible());
  EXPECT_EQ(OpenDescriptors(), descriptors) << "the port was left open";
  EXPECT_EQ(form->StringGrid1->Cell(1, 0), "59") << "the first bytes came before the window closed";
  EXPECT_EQ(form->StringGrid1->Cell(16, 7), "FF") << "the transfer ended with the window";
}

// A device that falls silent leaves the window live, and is told of once the transfer is closed.
TEST_F(EepromProgressGtk, WhileASilentDeviceIsAwaitedTheWindowRepaintsThenTheMessageComesAfterClosing) {
  FallSilentAfter40();
  GtkWidget* bar = W(*form->ProgressBar1);
  int exposes = 0;
  g_signal_connect(bar, "expose-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer n) -> gboolean {
                     ++*static_cast<int*>(n);
                     return FALSE;
                   }),
                   &exposes);
  std::vector<int64_t> stalled;  // the virtual time of the probes while the bar stood at the last byte
  int exposesBeforeMessage = -1;
  bool portOpen = true, barShown = true, toolsSensitive = false, pagesSensitive = false;
  std::string message;
  tk::gtk2::SetModalHook([&](GtkWidget* d) {
    gchar* text = nullptr;
    g_object_get(d, "text", &text, nullptr);
    message = text ? text : "";
    g_free(text);
    exposesBeforeMessage = exposes;
    portOpen = emu.HeldOpen();
    barShown = GTK_WIDGET_VISIBLE(bar);
    toolsSensitive = GTK_WIDGET_IS_SENSITIVE(W(*form->ToolButton9));
    pagesSensitive = GTK_WIDGET_IS_SENSITIVE(W(*form->PageControl1));
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  });
  int exposesAtStall = -1;
  {
    Probe probe(
        [&] {
          if (gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bar)) < kFractionAt40 - 0.001) return;
          if (stalled.empty()) {
            exposesAtStall = exposes;
            gtk_widget_queue_draw(bar);
          }
          stalled.push_back(clock.NowMs());
        },
        1);
    Read();
  }
  EXPECT_EQ(message, "Error: Brivox dejó de responder en la dirección 0028");
  EXPECT_FALSE(portOpen) << "the port is closed before the message";
  EXPECT_FALSE(barShown);
  EXPECT_TRUE(toolsSensitive);
  EXPECT_TRUE(pagesSensitive);
  // The bound is one second of virtual time, waited in slices of 20 ms; the window's own timeouts
  // and its drawing went on at every slice, up to the end of the wait.
  ASSERT_GE(stalled.size(), 2u);
  int64_t longest = 0;
  for (size_t i = 1; i < stalled.size(); ++i) longest = std::max(longest, stalled[i] - stalled[i - 1]);
  EXPECT_LE(longest, brivox::kSliceMs);
  EXPECT_GE(stalled.back() - stalled.front(), brivox::kByteWaitMs - brivox::kSliceMs);
  EXPECT_GT(exposesBeforeMessage, exposesAtStall) << "the bar was drawn again while the byte was awaited";
  EXPECT_FALSE(Application->Terminated());
}

TEST_F(EepromProgressGtk, ClosingTheWindowWhileASilentDeviceIsAwaitedEndsTheProgramAtOnce) {
  FallSilentAfter40();
  GtkWidget* bar = W(*form->ProgressBar1);
  bool dialogShown = false;
  tk::gtk2::SetModalHook([&](GtkWidget* d) {
    dialogShown = true;
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  });
  int64_t asked = -1;
  int stalledProbes = 0;
  {
    Probe probe(
        [&] {
          if (gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bar)) < kFractionAt40 - 0.001) return;
          if (++stalledProbes != 3) return;
          asked = clock.NowMs();
          SendDelete(W(*form));
        },
        1);
    Read();
  }
  ASSERT_GE(asked, 0);
  EXPECT_EQ(clock.NowMs(), asked) << "no further wait";
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(emu.HeldOpen());
  EXPECT_FALSE(form->ProgressBar1->Visible());
  EXPECT_FALSE(dialogShown) << "the user who closed the window is told nothing";
}

// SIGTERM (kill, a system going down), SIGHUP (a session that ends) and SIGINT (Ctrl+C) during a
// transfer end the program as "Salir" does: the transfer stops between two bytes, the line gets its
// settings back, then the event loop ends. A second signal while the program ends does no harm.
class EndSignalGtk : public EepromProgressGtk, public ::testing::WithParamInterface<int> {};

TEST_P(EndSignalGtk, ASignalDuringATransferEndsItPutsTheLineBackThenEndsTheProgram) {
  const int signal = GetParam();
  struct sigaction action {};
  ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
  ASSERT_NE(action.sa_handler, SIG_DFL) << strsignal(signal) << " would end the process at once";
  const int item = ItemOfType(2);  // the 24x04: half a second at 9600 baud
  ASSERT_GE(item, 0);
  form->ComboBox1->UserSelect(item);
  emu.SetLineSettings(Distinctive(*emu.LineSettings()));
  const termios before = *emu.LineSettings();
  const int descriptors = OpenDescriptors();
  bool sent = false;
  {
    Probe probe([&] {
      if (sent || form->ProgressBar1->Position() < 3) return;
      sent = true;
      kill(getpid(), signal);
    });
    RunProgramWith([this] { Read(); });
  }
  ASSERT_TRUE(sent) << "the transfer ended before the signal";
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(W(*form)));
  EXPECT_FALSE(form->ProgressBar1->Visible());
  EXPECT_FALSE(emu.HeldOpen());
  EXPECT_EQ(OpenDescriptors(), descriptors) << "the port was left open";
  const auto after = emu.LineSettings();
  ASSERT_TRUE(after);
  ExpectSameSettings(*after, before);
  EXPECT_EQ(form->StringGrid1->Cell(1, 0), "59") << "the first bytes came before the signal";
  EXPECT_EQ(form->StringGrid1->Cell(16, RowsOf(item) - 1), "FF") << "the transfer ended with the signal";

  // Another signal while the program ends, as the end of a session sends one after another: noted
  // as the first was (the process lives on), and nothing more happens.
  kill(getpid(), signal);
  Flush();
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(W(*form)));
}

INSTANTIATE_TEST_SUITE_P(EndSignals, EndSignalGtk, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// A signal while "Programar" asks its question: the question goes as if closed without an answer,
// so nothing is sent to the device, and the program ends.
TEST_F(EepromProgressGtk, ASignalWhileProgramarAsksEndsTheProgramWithoutWriting) {
  struct sigaction action {};
  ASSERT_EQ(sigaction(SIGTERM, nullptr, &action), 0);
  ASSERT_NE(action.sa_handler, SIG_DFL) << "SIGTERM would end the process at once";
  bool asked = false;
  tk::gtk2::SetModalHook([&](GtkWidget*) {
    asked = true;
    kill(getpid(), SIGTERM);
  });
  RunProgramWith([this] { gtk_menu_item_activate(GTK_MENU_ITEM(W(*form->MenuItem28))); });
  EXPECT_TRUE(asked);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_TRUE(emu.Commands().empty()) << "the write started";
  EXPECT_FALSE(emu.HeldOpen());
}
