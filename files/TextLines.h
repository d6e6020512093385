// A text file read one line at a time. A line ends at LF, at CR, or at CR LF; the line end is not
// part of the line, a line end at the very end of the file adds no empty line, and an empty file
// has no lines. The memory it takes does not grow with the file nor with a line: of a line longer
// than its head and its tail, the characters between them are skipped, and a line is read only
// as far as it is asked for.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "files/FileIO.h"

class TextLines {
 public:
  // Every line keeps its first `headSize` and its last `tailSize` characters.
  TextLines(size_t headSize, size_t tailSize);

  // Opens the file: 0 or an error of InputFile::Open.
  int Open(const std::string& fileName);
  // Moves to the next line and reads its head; false after the last line. Raises tk::EFileError
  // when the file cannot be read.
  bool Next();
  // The line's first characters, at most the head. Raises tk::EFileError (the list's index
  // error) past the last line.
  std::string_view Head() const;
  // The line, with the characters between its head and its tail left out; reads it to its end.
  // Raises tk::EFileError past the last line or when the file cannot be read.
  std::string_view Line();
  // The number of the current line, from 1.
  size_t LineNumber() const { return lineNumber_; }

 private:
  // Reads into the buffer when it is used up; false at the end of the file.
  bool Fill();
  // Takes the characters of the line from the buffer up to its end or the buffer's, into the head
  // while `toHead` and into the tail after it. True once the line end has been taken.
  bool Take(bool toHead);
  void ThrowPastEnd() const;

  const size_t headSize_, tailSize_;
  std::string fileName_;
  InputFile file_;
  char buffer_[16384];
  size_t pos_ = 0, end_ = 0;
  bool atEnd_ = false;
  // A CR ended the last line: an LF right after it belongs to that line end.
  bool afterCr_ = false;
  bool hasLine_ = false;
  bool lineEnded_ = false;
  size_t lineNumber_ = 0;
  std::string head_, tail_, line_;
};
