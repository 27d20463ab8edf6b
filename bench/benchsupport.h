// What the benchmarks of the model writers share: random tables for a model,
// elapsed seconds, writing a number of bytes in 1 MB blocks (the yardstick of
// a writer) and comparing two files byte for byte.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "bases.h"

namespace bench {

// A random sequence SEQ[1..n] of the four bases, and rows of any values an
// F8.2 field holds (with more decimals than it shows): EQHP rows 1..16, DEFHP
// rows 1..ndef.
inline void randomtables(std::mt19937_64& rng, basecode* SEQ, int n, HPTable& EQHP, HPTable& DEFHP, int ndef) {
  std::uniform_int_distribution<int> base(1, 4);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int p = 1; p <= n; ++p) SEQ[p] = static_cast<basecode>(base(rng));
  for (int t = 1; t <= kStepTypes; ++t)
    for (int k = 0; k < kStepParams; ++k) EQHP.row[t][k] = 40.0 * u(rng);
  for (int j = 1; j <= ndef; ++j)
    for (int k = 0; k < kStepParams; ++k) DEFHP.row[j][k] = 40.0 * u(rng);
}

inline double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Seconds to write `bytes` bytes in 1 MB blocks to a file, emptied first when
// it exists.
inline double timeblocks(const std::string& path, long long bytes) {
  static char block[1 << 20];
  std::memset(block, 'x', sizeof block);
  const auto a = std::chrono::steady_clock::now();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::exit(2);
  for (long long left = bytes; left > 0;) {
    const ssize_t n = ::write(fd, block, static_cast<size_t>(std::min<long long>(left, sizeof block)));
    if (n <= 0) std::exit(2);
    left -= n;
  }
  ::close(fd);
  return seconds(a, std::chrono::steady_clock::now());
}

inline bool samefile(const std::string& a, const std::string& b) {
  std::FILE* fa = std::fopen(a.c_str(), "rb");
  std::FILE* fb = std::fopen(b.c_str(), "rb");
  static char ba[1 << 20], bb[1 << 20];
  bool same = fa && fb;
  while (same) {
    const std::size_t na = std::fread(ba, 1, sizeof ba, fa);
    const std::size_t nb = std::fread(bb, 1, sizeof bb, fb);
    same = na == nb && std::equal(ba, ba + na, bb);
    if (na == 0) break;
  }
  if (fa) std::fclose(fa);
  if (fb) std::fclose(fb);
  return same;
}

}  // namespace bench
