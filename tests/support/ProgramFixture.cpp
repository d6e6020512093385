/*
 * Starts and ends the headless program for a test, and converts between a grid of hex cells and
 * bytes.
 */
#include "support/ProgramFixture.h"

#include "app/CellText.h"
#include "toolkit/DisplayText.h"

void ProgramFixture::SetUp() {
  if (startInSetUp) Start(port);
}

void ProgramFixture::TearDown() {
  Stop();
}

void ProgramFixture::Start(PortIO& io) {
  auto ws = std::make_unique<tk::headless::HeadlessWidgetSet>();
  ui = ws.get();
  StartProgram(std::move(ws), io);
  form = Form1;
  started = true;
}

void ProgramFixture::Stop() {
  if (!started) return;
  // Modal calls that found no scripted answer and texts GTK cannot show are checked before the
  // program ends. The message naming the first missing answer is built only when the check fails.
  EXPECT_TRUE(ui->Unanswered.empty()) << "a modal call found no scripted answer: " << ui->Unanswered.front();
  // GTK shows only valid UTF-8, and ends a text at a NUL.
  for (const auto& shown : ui->History)
    EXPECT_TRUE(tk::IsDisplayText(shown.Text))
        << "a text that GTK cannot show: " << ::testing::PrintToString(shown.Text);
  EndProgram();
  started = false;
}

std::vector<uint8_t> ProgramFixture::Bytes(const tk::TStringGrid& grid) {
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(grid.RowCount()) * 16);
  // Column 0 is skipped and bytes come from columns 1 to 16, so byte i sits at row i/16 and column
  // i%16+1, which is where Fill writes it.
  for (int r = 0; r < grid.RowCount(); ++r)
    for (int c = 1; c <= 16; ++c) bytes.push_back(CellToByte(grid.Cell(c, r)));
  return bytes;
}

void ProgramFixture::Fill(tk::TStringGrid& grid, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    char hex[2];
    tk::ByteToHex(bytes[i], hex);
    grid.SetCell(static_cast<int>(i % 16) + 1, static_cast<int>(i / 16), std::string_view(hex, 2));
  }
}
