// The current buffer as a raw binary file: byte k of the file is the buffer byte at address k.
#include <vector>

#include "app/Unit1.h"
#include "files/FileIO.h"

namespace {
// The largest buffer; a binary file holds the whole of it.
constexpr size_t kMaxBuffer = 65536;
}  // namespace

int32_t TForm1::LoadBinFile(const std::string& FileName) {
  // One byte more than the buffer holds tells a file that does not fit, the largest buffer's too.
  // The file is read and closed before the buffer is touched.
  std::vector<uint8_t> bytes;
  if (int error = ReadFileStart(FileName, static_cast<size_t>(BufferSize) + 1, bytes)) {
    FileReadError = error;
    return kFileReadFailed;
  }
  int32_t result = 0;
  size_t n = bytes.size();
  if (n > static_cast<size_t>(BufferSize)) {
    result = -3;
    n = static_cast<size_t>(BufferSize);
  }
  MenuItemNewClick(this);
  for (size_t i = 0; i < n; ++i) Ins_DataExecute(this, bytes[i]);
  return result;
}

bool TForm1::SaveBinFile(const std::string& FileName) {
  // Every cell is read before the file is created, so a bad cell leaves an existing file as it was.
  std::vector<uint8_t> bytes(kMaxBuffer);
  size_t count = 0;
  Ini_PositionExecute(this);
  do {
    Read_DataExecute(this, bytes[count]);
    ++count;
  } while (count < kMaxBuffer && !GridEnd);
  if (int error = WriteWholeFile(FileName, bytes.data(), count)) {
    tk::Application->MessageBox("Error en archivo: " + FileErrorText(FileName, error));
    return false;
  }
  return true;
}
