#include "files/TextLines.h"

#include "files/FileIO.h"
#include "toolkit/Exceptions.h"

void TextLines::LoadFromFile(const std::string& fileName) {
  fileName_ = fileName;
  std::string text;
  if (int error = ReadWholeFile(fileName, text))
    throw tk::EFileError("No se puede leer el archivo " + FileErrorText(fileName, error));
  text_ = std::move(text);
  Split();
}

void TextLines::SetText(std::string text) {
  fileName_.clear();
  text_ = std::move(text);
  Split();
}

void TextLines::Split() {
  lines_.clear();
  std::string_view all(text_);
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    char c = all[i];
    if (c != '\n' && c != '\r') continue;
    lines_.push_back(all.substr(start, i - start));
    if (c == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < all.size()) lines_.push_back(all.substr(start));
}

std::string_view TextLines::Line(size_t i) const {
  if (i >= lines_.size())
    throw tk::EFileError("Índice de línea fuera de la lista: línea " + std::to_string(i + 1) + " de " +
                         std::to_string(lines_.size()) + (fileName_.empty() ? "" : " (" + fileName_ + ")"));
  return lines_[i];
}
