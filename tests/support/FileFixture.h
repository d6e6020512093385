// The program started headless with a temporary folder for the files that a test writes and
// reads, and small helpers for their bytes.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/ProgramFixture.h"

class FileFixture : public ProgramFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A path in the temporary folder.
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
  static void WriteText(const std::string& path, const std::string& text);
  static std::vector<uint8_t> ReadBytes(const std::string& path);
  static std::string ReadText(const std::string& path);
  // The names in a folder, sorted, hidden ones included.
  static std::vector<std::string> Entries(const std::filesystem::path& folder);
  // n bytes that differ from their neighbours and from "FF" in most places.
  static std::vector<uint8_t> Pattern(size_t n, unsigned seed = 1);
  // An Intel HEX record line with its checksum, without the line end.
  static std::string Record(int type, uint16_t address, const std::vector<uint8_t>& data);
  // The current buffer's bytes.
  std::vector<uint8_t> Buffer() const { return Bytes(*form->CurrentGrid()); }
  // The recent-file items, newest first.
  std::vector<std::string> Recent() const;
  std::string PanelName() const { return form->StatusBar1->PanelText(2); }
  // Runs the action and tells how many bytes the process read meanwhile (of any file), so that a
  // test can tell an action that reads a whole file from one that stops at once. An action that
  // blocks ends the test program after a minute rather than hang it.
  static uint64_t BytesReadBy(const std::function<void()>& action);
  // Makes a FIFO, a link to /dev/zero and a listening socket of these names in the folder.
  void MakeFifo(const std::string& name) const;
  void MakeLinkToDevZero(const std::string& name) const;
  void MakeSocket(const std::string& name);

  std::filesystem::path dir;
  std::vector<int> sockets;
};
