// Numbers to and from fixed columns, in caller's buffers: one writer and one
// reader per field kind. Both forms of a record call these, the compiled form
// with constant widths, so the fast paths are inline. No channel and no I/O.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "float128.h"
#include "records_layout.h"

namespace rec {

// ----- writers: each writes exactly w characters at out -----

// "0000" .. "9999" as the bytes of 32-bit words (the first digit in the
// lowest byte), for writing four digits at a time.
struct DigitQuads {
  std::uint32_t q[10000]{};
  constexpr DigitQuads() {
    for (std::uint32_t i = 0; i < 10000; ++i)
      q[i] = (i / 1000 + '0') | (i / 100 % 10 + '0') << 8 | (i / 10 % 10 + '0') << 16 | (i % 10 + '0') << 24;
  }
};
inline constexpr DigitQuads kDigitQuads;

using u128 = unsigned __int128;
static_assert(std::endian::native == std::endian::little);  // byte i of a word is its column i

// The eight digits of v < 10^8, leading zeros included, as the bytes of a
// word (the first digit in the lowest byte).
[[gnu::always_inline]] inline std::uint64_t digits8(std::uint32_t v) {
  return kDigitQuads.q[v / 10000] | std::uint64_t{kDigitQuads.q[v % 10000]} << 32;
}

// Leading zeros of a block of eight digits (at most 7: the last digit is
// always shown), from the lowest byte that is no '0'.
[[gnu::always_inline]] inline int leadzeros8(std::uint64_t block) {
  return std::countr_zero((block ^ 0x3030303030303030ull) | std::uint64_t{1} << 56) >> 3;
}

inline constexpr std::uint64_t kBlanks8 = 0x2020202020202020ull;

// The low `bytes` bytes of a word set (bytes 0 to 7), the rest clear.
[[gnu::always_inline]] inline std::uint64_t lowbytes(int bytes) { return (std::uint64_t{1} << (8 * bytes)) - 1; }

// Blanks in the low `bytes` bytes of a word (bytes 0 to 7).
[[gnu::always_inline]] inline std::uint64_t blanklow(std::uint64_t word, int bytes) {
  const std::uint64_t lead = lowbytes(bytes);
  return (word & ~lead) | (kBlanks8 & lead);
}

// Writes the digits of n ending just before p, at least `least` of them
// (leading zeros); returns where they begin. Up to 7 characters before them
// become blanks (the first block of eight is written whole).
[[gnu::always_inline]] inline char* digitsbefore(char* p, std::uint64_t n, int least) {
  char* const end = p;
  while (n >= 100000000) {
    const std::uint64_t q = n / 100000000;
    p -= 8;
    const std::uint64_t block = digits8(static_cast<std::uint32_t>(n - q * 100000000));
    std::memcpy(p, &block, 8);
    n = q;
  }
  const std::uint64_t top = digits8(static_cast<std::uint32_t>(n));
  const int zeros = leadzeros8(top);
  const std::uint64_t block = blanklow(top, zeros);
  std::memcpy(p - 8, &block, 8);
  p -= 8 - zeros;
  while (end - p < least) *--p = '0';
  return p;
}

// Room for the widest numeric field, and for the text of any 64-bit value
// with what digitsbefore writes before it.
inline constexpr int kFieldBuf = kMaxNumericWidth + 32;

// Copies the text [p, end) right-aligned into w columns of out; asterisks
// when it is longer. end is the end of a buffer of kFieldBuf characters whose
// last w before end are blanks where p does not reach.
[[gnu::always_inline]] inline void putright(char* out, int w, const char* p, const char* end) {
  if (end - p > w) {
    std::memset(out, '*', static_cast<std::size_t>(w));
    return;
  }
  std::memcpy(out, end - w, static_cast<std::size_t>(w));
}

// Fields of up to 16 columns whose digits fit one block of eight are built in
// registers, as the words lo and hi of a 16-column text whose byte i is
// column i (lo columns 0 to 7, hi 8 to 15) and whose last column ends the
// field, and stored at once: nothing is read back from memory just after
// being written in pieces, which would stall the processor.

// The last w columns (w <= 16) of lo and hi at out.
[[gnu::always_inline]] inline void puttail(char* out, int w, std::uint64_t lo, std::uint64_t hi) {
  if (w > 8) {
    lo >>= 8 * (16 - w);
    std::memcpy(out, &lo, static_cast<std::size_t>(w - 8));
    std::memcpy(out + w - 8, &hi, 8);
  } else {
    hi >>= 8 * (8 - w);
    std::memcpy(out, &hi, static_cast<std::size_t>(w));
  }
}

// A minus sign in column c (6 to 15) of lo and hi, where a blank was.
[[gnu::always_inline]] inline void putminus(int c, std::uint64_t& lo, std::uint64_t& hi) {
  constexpr std::uint64_t kFlip = ' ' ^ '-';
  if (c >= 8) hi ^= kFlip << (8 * (c - 8));
  else lo ^= kFlip << (8 * c);
}

// Iw: right-aligned, minus sign for negatives, w asterisks when too wide.
[[gnu::always_inline]] inline void putint(char* out, int w, std::int64_t v) {
  const std::uint64_t u = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  if (w <= 16 && u < 100000000) {
    // The digits in columns 8 to 15, their leading zeros blank.
    const std::uint64_t block = digits8(static_cast<std::uint32_t>(u));
    const int zeros = leadzeros8(block);
    if (8 - zeros + (v < 0) > w) {
      std::memset(out, '*', static_cast<std::size_t>(w));
      return;
    }
    std::uint64_t lo = kBlanks8, hi = blanklow(block, zeros);
    if (v < 0) putminus(7 + zeros, lo, hi);
    puttail(out, w, lo, hi);
    return;
  }
  char buf[kFieldBuf];
  char* const end = buf + sizeof buf;
  std::memset(end - w, ' ', static_cast<std::size_t>(w));
  char* p = digitsbefore(end, u, 1);
  if (v < 0) *--p = '-';
  putright(out, w, p, end);
}

// 5^0 .. 5^16.
inline constexpr std::uint64_t kPow5[17] = {
    1,          5,          25,          125,         625,          3125,
    15625,      78125,      390625,      1953125,     9765625,      48828125,
    244140625,  1220703125, 6103515625,  30517578125, 152587890625};

// The value m 2^e rounded to d decimals, as the integer n = round(m 5^d
// 2^(e+d)), ties to even, computed exactly. Needs m 5^d < 2^128 (a double with
// d <= 16, a binary128 value with d <= 6). False when n needs more than 128
// bits.
[[gnu::always_inline]] inline bool roundexact(u128 m, int e, int d, u128& n) {
  const u128 p = m * kPow5[d];
  const int s = e + d;
  if (s >= 0) {
    if (s >= 128 || (s > 0 && (p >> (128 - s)) != 0)) return false;
    n = p << s;
    return true;
  }
  const int r = -s;
  if (r >= 128) {
    n = 0;  // p / 2^r < 1/2
    return true;
  }
  if (p >> 64 == 0 && r < 64) {
    // The common case of a modest value, in 64-bit arithmetic.
    const std::uint64_t p64 = static_cast<std::uint64_t>(p);
    const std::uint64_t q = p64 >> r;
    const std::uint64_t rem = p64 & ((std::uint64_t{1} << r) - 1);
    const std::uint64_t half = std::uint64_t{1} << (r - 1);
    n = q + (rem + (q & 1) > half);  // up above the half, and at it when q is odd
    return true;
  }
  n = p >> r;
  const u128 rem = p & ((static_cast<u128>(1) << r) - 1);
  const u128 half = static_cast<u128>(1) << (r - 1);
  if (rem > half || (rem == half && (n & 1) != 0)) ++n;
  return true;
}

// A finite double as m 2^e with its sign.
[[gnu::always_inline]] inline void splitdouble(double v, std::uint64_t& m, int& e, bool& neg) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  const int bexp = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t frac = bits & ((std::uint64_t{1} << 52) - 1);
  m = bexp == 0 ? frac : frac | (std::uint64_t{1} << 52);
  e = (bexp == 0 ? 1 : bexp) - 1023 - 52;
  neg = (bits >> 63) != 0;
}

// n = |v| rounded to d decimals, times 10^d, ties to even, and neg = the sign
// of v, when v is finite, d <= 16 and n fits 64 bits; otherwise false.
[[gnu::always_inline]] inline bool roundfixed(double v, int d, std::uint64_t& n, bool& neg) {
  if (d < 0 || d > 16 || (std::bit_cast<std::uint64_t>(v) >> 52 & 0x7ff) == 0x7ff) return false;
  std::uint64_t m;
  int e;
  splitdouble(v, m, e, neg);
  const int r = -(e + d);
  if (kPow5[d] < 2048 && r > 0 && r < 64) {
    // m 5^d < 2^64 (d <= 4): 64-bit arithmetic.
    const std::uint64_t p = m * kPow5[d];
    const std::uint64_t q = p >> r;
    const std::uint64_t rem = p & ((std::uint64_t{1} << r) - 1);
    const std::uint64_t half = std::uint64_t{1} << (r - 1);
    n = q + (rem + (q & 1) > half);  // up above the half, and at it when q is odd
    return true;
  }
  u128 x;
  if (!roundexact(m, e, d, x) || x >> 64 != 0) return false;
  n = static_cast<std::uint64_t>(x);
  return true;
}

// The text of n / 10^d with exactly d decimals (at least one digit before the
// point), a minus sign when minus, right-aligned in w columns, asterisks when
// too wide.
[[gnu::always_inline]] inline void putfixeddigits(char* out, int w, int d, std::uint64_t n, bool minus) {
  if (w <= 16 && d <= 7 && n < 100000000) {
    // Digit i of the block to column i + 7 before the point (d + 1 of them
    // at least), i + 8 after it; the point in column 15 - d.
    const std::uint64_t block = digits8(static_cast<std::uint32_t>(n));
    const int zeros = leadzeros8(block) < 7 - d ? leadzeros8(block) : 7 - d;
    if (9 - zeros + minus > w) {
      std::memset(out, '*', static_cast<std::size_t>(w));
      return;
    }
    const std::uint64_t whole = ~std::uint64_t{0} >> (8 * d);  // columns before the point
    std::uint64_t hi = (block & whole) >> 8 | (block & ~whole) | std::uint64_t{'.'} << (8 * (7 - d));
    std::uint64_t lo = kBlanks8;
    if (zeros == 0) lo = (lo & lowbytes(7)) | block << 56;  // its first digit in column 7
    else hi = blanklow(hi, zeros - 1);
    if (minus) putminus(6 + zeros, lo, hi);
    puttail(out, w, lo, hi);
    return;
  }
  char buf[kFieldBuf];
  char* const end = buf + sizeof buf;
  std::memset(end - w, ' ', static_cast<std::size_t>(w));
  // All digits one column short of the end, then the last d moved right to
  // make room for the point.
  char* p = digitsbefore(end - 1, n, d + 1);
  std::memmove(end - d, end - 1 - d, static_cast<std::size_t>(d));
  end[-1 - d] = '.';
  if (minus) *--p = '-';
  putright(out, w, p, end);
}

// Fw.d of a value that the 64-bit path does not take: not finite, d > 16, or
// too many digits (records_fields.cpp).
void putfixedwide(char* out, int w, int d, double v);

// Fw.d: the exact binary value rounded to d decimals, ties to even; no minus
// sign when every written digit is zero; w asterisks when too wide; infinity
// and NaN as the longest of "Infinity", "Inf", "NaN" (with a minus sign) that
// fits.
[[gnu::always_inline]] inline void putfixed(char* out, int w, int d, double v) {
  std::uint64_t n;
  bool neg;
  if (roundfixed(v, d, n, neg)) putfixeddigits(out, w, d, n, neg && n != 0);
  else putfixedwide(out, w, d, v);
}
void putfixed(char* out, int w, int d, float128 v);

// ----- readers of a field's w columns -----

// Why a numeric input field does not convert.
enum class ScanError {
  none,
  bad_char,      // a character that has no place in the number
  no_digits,     // a point or exponent without any digit of the number
  bad_exponent,  // exponent letter without digits
  overflow,      // magnitude beyond the target type
};

// Iw: blanks ignored; empty or a sign only is 0; an optional sign and digits,
// within the item's range. On failure v is unchanged.
ScanError getintfield(std::string_view cols, std::int32_t& v);
ScanError getintfield(std::string_view cols, std::int64_t& v);

// Fw.d and Dw.d: blanks ignored, empty is 0, a point overrides d, without a
// point the last d digits are decimals, E or D exponents (either case).
// Correctly rounded to the target type; binary128 never passes through double.
// On failure v is unchanged.
ScanError getrealfield(std::string_view cols, int d, double& v);
ScanError getrealfield(std::string_view cols, int d, float128& v);

}  // namespace rec
