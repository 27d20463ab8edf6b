// Helpers of the binary128 tests: a value's bits as hex text, for exact
// comparisons with readable failures, and a small seeded generator.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "quadarith.h"

namespace quadtest {

inline std::string hex(__float128 v) {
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

}  // namespace quadtest
