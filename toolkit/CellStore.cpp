/*
 * Handles texts longer than seven bytes: each goes into long_, and its index is written into the
 * slot's own bytes; a freed entry is emptied and its index is reused by the next long text.
 */
#include "toolkit/CellStore.h"

namespace tk {

void CellStore::Resize(size_t count) {
  for (size_t i = count; i < slots_.size(); ++i)
    if (slots_[i].size == kLong) FreeLong(slots_[i]);
  slots_.resize(count);
}

void CellStore::SetLong(Slot& s, std::string_view text) {
  uint32_t index;
  if (!freeLong_.empty()) {
    index = freeLong_.back();
    freeLong_.pop_back();
    long_[index].assign(text);
  } else {
    index = static_cast<uint32_t>(long_.size());
    long_.emplace_back(text);
  }
  // The slot's text bytes now hold the index, and kLong marks that they do.
  std::memcpy(s.text, &index, sizeof index);
  s.size = kLong;
}

void CellStore::SetOverLong(Slot& s, std::string_view text) {
  if (text.size() > kInline) {
    long_[s.LongIndex()].assign(text.data(), text.size());
    return;
  }
  // The text may be a view of the long string that FreeLong empties, so it is copied out first.
  char copy[kInline];
  std::memcpy(copy, text.data(), text.size());
  FreeLong(s);
  std::memcpy(s.text, copy, text.size());
  s.size = static_cast<uint8_t>(text.size());
}

void CellStore::FreeLong(Slot& s) {
  const uint32_t index = s.LongIndex();
  long_[index].clear();
  long_[index].shrink_to_fit();
  freeLong_.push_back(index);
  s.size = 0;
}

}  // namespace tk
