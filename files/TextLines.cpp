/*
 * Reads the file through a fixed buffer. Fill refills the buffer once it is used up. Take moves
 * the characters before a line end, or before the buffer's end, into head_ or tail_. Next skips
 * the rest of the current line, drops the LF of a CR LF, and reads the next line's head; Line
 * reads the rest. Open must come before Next, and Head and Line are valid only while Next's last
 * result was true.
 */
#include "files/TextLines.h"

#include <algorithm>
#include <cerrno>

#include "toolkit/Exceptions.h"

TextLines::TextLines(size_t headSize, size_t tailSize) : headSize_(headSize), tailSize_(tailSize) {
  head_.reserve(headSize);
  // Appending a short run to a full tail holds fewer than twice its size before the trim.
  tail_.reserve(2 * tailSize);
  line_.reserve(headSize + tailSize);
}

int TextLines::Open(const std::string& fileName) {
  fileName_ = fileName;
  pos_ = end_ = 0;
  atEnd_ = afterCr_ = hasLine_ = lineEnded_ = false;
  lineNumber_ = 0;
  return file_.Open(fileName);
}

bool TextLines::Fill() {
  if (pos_ < end_) return true;
  if (atEnd_) return false;
  const ssize_t n = file_.Read(buffer_, sizeof buffer_);
  if (n < 0) throw tk::EFileError("No se puede leer el archivo " + FileErrorText(fileName_, errno));
  pos_ = 0;
  end_ = static_cast<size_t>(n);
  atEnd_ = n == 0;
  return !atEnd_;
}

bool TextLines::Take(bool toHead) {
  const char* begin = buffer_ + pos_;
  const char* limit = buffer_ + end_;
  // In head mode, no more is taken than the head still has room for.
  if (toHead) limit = std::min(limit, begin + (headSize_ - head_.size()));
  const char* stop = std::find_if(begin, limit, [](char c) { return c == '\n' || c == '\r'; });
  const std::string_view taken(begin, static_cast<size_t>(stop - begin));
  if (toHead) {
    head_.append(taken);
  } else if (taken.size() >= tailSize_) {
    // A run at least as long as the tail replaces it with the run's last characters.
    tail_.assign(taken.substr(taken.size() - tailSize_));
  } else {
    tail_.append(taken);
    if (tail_.size() > tailSize_) tail_.erase(0, tail_.size() - tailSize_);
  }
  pos_ += taken.size();
  // False when the run stopped at the buffer's end or the head's limit; otherwise the line end is
  // consumed.
  if (pos_ == end_ || (buffer_[pos_] != '\n' && buffer_[pos_] != '\r')) return false;
  afterCr_ = buffer_[pos_] == '\r';
  ++pos_;
  return true;
}

bool TextLines::Next() {
  // What is left of the current line is skipped.
  while (hasLine_ && !lineEnded_) lineEnded_ = !Fill() || Take(false);
  if (afterCr_) {
    // The LF after a CR may lie in the next read, so Fill is called first.
    if (Fill() && buffer_[pos_] == '\n') ++pos_;
    afterCr_ = false;
  }
  head_.clear();
  tail_.clear();
  lineEnded_ = false;
  // At the end of the file there is no line, so a final line end adds no empty line.
  hasLine_ = Fill();
  if (!hasLine_) return false;
  ++lineNumber_;
  while (head_.size() < headSize_ && !lineEnded_) lineEnded_ = !Fill() || Take(true);
  return true;
}

std::string_view TextLines::Head() const {
  if (!hasLine_) ThrowPastEnd();
  return head_;
}

std::string_view TextLines::Line() {
  if (!hasLine_) ThrowPastEnd();
  while (!lineEnded_) lineEnded_ = !Fill() || Take(head_.size() < headSize_);
  line_.assign(head_).append(tail_);
  return line_;
}

void TextLines::ThrowPastEnd() const {
  throw tk::EFileError("Índice de línea fuera de la lista: línea " + std::to_string(lineNumber_ + 1) + " de " +
                       std::to_string(lineNumber_) + (fileName_.empty() ? "" : " (" + fileName_ + ")"));
}
