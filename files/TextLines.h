// A text file read as a list of lines. A line ends at LF, at CR, or at CR LF; the line end is not
// part of the line, a line end at the very end of the file adds no empty line, and an empty file
// has no lines.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TextLines {
 public:
  // Reads the file; raises tk::EFileError when it cannot be read (missing, a directory, no
  // permission, a read error).
  void LoadFromFile(const std::string& fileName);
  // Takes the text itself, as LoadFromFile takes a file's contents.
  void SetText(std::string text);

  size_t Count() const { return lines_.size(); }
  // Line i; raises tk::EFileError (the list's index error) past the last line.
  std::string_view Line(size_t i) const;

 private:
  void Split();

  std::string fileName_;
  std::string text_;
  std::vector<std::string_view> lines_;
};
