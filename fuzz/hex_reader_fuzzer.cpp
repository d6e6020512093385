// libFuzzer target for the Intel HEX reader: each input is loaded as a file into a 2048-byte
// buffer of the headless program. The reader may end with a result code or with a conversion or
// file error; anything else (a write outside the grid, a sanitizer report, a cell that is not two
// upper-case digits, a buffer of the wrong size) is a fault.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/Program.h"
#include "app/Unit1.h"
#include "support/RecordingPortIO.h"
#include "toolkit/Exceptions.h"
#include "toolkit/headless/HeadlessWidgetSet.h"

namespace {

RecordingPortIO port;
int inputFd = -1;
std::string inputName;

bool IsByteText(std::string_view s) {
  auto digit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  return s.size() == 2 && digit(s[0]) && digit(s[1]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartProgram(std::make_unique<tk::headless::HeadlessWidgetSet>(), port);
  Form1->ComboBox1->UserSelect(10);  // 24x16
  // The input reaches the reader as a file without touching the disk.
  inputFd = memfd_create("hex-input", 0);
  if (inputFd < 0) std::abort();
  inputName = "/proc/self/fd/" + std::to_string(inputFd);
  std::atexit([] { EndProgram(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (ftruncate(inputFd, 0) != 0 || pwrite(inputFd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  int32_t r = 0;
  try {
    r = Form1->LoadHexFile(inputName);
  } catch (const tk::EConvertError&) {
    r = 0;
  } catch (const tk::EFileError&) {
    r = 0;  // the list's index error for an empty file
  }
  if (r < -3) std::abort();
  const tk::TStringGrid& grid = *Form1->StringGrid1;
  if (grid.RowCount() != BufferSize / 16) std::abort();
  for (int row = 0; row < grid.RowCount(); ++row)
    for (int col = 1; col <= 16; ++col)
      if (!IsByteText(grid.Cell(col, row))) std::abort();
  return 0;
}
