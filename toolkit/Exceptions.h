// The errors that the component layer raises. Every event dispatch catches them and shows the
// default error dialog with the error's own text, so each text says what failed and where.
#pragma once
#include <stdexcept>
#include <string>

namespace tk {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& text) : std::runtime_error(text), text_(text) {}
  // The whole text: what() ends at a NUL that a text taken from a file may hold.
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// A text that is not a number of the expected form.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A grid cell addressed outside the grid's rows and columns.
class EGridIndexError : public Exception {
 public:
  using Exception::Exception;
};

// A file that cannot be read, created or written, or a line list read past its end.
class EFileError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace tk
