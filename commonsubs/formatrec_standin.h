// STAND-IN, to be deleted: formatrec and putformatted, until the record layer
// declares them itself. Same names and signatures; built on the compiled
// putrec's pieces. When records.h provides them, delete this file and its
// #include in modelwriter.h; nothing else changes.
#pragma once

#include <cstring>
#include <utility>

#include "records.h"

// Writes the text of one record, line feed included, at out and returns its
// length: exactly the bytes putrec<L>(ch, items...) would write.
template <rec::LayoutText L, class... T>
inline int formatrec(char* out, const T&... items) {
  using C = rec::Compiled<L, T...>;
  rec::Item it[C::nit > 0 ? C::nit : 1];
  rec::Item* p = it;
  (rec::additem(p, items), ...);
  C::fields(out, it, std::make_index_sequence<static_cast<std::size_t>(C::lay.n)>{});
  if constexpr (!C::lay.open) out[C::P.len] = '\n';
  return C::total;
}

// Hands len bytes of whole, already formatted records to an output channel,
// through its buffer, with putrec's pending cut and failures.
inline void putformatted(int ch, const char* text, int len) {
  constexpr int kPiece = 1 << 16;  // well within a channel's buffer
  while (len > 0) {
    const int k = len < kPiece ? len : kPiece;
    char* out = rec::reserve(ch, k);
    std::memcpy(out, text, static_cast<std::size_t>(k));
    rec::commit(ch, k);
    text += k;
    len -= k;
  }
}
