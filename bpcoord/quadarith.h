// Binary128 addition, subtraction and multiplication in inline integer code:
// the same bits as GCC's operators (IEEE 754, rounded to nearest, ties to
// even), several times faster than the library calls behind them; and the
// square root, correctly rounded as glibc's, ten times faster.
//
// Normal operands with a normal result take the integer path; a zero
// operand is answered at once; everything else (subnormals, infinities,
// NaNs, a result that overflows or falls below the normal range) goes to the
// native operator, so every result is the operator's own.
#pragma once

#include <cstdint>
#include <cstring>

#include "float128.h"  // sqrt

namespace quad {

using u128 = unsigned __int128;
using u64 = std::uint64_t;

inline constexpr u128 kSign = static_cast<u128>(1) << 127;
inline constexpr u128 kHidden = static_cast<u128>(1) << 112;
inline constexpr u128 kFrac = kHidden - 1;
inline constexpr int kBias = 16383;

inline u128 bitsof(float128 x) {
  u128 b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
inline float128 frombits(u128 b) {
  float128 x;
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

// The operators themselves, for what the integer paths leave to them.
[[gnu::noinline]] inline u128 nativemul(u128 a, u128 b) { return bitsof(frombits(a) * frombits(b)); }
[[gnu::noinline]] inline u128 nativeadd(u128 a, u128 b) { return bitsof(frombits(a) + frombits(b)); }
[[gnu::noinline]] inline u128 nativesub(u128 a, u128 b) { return bitsof(frombits(a) - frombits(b)); }

// The operations on the bits of the values: a chain of them never moves its
// values between integer and floating-point registers. The normal path has
// no branch that depends on the digits, only selections, since rounding and
// ordering go either way at random.
[[gnu::always_inline]] inline u128 mulbits(u128 a, u128 b) {
  const int ea = expof(a), eb = expof(b);
  const u128 sign = (a ^ b) & kSign;
  if (!normal(ea) || !normal(eb)) {
    // A zero times a finite number is a zero of the product's sign.
    if ((iszero(a) && eb != 0x7fff) || (iszero(b) && ea != 0x7fff)) return sign;
    return nativemul(a, b);
  }
  const u128 ma = (a & kFrac) | kHidden, mb = (b & kFrac) | kHidden;
  const u64 a1 = static_cast<u64>(ma >> 64), a0 = static_cast<u64>(ma);
  const u64 b1 = static_cast<u64>(mb >> 64), b0 = static_cast<u64>(mb);
  // The exact product P = hi 2^128 + lo, 2^224 <= P < 2^226.
  const u128 ll = static_cast<u128>(a0) * b0;
  const u128 mid = static_cast<u128>(a1) * b0 + static_cast<u128>(a0) * b1;  // < 2^114
  u128 lo = ll + (mid << 64);
  u128 hi = static_cast<u128>(a1) * b1 + (mid >> 64) + (lo < ll ? 1 : 0);
  // P moved up one bit when below 2^225: its leading bit at 225, the 113
  // bits kept above bit 113 of lo.
  const int top = static_cast<int>(hi >> 97);
  const int up1 = 1 - top;
  hi = (hi << up1) | ((lo >> 127) & static_cast<u128>(up1));
  lo <<= up1;
  u128 q = (hi << 15) | (lo >> 113);
  const u64 guard = static_cast<u64>(lo >> 112) & 1;
  const u64 sticky = (lo & ((static_cast<u128>(1) << 112) - 1)) != 0;
  q += guard & (sticky | static_cast<u64>(q & 1));
  int e = ea + eb - kBias + top;
  if (q >> 113) {  // rounded up to the next power of two
    q >>= 1;
    ++e;
  }
  if (!normal(e)) return nativemul(a, b);
  return sign | (static_cast<u128>(e) << 112) | (q & kFrac);
}

[[gnu::always_inline]] inline u128 addbits(u128 a, u128 b) {
  const int ex = expof(a), ey = expof(b);
  if (!normal(ex) || !normal(ey)) {
    if (iszero(a)) {
      if (iszero(b)) return a & b;  // -0 only for -0 + -0
      if (normal(ey)) return b;
    } else if (iszero(b) && normal(ex)) {
      return a;
    }
    return nativeadd(a, b);
  }
  // big is the operand of the larger magnitude (the magnitudes are below
  // 2^127, so their difference's top bit is the comparison).
  const u128 swap = -(((a & ~kSign) - (b & ~kSign)) >> 127);
  const u128 big = a ^ ((a ^ b) & swap), small = b ^ ((a ^ b) & swap);
  const int ea = expof(big);
  int d = ea - expof(small);
  d = d > 127 ? 127 : d;
  // Three bits below the last place; what is shifted out of the smaller
  // operand leaves a sticky bit (round to odd), which keeps the rounding
  // below exact.
  const u128 A = ((big & kFrac) | kHidden) << 3;
  u128 B = ((small & kFrac) | kHidden) << 3;
  B = (B >> d) | static_cast<u128>((B & ((static_cast<u128>(1) << d) - 1)) != 0);
  const u128 neg = -static_cast<u128>((a ^ b) >> 127);  // all ones when the signs differ
  u128 S = A + ((B ^ neg) - neg);
  if (S == 0) return 0;  // exact cancellation: +0
  // Leading bit at 116 after a carry (one bit down, keeping the sticky bit),
  // else at 115 or below (up to 115).
  const int p = 127 - clz128(S);
  const int carry = static_cast<int>(S >> 116);
  const u128 down = (S >> 1) | (S & 1);
  const u128 upto = S << (115 - p + carry);
  const u128 pick = -static_cast<u128>(carry);
  S = (down & pick) | (upto & ~pick);
  int e = ea + p - 115;
  const u64 low = static_cast<u64>(S) & 7;
  S >>= 3;
  S += (low > 4) | ((low == 4) & static_cast<u64>(S & 1));
  if (S >> 113) {  // rounded up to the next power of two
    S >>= 1;
    ++e;
  }
  if (!normal(e)) return nativeadd(a, b);
  return (big & kSign) | (static_cast<u128>(e) << 112) | (S & kFrac);
}

// x + (-y), except that a NaN y keeps its sign, as the operator keeps it.
[[gnu::always_inline]] inline u128 subbits(u128 a, u128 b) {
  if (expof(b) == 0x7fff) return nativesub(a, b);
  return addbits(a, b ^ kSign);
}

[[gnu::noinline]] inline u128 nativesqrt(u128 a) { return bitsof(f128::sqrt(frombits(a))); }

// The square root, correctly rounded, of a positive normal value; zeros,
// negative values, subnormals, infinities and NaN go to the library. With
// m the 113-bit significand and e the exponent, the root's significand is
// sqrt(M), M = m 2^(112 + e mod 2), rounded: r = floor(sqrt(M)), one more
// when M - r^2 exceeds r (an exact tie cannot occur). An estimate from the
// top 64 bits of M (extended precision, 64 correct bits) and one Newton step
// put r within a unit or two; the exact remainder then settles it, and an
// estimate that is further off than that goes to the library.
[[gnu::always_inline]] inline u128 sqrtbits(u128 a) {
  const int E = expof(a);
  if ((a >> 127) || !normal(E)) return nativesqrt(a);
  const int odd = (E - kBias) & 1;
  const u128 m = (a & kFrac) | kHidden;
  // M = Mhi 2^128 + Mlo, below 2^226.
  const u128 Mhi = m >> (16 - odd), Mlo = m << (112 + odd);
  // sqrt(M) ~ sqrt(T) 2^81 with T = M >> 162, 2^62 <= T < 2^64: r0 = q 2^50,
  // q = sqrt(T) 2^31 < 2^63, within 2^-61 relative, so r0 within 2^52.
  const u64 T = static_cast<u64>(Mhi >> 34);
  const u64 q = static_cast<u64>(__builtin_sqrtl(static_cast<long double>(T)) * 0x1p31L);
  // M - r0^2, r0^2 = q^2 2^100: below 2^166 in magnitude, so its bits from
  // 104 up fit a signed 64-bit integer.
  const u128 qq = static_cast<u128>(q) * q;
  const u128 shi = qq >> 28, slo = qq << 100;
  const u128 dlo = Mlo - slo, dhi = Mhi - shi - (Mlo < slo ? 1 : 0);
  const auto top = static_cast<std::int64_t>(static_cast<u64>(dhi << 24 | dlo >> 104));
  // Newton: r1 = r0 + (M - r0^2) / (2 r0), 2 r0 = q 2^51; r1 is over the
  // root by (r0 - root)^2 / (2 r0) < 2^-9, and the bits dropped from M - r0^2
  // move it by less than 2^-9.
  const long double step = static_cast<long double>(top) * 0x1p53L / static_cast<long double>(q);
  u128 r = (static_cast<u128>(q) << 50) + static_cast<u128>(static_cast<__int128>(__builtin_llrintl(step)));
  // The remainder M - r^2, exactly; it must fit 128 signed bits.
  const u64 rh = static_cast<u64>(r >> 64), rl = static_cast<u64>(r);
  const u128 ll = static_cast<u128>(rl) * rl, mid = static_cast<u128>(rh) * rl;
  const u128 plo = ll + (mid << 65);
  const u128 phi = static_cast<u128>(rh) * rh + (mid >> 63) + (plo < ll ? 1 : 0);
  const u128 remlo = Mlo - plo, remhi = Mhi - phi - (Mlo < plo ? 1 : 0);
  __int128 rem = static_cast<__int128>(remlo);
  if (remhi != static_cast<u128>(rem >> 127)) return nativesqrt(a);
  for (int k = 0; rem < 0 || rem > static_cast<__int128>(2 * r); ++k) {
    if (k == 3) return nativesqrt(a);
    if (rem < 0) {
      rem += static_cast<__int128>(2 * r - 1);
      --r;
    } else {
      rem -= static_cast<__int128>(2 * r + 1);
      ++r;
    }
  }
  r += rem > static_cast<__int128>(r) ? 1 : 0;
  // Exponent: floor(e / 2), biased. r stays below 2^113, since M < (2^113 - 1/2)^2.
  const int e = ((E - kBias - odd) >> 1) + kBias;
  return (static_cast<u128>(e) << 112) | (r & kFrac);
}

inline float128 mul(float128 x, float128 y) { return frombits(mulbits(bitsof(x), bitsof(y))); }
inline float128 add(float128 x, float128 y) { return frombits(addbits(bitsof(x), bitsof(y))); }
inline float128 sub(float128 x, float128 y) { return frombits(subbits(bitsof(x), bitsof(y))); }
inline float128 sqrt(float128 x) { return frombits(sqrtbits(bitsof(x))); }

// A binary128 value, held as its bits, whose +, - and * take the paths above:
// formulas written once serve both the native operators and these.
struct Fast {
  u128 b;
  Fast() = default;
  Fast(float128 x) : b(bitsof(x)) {}
  static Fast ofbits(u128 bits) {
    Fast f;
    f.b = bits;
    return f;
  }
  float128 value() const { return frombits(b); }
  friend Fast operator+(Fast x, Fast y) { return ofbits(addbits(x.b, y.b)); }
  friend Fast operator-(Fast x, Fast y) { return ofbits(subbits(x.b, y.b)); }
  friend Fast operator*(Fast x, Fast y) { return ofbits(mulbits(x.b, y.b)); }
  friend Fast operator-(Fast x) { return ofbits(x.b ^ kSign); }
};

}  // namespace quad
