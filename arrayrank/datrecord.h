// Records of wdna.dat (I8,2F10.4), formed without the general field writers:
// byte for byte what putrec<"I8,2F10.4"> writes, at a fraction of its cost.
// Values the quick forms are not sure of go to formatrec.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "commonsubs.h"  // the record layer, formatrec

inline constexpr int kDatRecord = 29;  // 28 columns and the line feed

namespace dat_detail {

// "00" .. "99": the two digits of each value below 100.
struct Pairs {
  char c[100][2]{};
  constexpr Pairs() {
    for (int i = 0; i < 100; ++i) {
      c[i][0] = static_cast<char>('0' + i / 10);
      c[i][1] = static_cast<char>('0' + i % 10);
    }
  }
};
inline constexpr Pairs kPairs;

inline void putpair(char* out, std::uint32_t v) { std::memcpy(out, kPairs.c[v], 2); }

// Turns the leading zeros of k digits at out into blanks, all but the last
// digit; returns the column of the first digit left.
inline int blanklead(char* out, int k) {
  int i = 0;
  while (i < k - 1 && out[i] == '0') out[i++] = ' ';
  return i;
}

}  // namespace dat_detail

// F10.4 of v in out[0..9] when the quick way is certain of it, else false.
//
// x = v * 10000 is rounded once, so it lies within half a unit in its last
// place of the exact product: within 2^-24 for |x| below 2^30. Unless x lies
// within 1e-6 of halfway between two integers, the exact product rounds to
// the same integer as x does, and that integer's digits are the field's. A
// value near a tie, one too wide for the field (whose text the general writer
// turns into asterisks), and NaN or infinities take the general writer.
inline bool quickf104(char* out, double v) {
  using namespace dat_detail;
  const double x = v * 10000.0;
  if (!(std::fabs(x) < 999'999'999.0)) return false;
  // The integer nearest x: adding and taking away 2^52 + 2^51 rounds away
  // every fraction of an |x| below 2^51, to nearest, ties to even.
  constexpr double kRound = 6755399441055744.0;
  const double r = (x + kRound) - kRound;
  if (std::fabs(x - r) > 0.5 - 1e-6) return false;
  const bool neg = r < 0;
  const auto n = static_cast<std::uint32_t>(neg ? -r : r);
  const std::uint32_t whole = n / 10000, frac = n % 10000;
  // Sign, at most four digits, the point and four decimals fit 10 columns.
  if (neg && whole >= 10000) return false;
  out[0] = static_cast<char>('0' + whole / 10000);
  putpair(out + 1, whole / 100 % 100);
  putpair(out + 3, whole % 100);
  out[5] = '.';
  putpair(out + 6, frac / 100);
  putpair(out + 8, frac % 100);
  const int first = blanklead(out, 5);
  if (neg) out[first - 1] = '-';
  return true;
}

// F10.4 of v in out[0..9], exactly as the record layer writes it.
inline void putf104(char* out, double v) {
  if (!quickf104(out, v)) formatrec<"F10.4,$">(out, v);
}

// The third column of the run whose records are being formed.
struct DatRun {
  std::int32_t s = -1;  // its start, 0 for free base pairs, -1 for none yet
  char text[10];
};

// Forms the wdna.dat records of base pairs first .. first+count-1 at out
// (count * kDatRecord bytes), S[k] being the start of the run that holds base
// pair first+k, or 0 when it is free: the base pair, its ETOT, and ETOT of the
// run's start or 0.0. first+count-1 is at most 99,999,999.
inline void putdatblock(char* out, std::int32_t first, int count, const std::int32_t* S, const double* ETOT,
                        DatRun& run) {
  using namespace dat_detail;
  for (int k = 0; k < count; ++k, out += kDatRecord) {
    if (S[k] != run.s) {
      run.s = S[k];
      putf104(run.text, run.s > 0 ? ETOT[run.s] : 0.0);
    }
    const auto j = static_cast<std::uint32_t>(first + k);
    putpair(out, j / 1000000);
    putpair(out + 2, j / 10000 % 100);
    putpair(out + 4, j / 100 % 100);
    putpair(out + 6, j % 100);
    blanklead(out, 8);
    putf104(out + 8, ETOT[j]);
    std::memcpy(out + 18, run.text, 10);
    out[28] = '\n';
  }
}
