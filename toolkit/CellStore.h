// The grid's cell texts, packed: a text of up to seven bytes (every text the program writes: two
// hexadecimal digits, an address of four) lives in its own eight-byte slot; a longer one, which
// only a user's typing makes, lives in a side store that its slot points to. A 24x512 buffer thus
// takes 557 KB instead of a string object per cell.
#pragma once
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

class CellStore {
 public:
  size_t Size() const { return slots_.size(); }
  // New cells are empty; the long texts of removed cells are given back.
  void Resize(size_t count);

  // Valid until the cell is written again or the store is resized.
  std::string_view Get(size_t i) const {
    const Slot& s = slots_[i];
    if (s.size != kLong) return {s.text, s.size};
    return long_[s.LongIndex()];
  }

  void Set(size_t i, std::string_view text) {
    Slot& s = slots_[i];
    if (s.size == kLong) return SetOverLong(s, text);
    if (text.size() > kInline) return SetLong(s, text);
    for (size_t k = 0; k < text.size(); ++k) s.text[k] = text[k];
    s.size = static_cast<uint8_t>(text.size());
  }

 private:
  static constexpr size_t kInline = 7;
  static constexpr uint8_t kLong = 0xFF;
  struct Slot {
    char text[kInline] = {};
    uint8_t size = 0;  // 0..7 inline, kLong: text holds the index of a long text
    uint32_t LongIndex() const {
      uint32_t index;
      std::memcpy(&index, text, sizeof index);
      return index;
    }
  };
  void SetLong(Slot& s, std::string_view text);
  // `text` may be a view of the long text it replaces.
  void SetOverLong(Slot& s, std::string_view text);
  void FreeLong(Slot& s);

  std::vector<Slot> slots_;
  std::deque<std::string> long_;  // a deque: its strings never move, so views stay valid
  std::vector<uint32_t> freeLong_;
};

}  // namespace tk
