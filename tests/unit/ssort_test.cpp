// The ranking sort: the order of equal keys, the carried array, descending
// order, bad arguments and the depth of the pending-segment stack.
#include "ssort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support.h"

namespace {

using support::Guarded;
using support::stdoutof;

constexpr double kKeySentinel = -999.25;
constexpr std::int32_t kCarriedSentinel = -77;

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

int floorlog2(int n) { return n < 1 ? 0 : std::bit_width(static_cast<unsigned>(n)) - 1; }

// Keys and carried values in 1-based tables as arrayrank holds them: element 0
// and the element after the last hold sentinels, and the page after that may be
// neither read nor written.
struct Sorted {
  std::vector<double> keys;
  std::vector<std::int32_t> carried;
  int depth = 0;
  std::string out;  // what the sort wrote on standard output
};

// N as given to the sort, when it is not the number of keys.
constexpr int kAllKeys = INT_MAX;

Sorted runsort(const std::vector<double>& keys, int kflag, int n = kAllKeys,
               const std::vector<std::int32_t>& carried = {}, SortScans how = SORT_BLOCKS) {
  const int size = static_cast<int>(keys.size());
  if (n == kAllKeys) n = size;
  Guarded<double> x(size + 1);
  Guarded<std::int32_t> y(size + 1);
  x.p[0] = x.p[size + 1] = kKeySentinel;
  y.p[0] = y.p[size + 1] = kCarriedSentinel;
  for (int i = 1; i <= size; ++i) {
    x.p[i] = keys[i - 1];
    y.p[i] = carried.empty() ? i : carried[i - 1];
  }
  Sorted r;
  r.out = stdoutof([&] { r.depth = ssortdepth(x.p, y.p, n, kflag, how); });
  EXPECT_EQ(bits(x.p[0]), bits(kKeySentinel));
  EXPECT_EQ(bits(x.p[size + 1]), bits(kKeySentinel));
  EXPECT_EQ(y.p[0], kCarriedSentinel);
  EXPECT_EQ(y.p[size + 1], kCarriedSentinel);
  r.keys.assign(x.p + 1, x.p + size + 1);
  r.carried.assign(y.p + 1, y.p + size + 1);
  return r;
}

std::vector<std::int32_t> identity(int n) {
  std::vector<std::int32_t> v(n);
  for (int i = 0; i < n; ++i) v[i] = i + 1;
  return v;
}

// The order of equal keys is the algorithm's own. Carried values start as
// 1..N. The cases up to "equal halves" are worked out by hand from the
// algorithm's steps; the twenty-key cases come from an independent
// transliteration of the steps in Python.
TEST(Ssort, OrderOfKeysAndCarriedValues) {
  struct Case {
    const char* name;
    std::vector<double> keys;
    int kflag;
    std::vector<double> sorted;
    std::vector<std::int32_t> carried;
  };
  const Case cases[] = {
      {"alternating", {2, 1, 2, 1, 2, 1}, 2, {1, 1, 1, 2, 2, 2}, {6, 2, 4, 5, 1, 3}},
      {"alternating descending", {2, 1, 2, 1, 2, 1}, -2, {2, 2, 2, 1, 1, 1}, {1, 5, 3, 4, 2, 6}},
      {"five equal", {7, 7, 7, 7, 7}, 2, {7, 7, 7, 7, 7}, {1, 4, 3, 2, 5}},
      {"eight equal", {7, 7, 7, 7, 7, 7, 7, 7}, 2, {7, 7, 7, 7, 7, 7, 7, 7}, {1, 6, 7, 5, 4, 2, 3, 8}},
      {"three", {3, 1, 2}, 2, {1, 2, 3}, {2, 3, 1}},
      {"two", {2, 1}, 2, {1, 2}, {2, 1}},
      {"two equal", {4, 4}, 2, {4, 4}, {1, 2}},
      {"strictly ascending", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9},
       {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      // Equal keys among ascending ones are exchanged like any equal keys.
      {"ascending with ties", {1, 1, 1, 2}, 2, {1, 1, 1, 2}, {1, 3, 2, 4}},
      {"descending keys", {5, 4, 3, 2, 1}, 2, {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}},
      {"one key", {-3.5}, 2, {-3.5}, {1}},
      {"one key descending", {-3.5}, -2, {-3.5}, {1}},
      {"equal halves", {1, 1, 2, 2, 1, 3, 2, 2}, 2, {1, 1, 1, 2, 2, 2, 2, 3}, {1, 2, 5, 7, 4, 3, 8, 6}},
      {"twenty keys of three values",
       {3, 3, 2, 1, 3, 2, 2, 1, 1, 3, 2, 3, 1, 1, 2, 3, 3, 2, 1, 2},
       2,
       {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3},
       {8, 13, 14, 4, 9, 19, 11, 15, 18, 6, 3, 20, 7, 2, 17, 16, 5, 12, 10, 1}},
      {"twenty keys descending",
       {3, 3, 2, 1, 3, 2, 2, 1, 1, 3, 2, 3, 1, 1, 2, 3, 3, 2, 1, 2},
       -2,
       {3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1},
       {1, 16, 12, 5, 17, 2, 10, 18, 11, 15, 6, 7, 20, 3, 9, 19, 4, 14, 13, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Sorted r = runsort(c.keys, c.kflag);
    EXPECT_EQ(r.keys, c.sorted);
    EXPECT_EQ(r.carried, c.carried);
    EXPECT_EQ(r.out, "");
  }
}

// With |KFLAG| = 1 the keys move exactly as with |KFLAG| = 2 (zeros of either
// sign show it) and the carried array is neither read nor written.
TEST(Ssort, KeysAloneMoveAsWhenCarrying) {
  std::mt19937 rng(11);
  std::vector<double> keys(300);
  for (double& k : keys) k = rng() % 2 ? 0.0 : -0.0;
  const std::vector<std::int32_t> junk(keys.size(), INT_MIN);
  for (int kflag : {1, -1}) {
    SCOPED_TRACE(kflag);
    const Sorted alone = runsort(keys, kflag, kAllKeys, junk);
    const Sorted carried = runsort(keys, 2 * kflag);
    EXPECT_EQ(alone.carried, junk);
    for (std::size_t i = 0; i < keys.size(); ++i)
      ASSERT_EQ(bits(alone.keys[i]), bits(carried.keys[i])) << i;
  }
  // Y is never looked at: it may be null.
  double x[4] = {0, 3, 1, 2};
  ssort(x, nullptr, 3, -1);
  EXPECT_EQ(x[1], 3);
  EXPECT_EQ(x[2], 2);
  EXPECT_EQ(x[3], 1);
}

TEST(Ssort, BadArgumentsWriteTheirLineAndChangeNothing) {
  struct Case {
    const char* name;
    int n;
    int kflag;
    const char* line;
  };
  const char* kCount = "ERROR: SORT NEEDS POSITIVE VALUE\n";
  const char* kFlag = "ERROR:SORT IMPROPER K VALUE\n";
  const Case cases[] = {
      {"no keys", 0, 2, kCount},
      {"negative count", -4, -2, kCount},
      {"count tested before flag", 0, 3, kCount},
      {"negative count, flag 0", INT_MIN, 0, kCount},
      {"flag 0", 3, 0, kFlag},
      {"flag 3", 3, 3, kFlag},
      {"flag -3", 3, -3, kFlag},
      {"most negative flag", 3, INT_MIN, kFlag},
      {"one key, flag 5", 1, 5, kFlag},
  };
  const std::vector<double> keys = {3, 1, 2};
  const std::vector<std::int32_t> carried = {30, 10, 20};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Sorted r = runsort(keys, c.kflag, c.n, carried);
    EXPECT_EQ(r.out, c.line);
    EXPECT_EQ(r.keys, keys);
    EXPECT_EQ(r.carried, carried);
    EXPECT_EQ(r.depth, 0);
  }
}

// Keys from a few values, sizes from 1 to a few thousand: the keys end in
// order, the carried values are a permutation and each still sits beside the
// key (to the bit, zeros keep their sign) it started beside, and descending
// order is the ascending order of the negated keys.
TEST(Ssort, PropertiesOnRandomKeysWithTies) {
  struct Values {
    const char* name;
    std::vector<double> v;  // empty: continuous keys with four decimals
  };
  const Values sets[] = {
      {"three values", {-1.5, 0.25, 7.0}},
      {"zeros of both signs and one other", {0.0, -0.0, 2.0}},
      {"two values", {1.0, 2.0}},
      {"four decimals", {}},
  };
  std::mt19937 rng(20240607);
  for (const Values& s : sets) {
    SCOPED_TRACE(s.name);
    for (int trial = 0; trial < 60; ++trial) {
      const int n = trial < 10 ? trial + 1 : 1 + static_cast<int>(rng() % 3000);
      std::vector<double> keys(n);
      for (double& k : keys)
        k = s.v.empty() ? std::nearbyint(std::normal_distribution<double>(5, 3)(rng) * 1e4) / 1e4
                        : s.v[rng() % s.v.size()];
      std::vector<double> negated(n);
      for (int i = 0; i < n; ++i) negated[i] = -keys[i];

      const Sorted up = runsort(keys, 2);
      const Sorted down = runsort(keys, -2);
      const Sorted upneg = runsort(negated, 2);
      ASSERT_TRUE(std::is_sorted(up.keys.begin(), up.keys.end())) << n;
      ASSERT_TRUE(std::is_sorted(down.keys.rbegin(), down.keys.rend())) << n;
      for (const Sorted* r : {&up, &down}) {
        std::vector<std::int32_t> perm = r->carried;
        std::sort(perm.begin(), perm.end());
        ASSERT_EQ(perm, identity(n));
        for (int i = 0; i < n; ++i) ASSERT_EQ(bits(r->keys[i]), bits(keys[r->carried[i] - 1])) << i;
      }
      ASSERT_EQ(down.carried, upneg.carried) << n;
      for (int i = 0; i < n; ++i) ASSERT_EQ(bits(down.keys[i]), bits(-upneg.keys[i])) << i;
      ASSERT_LE(up.depth, floorlog2(n)) << n;
    }
  }
}

// NaN keys stop both scans as equal keys do: the sort ends, stays inside the
// tables and keeps every carried value beside its key. Infinities sort as keys.
TEST(Ssort, NaNAndInfinitiesStayInsideTheTables) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double pool[] = {nan, inf, -inf, 1.0, -2.0, 0.0};
  std::mt19937 rng(5);
  for (int trial = 0; trial < 200; ++trial) {
    const int n = 1 + static_cast<int>(rng() % 60);
    std::vector<double> keys(n);
    for (double& k : keys) k = pool[rng() % (trial < 100 ? 6 : 3)];
    for (int kflag : {2, -2}) {
      const Sorted r = runsort(keys, kflag);
      for (int i = 0; i < n; ++i) ASSERT_EQ(bits(r.keys[i]), bits(keys[r.carried[i] - 1])) << i;
      std::vector<std::int32_t> perm = r.carried;
      std::sort(perm.begin(), perm.end());
      ASSERT_EQ(perm, identity(n));
    }
  }
  const Sorted r = runsort({inf, 1.0, -inf, 0.5}, 2);
  EXPECT_EQ(r.keys, (std::vector<double>{-inf, 0.5, 1.0, inf}));
}

// The block scans of long segments make the very exchanges of the plain
// scans: the same keys, carried values and stack depth, to the bit.
TEST(Ssort, BlockScansExchangeAsThePlainScans) {
  static constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Keys {
    const char* name;
    double (*key)(int i, int n, std::mt19937& rng);
  };
  const Keys kinds[] = {
      {"four decimals", [](int, int, std::mt19937& rng) {
         return std::nearbyint(std::normal_distribution<double>(180, 25)(rng) * 1e4) / 1e4;
       }},
      {"three values", [](int, int, std::mt19937& rng) { return double(rng() % 3); }},
      {"zeros of both signs", [](int, int, std::mt19937& rng) { return rng() % 2 ? 0.0 : -0.0; }},
      {"ascending", [](int i, int, std::mt19937&) { return double(i); }},
      {"descending", [](int i, int, std::mt19937&) { return double(-i); }},
      {"organ pipe", [](int i, int n, std::mt19937&) { return double(i < n / 2 ? i : n - i); }},
      {"runs of equal keys", [](int i, int, std::mt19937&) { return double(i / 300 % 4); }},
      {"mostly equal", [](int, int, std::mt19937& rng) { return rng() % 50 ? 99999.9999 : double(rng() % 9); }},
      {"some NaN", [](int, int, std::mt19937& rng) { return rng() % 40 ? double(rng() % 100) : nan; }},
  };
  std::mt19937 rng(31);
  const int sizes[] = {129, 130, 131, 192, 193, 257, 1000, 4097, 30011};
  for (const Keys& k : kinds) {
    SCOPED_TRACE(k.name);
    for (int n : sizes) {
      std::vector<double> keys(n);
      for (int i = 0; i < n; ++i) keys[i] = k.key(i, n, rng);
      for (int kflag : {2, -2}) {
        const Sorted plain = runsort(keys, kflag, kAllKeys, {}, SORT_PLAIN);
        const Sorted blocks = runsort(keys, kflag, kAllKeys, {}, SORT_BLOCKS);
        ASSERT_EQ(blocks.carried, plain.carried) << n << " " << kflag;
        for (int i = 0; i < n; ++i) ASSERT_EQ(bits(blocks.keys[i]), bits(plain.keys[i])) << i;
        ASSERT_EQ(blocks.depth, plain.depth);
      }
    }
  }
}

// Which part waits decides only how deep the stack grows, never the order: the
// longer part waits (the right one when both are equally long), so the
// segments pending at once are never more than floor(log2 N).
TEST(Ssort, LongerPartWaitsOnTheStack) {
  // Equal keys split in halves every time and reach the bound.
  for (int n = 1; n <= 2000; ++n) {
    ASSERT_EQ(runsort(std::vector<double>(n, 4.0), 2).depth, floorlog2(n)) << n;
  }
  // Keys 1, 2, 3 split into 1 and 2..3: the longer right part waits, and then
  // 2..3 splits into two single keys, one of which waits. Had the shorter part
  // waited, two would have waited at once.
  EXPECT_EQ(runsort({1, 2, 3}, 2).depth, 1);
  // 1..8 splits into two parts of four keys, of which 5..8 waits; 1..4 then
  // leaves at most two waiting, and so does 5..8 on its own. Had 1..4 waited
  // instead, 5..8 would have left two more beside it.
  EXPECT_EQ(runsort({1, 1, 2, 2, 1, 3, 2, 2}, 2).depth, 2);
}

// 2^22 equal keys leave 22 segments waiting at once: more than 21 entries.
TEST(Ssort, ManyEqualKeysNeedADeeperStack) {
  constexpr int n = 1 << 22;
  static double x[n + 1];
  static std::int32_t y[n + 1];
  for (int i = 1; i <= n; ++i) {
    x[i] = 1.0;
    y[i] = i;
  }
  EXPECT_EQ(ssortdepth(x, y, n, 2), 22);
  std::vector<bool> seen(n + 1);
  for (int i = 1; i <= n; ++i) seen[y[i]] = true;
  EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), true), n);
}

}  // namespace
