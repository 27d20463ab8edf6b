// A fixed table of values kept by key, for results that the same key always
// gives again. Open addressing on a hash of the key; when half the slots are
// taken the table starts afresh, so keys that keep changing cost time, never
// a wrong value. All zero at start: static storage costs no memory until
// used.
#pragma once

#include <cstdint>

template <class Key, class Value, int Bits>
struct Memo {
  static constexpr unsigned kSlots = 1u << Bits;
  struct Slot {
    std::uint32_t stamp;  // taken in this round when stamp == round + 1
    Key key;
    Value value;
  };
  Slot slots[kSlots];
  std::uint32_t round;
  unsigned taken;

  static unsigned home(std::uint64_t hash) {
    return static_cast<unsigned>((hash * 0x9E3779B97F4A7C15ull) >> (64 - Bits));
  }

  // The value kept for key, or nullptr.
  const Value* find(const Key& key, std::uint64_t hash) const {
    for (unsigned h = home(hash);; h = (h + 1) & (kSlots - 1)) {
      const Slot& s = slots[h];
      if (s.stamp != round + 1) return nullptr;
      if (s.key == key) return &s.value;
    }
  }

  // A slot for a key that find did not find, to be filled by the caller.
  Value& keep(const Key& key, std::uint64_t hash) {
    if (taken == kSlots / 2) {
      if (++round == UINT32_MAX) {  // stamps would come round again: clear them
        for (Slot& s : slots) s.stamp = 0;
        round = 0;
      }
      taken = 0;
    }
    unsigned h = home(hash);
    while (slots[h].stamp == round + 1) h = (h + 1) & (kSlots - 1);
    ++taken;
    slots[h].stamp = round + 1;
    slots[h].key = key;
    return slots[h].value;
  }
};
