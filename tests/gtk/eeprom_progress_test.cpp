// An EEPROM read on a real display: the progress bar stands over the status bar while the transfer
// runs, moves, and is gone after it; the commands are insensitive meanwhile.
#include "gtk/GtkDriver.h"
#include "support/EepromFixture.h"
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

// Runs `probe` every 5 ms from the window's own event handling, that is between the transfer's
// bytes, for as long as it lives.
class Probe {
 public:
  explicit Probe(std::function<void()> probe) : probe_(std::move(probe)) {
    source_ = g_timeout_add(
        5,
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
    SetClock(&clock);
    form->SerialBox->SetText(emu.Path());
  }
  void TearDown() override {
    SetClock(nullptr);
    GtkProgram::TearDown();
  }
  void Read() { gtk_menu_item_activate(GTK_MENU_ITEM(W(*form->MenuItem30))); }  // "Leer"

  BrivoxEmulator emu{Behaviour()};
  CountingClock clock;

  static BrivoxBehaviour Behaviour() {
    BrivoxBehaviour b;
    b.AnswerOnRelease = true;
    b.Paced = true;  // 128 bytes at 9600 baud: long enough to be seen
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
  for (int a = 0; a < 128; ++a) {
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
