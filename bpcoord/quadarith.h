// Binary128 addition, subtraction and multiplication in inline integer code:
// the same bits as GCC's operators (IEEE 754, rounded to nearest, ties to
// even), several times faster than the library calls behind them.
//
// Normal operands with a normal result take the integer path; a zero
// operand is answered at once; everything else (subnormals, infinities,
// NaNs, a result that overflows or falls below the normal range) goes to the
// native operator, so every result is the operator's own.
#pragma once

#include <cstdint>
#include <cstring>

namespace quad {

using u128 = unsigned __int128;
using u64 = std::uint64_t;

inline constexpr u128 kSign = static_cast<u128>(1) << 127;
inline constexpr u128 kHidden = static_cast<u128>(1) << 112;
inline constexpr u128 kFrac = kHidden - 1;
inline constexpr int kBias = 16383;

inline u128 bitsof(__float128 x) {
  u128 b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
inline __float128 frombits(u128 b) {
  __float128 x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}
inline int expof(u128 b) { return static_cast<int>(b >> 112) & 0x7fff; }
// Biased exponent 1 .. 0x7ffe: a normal number.
inline bool normal(int e) { return static_cast<unsigned>(e - 1) < 0x7ffeu; }
inline bool iszero(u128 b) { return (b << 1) == 0; }

inline int clz128(u128 x) {
  const u64 hi = static_cast<u64>(x >> 64);
  return hi ? __builtin_clzll(hi) : 64 + __builtin_clzll(static_cast<u64>(x));
}

[[gnu::noinline]] inline __float128 nativemul(__float128 x, __float128 y) { return x * y; }
[[gnu::noinline]] inline __float128 nativeadd(__float128 x, __float128 y) { return x + y; }

inline __float128 mul(__float128 x, __float128 y) {
  const u128 a = bitsof(x), b = bitsof(y);
  const int ea = expof(a), eb = expof(b);
  const u128 sign = (a ^ b) & kSign;
  if (!normal(ea) || !normal(eb)) {
    // A zero times a finite number is a zero of the product's sign.
    if ((iszero(a) && eb != 0x7fff) || (iszero(b) && ea != 0x7fff)) return frombits(sign);
    return nativemul(x, y);
  }
  const u128 ma = (a & kFrac) | kHidden, mb = (b & kFrac) | kHidden;
  const u64 a1 = static_cast<u64>(ma >> 64), a0 = static_cast<u64>(ma);
  const u64 b1 = static_cast<u64>(mb >> 64), b0 = static_cast<u64>(mb);
  // The exact product P = hi 2^128 + lo, 2^224 <= P < 2^226.
  const u128 ll = static_cast<u128>(a0) * b0;
  const u128 mid = static_cast<u128>(a1) * b0 + static_cast<u128>(a0) * b1;  // < 2^114
  const u128 lo = ll + (mid << 64);
  const u128 hi = static_cast<u128>(a1) * b1 + (mid >> 64) + (lo < ll ? 1 : 0);
  // Keep 113 bits: shift by 112, or 113 when P >= 2^225.
  const int top = static_cast<int>(hi >> 97);
  const int s = 112 + top;
  u128 q = (hi << (128 - s)) | (lo >> s);
  const u128 rem = lo & ((static_cast<u128>(1) << s) - 1);
  const u128 half = static_cast<u128>(1) << (s - 1);
  int e = ea + eb - kBias + top;
  if (rem > half || (rem == half && (q & 1) != 0)) {
    ++q;
    if (q >> 113) {
      q >>= 1;
      ++e;
    }
  }
  if (!normal(e)) return nativemul(x, y);
  return frombits(sign | (static_cast<u128>(e) << 112) | (q & kFrac));
}

inline __float128 add(__float128 x, __float128 y) {
  u128 a = bitsof(x), b = bitsof(y);
  const int ex = expof(a), ey = expof(b);
  if (!normal(ex) || !normal(ey)) {
    if (iszero(a)) {
      if (iszero(b)) return frombits(a & b);  // -0 only for -0 + -0
      if (normal(ey)) return y;
    } else if (iszero(b) && normal(ex)) {
      return x;
    }
    return nativeadd(x, y);
  }
  // |a| >= |b| from here on.
  if ((a & ~kSign) < (b & ~kSign)) {
    const u128 t = a;
    a = b;
    b = t;
  }
  const int ea = expof(a), eb = expof(b);
  // Three bits below the last place: guard, round and sticky.
  u128 A = ((a & kFrac) | kHidden) << 3;
  u128 B = ((b & kFrac) | kHidden) << 3;
  const int d = ea - eb;
  if (d >= 116) {
    B = 1;
  } else if (d > 0) {
    const u128 lost = B & ((static_cast<u128>(1) << d) - 1);
    B = (B >> d) | (lost != 0 ? 1 : 0);
  }
  int e = ea;
  u128 S;
  if (((a ^ b) & kSign) == 0) {
    S = A + B;
    if (S >> 116) {
      S = (S >> 1) | (S & 1);
      ++e;
    }
  } else {
    S = A - B;
    if (S == 0) return frombits(0);  // exact cancellation: +0
    const int p = 127 - clz128(S);   // leading bit, at most 115
    if (p < 115) {
      S <<= 115 - p;
      e -= 115 - p;
    }
  }
  const unsigned low = static_cast<unsigned>(S) & 7;
  S >>= 3;
  if (low > 4 || (low == 4 && (S & 1) != 0)) {
    ++S;
    if (S >> 113) {
      S >>= 1;
      ++e;
    }
  }
  if (!normal(e)) return nativeadd(x, y);
  return frombits((a & kSign) | (static_cast<u128>(e) << 112) | (S & kFrac));
}

[[gnu::noinline]] inline __float128 nativesub(__float128 x, __float128 y) { return x - y; }

// x + (-y), except that a NaN y keeps its sign, as the operator keeps it.
inline __float128 sub(__float128 x, __float128 y) {
  const u128 b = bitsof(y);
  if (expof(b) == 0x7fff) return nativesub(x, y);
  return add(x, frombits(b ^ kSign));
}

// A binary128 value whose +, - and * take the paths above: formulas written
// once serve both the native operators and these.
struct Fast {
  __float128 v;
  Fast() = default;
  constexpr Fast(__float128 x) : v(x) {}
  friend Fast operator+(Fast x, Fast y) { return add(x.v, y.v); }
  friend Fast operator-(Fast x, Fast y) { return sub(x.v, y.v); }
  friend Fast operator*(Fast x, Fast y) { return mul(x.v, y.v); }
  friend Fast operator-(Fast x) { return frombits(bitsof(x.v) ^ kSign); }
};

}  // namespace quad
