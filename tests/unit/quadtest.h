// Helpers of the binary128 tests: a value's bits as hex text, for exact
// comparisons with readable failures, and a small seeded generator.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "quadarith.h"

namespace quadtest {

inline std::string hex(float128 v) {
  const quad::u128 b = quad::bitsof(v);
  char s[40];
  std::snprintf(s, sizeof s, "%016llx%016llx", static_cast<unsigned long long>(b >> 64),
                static_cast<unsigned long long>(b));
  return s;
}

struct Rng {
  std::uint64_t s;
  std::uint64_t next() {  // splitmix64
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  quad::u128 wide() { return (static_cast<quad::u128>(next()) << 64) | next(); }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

// An angle in degrees of any size and sign: zeros, multiples of 90 (whose
// sines or cosines in radians are residues of the rounded pi) and their
// neighbours, values of two decimals up to the widest an 8-column field
// holds, and values of every exponent up to 2^16000, where D x angle is
// still finite.
inline float128 anyangle(Rng& r) {
  using Q = float128;
  const Q sign = r.below(2) ? 1 : -1;
  const Q k = static_cast<Q>(r.next() % 100000000);
  switch (r.below(7)) {
    case 0:
      return sign * Q(0);
    case 1:
      return sign * 90 * static_cast<Q>(r.below(9));
    case 2:
      return sign * 90 * k;
    case 3:
      return sign * (90 * static_cast<Q>(r.below(1112)) + (r.below(2) ? F128(0.01) : -F128(0.01)));
    case 4:
      return sign * static_cast<Q>(r.below(72001)) / 100;
    case 5:
      return sign * static_cast<Q>(r.below(10000000)) / 100;
    default:
      return quad::frombits(static_cast<quad::u128>(r.below(2)) << 127 |
                            static_cast<quad::u128>(quad::kBias - 30 + r.below(16030)) << 112 | (r.wide() & quad::kFrac));
  }
}

// The 200,000 angles in radians of the sine and cosine checks, as the step
// update forms them from 50,000 pairs of angles in degrees (tilt, roll): D x
// tilt, half of it, the roll-tilt angle and half of that, with D = PI / 180.
// each(x) is called for every angle, in this order, until it returns false.
template <class Each>
void sincosangles(float128 PI, Each each) {
  const float128 D = PI / 180;
  Rng r{77};
  for (int n = 0; n < 50000; ++n) {
    const float128 tilt = D * anyangle(r), roll = D * anyangle(r);
    const float128 RT = f128::sqrt((roll * roll) + (tilt * tilt));
    for (float128 x : {tilt, float128(0.5) * tilt, RT, float128(0.5) * RT})
      if (!each(x)) return;
  }
}

}  // namespace quadtest
