// The current buffer as an Intel HEX file: the reader and the writer.
#include <cerrno>

#include "app/Unit1.h"
#include "files/FileIO.h"
#include "files/HexRecord.h"
#include "files/TextLines.h"
#include "toolkit/Exceptions.h"

int32_t TForm1::LoadHexFile(const std::string& FileName) {
  // A line is read only as far as its fields lie, whatever its length.
  TextLines lines(hex::kFixedPlaces, hex::kChecksumDigits);
  const int error = lines.Open(FileName);
  // A FIFO or a device may wait for ever or never end, and a folder cannot be read as a file: each
  // is refused before the buffer is touched, so that the buffer keeps its contents.
  if (error == kNotRegularFile || error == EISDIR) {
    FileReadError = error;
    return kFileReadFailed;
  }
  MenuItemNewClick(this);
  if (error != 0) throw tk::EFileError("No se puede leer el archivo " + FileErrorText(FileName, error));
  uint8_t data[hex::kMaxData];
  // The extended segment and linear address records set the base of the data records after them.
  int64_t base = 0;
  int32_t r = 0;
  // The first line is asked for before the end of the file is tested.
  lines.Next();
  do {
    int32_t address = 0, type = 0;
    // A line that does not begin with ":" gives -1 whatever follows it, so the rest is not read.
    const std::string_view head = lines.Head();
    try {
      r = head.empty() || head[0] != ':' ? -1 : ParseHexLine(lines.Line(), address, type, data);
    } catch (const tk::EConvertError& e) {
      throw tk::EConvertError(e.Text() + " (línea " + std::to_string(lines.LineNumber()) + " de " + FileName + ")");
    }
    if (r > 0) {
      if (type == hex::kData) {
        if (base + address + r > BufferSize)
          r = -3;
        else
          StoreHexRecord(r, static_cast<int32_t>(base + address), data);
      } else if (type == hex::kExtendedSegmentAddress) {
        base = static_cast<int64_t>((data[0] << 8) | data[1]) * 16;
      } else if (type == hex::kExtendedLinearAddress) {
        base = static_cast<int64_t>((data[0] << 8) | data[1]) << 16;
      }
    }
  } while (r >= 0 && lines.Next());
  return r;
}

void TForm1::StoreHexRecord(int32_t Count, int32_t Address, const uint8_t* Data) {
  GridRow = Address / 16;
  GridCol = Address % 16;
  for (int32_t j = 0; j < Count; ++j) Ins_DataExecute(this, Data[j]);
}

void TForm1::SaveHexFile(const std::string& FileName) {
  // Every cell is read before the file is touched, so a bad cell leaves an existing file as it was.
  std::string text;
  text.reserve(static_cast<size_t>(CurrentGrid()->RowCount()) * 44 + 12);
  Ini_PositionExecute(this);
  while (!GridEnd) {
    const auto address = static_cast<uint16_t>(GridRow * 16);
    uint8_t row[16];
    for (uint8_t& b : row) Read_DataExecute(this, b);
    AppendHexDataRecord(text, address, row);
    text += '\n';
  }
  text += hex::kEndRecord;
  text += '\n';
  if (int error = WriteWholeFile(FileName, text.data(), text.size()))
    throw tk::EFileError("No se puede escribir el archivo " + FileErrorText(FileName, error));
}
