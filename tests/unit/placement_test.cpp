// arrayrank's placement: the occupancy window of ranked placement, its edges
// and messages, the candidates (every rank, the highest included), overlaps
// from a negative linker, homogeneous spacing, and the wdna.dat records.
#include "placement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "datrecord.h"
#include "support.h"

namespace {

using harness::Folder;
using harness::readfile;
using support::Guarded;
using support::InFolder;
using support::stdoutof;

// Ranked placement over a constructed ranking: starts[r-1] is the start of
// rank r, energies ETOT(start) = 100 + start. Flags of base pairs 1..NBASES
// in a table whose next element faults.
struct Ranked {
  int placed = 0;
  std::string out;          // console
  std::string rnk;          // wdna.rnk
  std::vector<int> flags;   // flagged base pairs, ascending
};

Ranked rank(const std::vector<int>& starts, int inuc, int ilink, int NDEF, int NBASES) {
  const int n = static_cast<int>(starts.size());
  std::vector<std::int32_t> ORDER(n + 1);
  for (int r = 1; r <= n; ++r) ORDER[r] = starts[r - 1];
  std::vector<double> ETOT(NBASES + 2, 0.0);
  for (int s = 1; s <= NBASES; ++s) ETOT[s] = 100 + s;
  Guarded<bool> OCCUPIED(NBASES);
  for (int i = 0; i <= NBASES; ++i) OCCUPIED.p[i] = false;
  const ArrayTables t{nullptr, nullptr, nullptr, ETOT.data(), ORDER.data(), NDEF, NBASES, n};
  Folder f;
  InFolder here(f.dir);
  Ranked r;
  opench(4, "wdna.rnk", Mode::UNKNOWN);
  r.out = stdoutof([&] { r.placed = placeranked(inuc, ilink, t, OCCUPIED.p); });
  closech(4);
  r.rnk = readfile(f / "wdna.rnk");
  for (int i = 1; i <= NBASES; ++i)
    if (OCCUPIED.p[i]) r.flags.push_back(i);
  return r;
}

std::vector<int> span(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

const std::string kRunOut1 = "Only room for        1nucs\nTry fewer nucs or shorter linker\n";

// One nucleosome at a (rank 1), then a candidate (rank 2) with ilink 10 and
// NDEF 147: the window reaches 10 base pairs before a start and 11 after the
// nucleosome's last base pair.
TEST(RankedWindow, AsymmetricAroundAPlacedNucleosome) {
  constexpr int a = 500;
  const struct {
    int candidate;
    bool accepted;
  } cases[] = {{a + 157, true}, {a + 156, false}, {a - 158, true}, {a - 157, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.candidate - a);
    const Ranked r = rank({a, c.candidate}, 2, 10, 147, 1000);
    EXPECT_EQ(r.placed, c.accepted ? 2 : 1);
    EXPECT_EQ(r.out, c.accepted ? "" : kRunOut1);
    EXPECT_EQ(r.rnk, c.accepted ? "       1  600.0000\n       2" + std::string(c.candidate - a > 0 ? "  757.0000\n" : "  442.0000\n")
                                : "       1  600.0000\n");
  }
}

// The two ends of the window against the ends of the sequence: a start at
// ilink reaches base pair 0, one with ISTART + NDEF + ilink = NBASES just fits.
TEST(RankedWindow, EndsOfTheSequence) {
  const struct {
    int start;
    const char* out;
  } cases[] = {
      {10, "N1 too low: continuing\nOnly room for        0nucs\nTry fewer nucs or shorter linker\n"},
      {11, ""},
      {1000 - 147 - 10, ""},
      {1000 - 147 - 10 + 1, "N2 too hi: continuing\nOnly room for        0nucs\nTry fewer nucs or shorter linker\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    const Ranked r = rank({c.start}, 1, 10, 147, 1000);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.flags, *c.out ? std::vector<int>{} : span(c.start, c.start + 146));
  }
}

// The highest rank is a candidate like any other: here it is the only one
// left that fits, and the request is met.
TEST(RankedWindow, HighestRankIsTried) {
  // NBASES 12, NDEF 4, ilink 0: rank 1 at 6 takes 6..9; ranks 2..7 touch it,
  // rank 8 at 9 reaches past 12, rank 9 at 1 (window 1..5) fits.
  const Ranked r = rank({6, 5, 4, 3, 2, 7, 8, 9, 1}, 2, 0, 4, 12);
  EXPECT_EQ(r.placed, 2);
  EXPECT_EQ(r.out, "N2 too hi: continuing\n");
  EXPECT_EQ(r.rnk, "       1  106.0000\n       9  101.0000\n");
  EXPECT_EQ(r.flags, (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9}));
}

// A request for more than fit walks every rank and reports how many it placed.
TEST(RankedWindow, RanksRunOut) {
  const Ranked r = rank({3, 4, 20, 9}, 5, 2, 4, 30);
  // ilink 2, NDEF 4: 3 (window 1..9) takes 3..6; 4 (2..10) touches it; 20
  // (18..26) takes 20..23; 9 (7..15) fits between them.
  EXPECT_EQ(r.placed, 3);
  EXPECT_EQ(r.out, "Only room for        3nucs\nTry fewer nucs or shorter linker\n");
  EXPECT_EQ(r.rnk, "       1  103.0000\n       3  120.0000\n       4  109.0000\n");
}

TEST(RankedWindow, NoRanksNoCandidate) {
  const Ranked r = rank({}, 1, 0, 4, 12);
  EXPECT_EQ(r.placed, 0);
  EXPECT_EQ(r.out, "Only room for        0nucs\nTry fewer nucs or shorter linker\n");
  EXPECT_EQ(r.rnk, "");
}

// A negative linker narrows the window inside the nucleosome, so nucleosomes
// of one request may overlap; below -NDEF/2 the window is empty and nothing
// is looked at. A linker no I8 field can exceed does not overflow the ends.
TEST(RankedWindow, NegativeAndExtremeLinkers) {
  // ilink -2, NDEF 4: the window is the single base pair ISTART + 2.
  Ranked r = rank({3, 5, 4}, 3, -2, 4, 12);
  EXPECT_EQ(r.placed, 2);  // 3 takes 3..6; 5 looks at 7 only; 4 looks at 6
  EXPECT_EQ(r.flags, span(3, 8));
  r = rank({5, 5, 6}, 3, -3, 4, 12);  // window ISTART+3 .. ISTART+1: empty
  EXPECT_EQ(r.placed, 3);
  EXPECT_EQ(r.flags, span(5, 9));
  r = rank({1, 2}, 1, 99'999'999, 147, 1000);
  EXPECT_EQ(r.out, "N1 too low: continuing\nN1 too low: continuing\nOnly room for        0nucs\n"
                   "Try fewer nucs or shorter linker\n");
  r = rank({1, 2}, 1, -9'999'999, 147, 1000);  // N1 far right, N2 far left
  EXPECT_EQ(r.placed, 1);
  EXPECT_EQ(r.flags, span(1, 147));
}

// A deformed set of no base pairs: a placement sets no flag, but counts and
// writes its record.
TEST(RankedWindow, EmptyNucleosomeStillCounts) {
  const Ranked r = rank({2, 1}, 2, 0, 0, 5);
  EXPECT_EQ(r.placed, 2);
  EXPECT_EQ(r.rnk, "       1  102.0000\n       2  101.0000\n");
  EXPECT_TRUE(r.flags.empty());
}

// The window test looks at a few flags only; where flags come in whole spans
// of NDEF, it must agree with a look at every flag of the window.
TEST(WindowFree, AgreesWithEveryFlag) {
  std::mt19937 rng(7);
  for (int NDEF : {1, 2, 3, 4, 147}) {
    const int n = 3000;
    std::vector<char> flags(n + 1, 0);
    std::uniform_int_distribution<int> start(1, n - NDEF + 1);
    for (int k = 0; k < 2000 / NDEF + 3; ++k) {
      const int s = start(rng);
      for (int i = s; i < s + NDEF; ++i) flags[i] = 1;  // spans may overlap
    }
    const bool* OCCUPIED = reinterpret_cast<const bool*>(flags.data());
    std::uniform_int_distribution<int> pos(1, n);
    for (int k = 0; k < 20000; ++k) {
      int N1 = pos(rng), N2 = pos(rng);
      if (k % 3 == 0 && N2 < N1) std::swap(N1, N2);
      bool free = true;
      for (int i = N1; i <= N2; ++i) free = free && !flags[i];
      ASSERT_EQ(windowfree(OCCUPIED, N1, N2, NDEF), free) << NDEF << " " << N1 << " " << N2;
    }
  }
}

// Homogeneous spacing: which base pairs are flagged.
std::vector<int> spaced(int inuc, int ilink, int NDEF, int NBASES) {
  Guarded<bool> OCCUPIED(NBASES);
  for (int i = 0; i <= NBASES; ++i) OCCUPIED.p[i] = false;
  const std::string out = stdoutof([&] { placehomogeneous(inuc, ilink, NDEF, NBASES, OCCUPIED.p); });
  EXPECT_EQ(out, "Homogenous Spacing: Lk-Nuc-Lk-Nuc-Lk\n");
  std::vector<int> flags;
  for (int i = 1; i <= NBASES; ++i)
    if (OCCUPIED.p[i]) flags.push_back(i);
  return flags;
}

std::vector<int> spans(std::initializer_list<std::pair<int, int>> list) {
  std::vector<int> v;
  for (auto [a, b] : list)
    for (int i = a; i <= b; ++i) v.push_back(i);
  return v;
}

TEST(HomogeneousSpacing, StartsOffsetAndLinkers) {
  const struct {
    const char* name;
    int inuc, ilink, NDEF, NBASES;
    std::vector<int> flags;
  } cases[] = {
      // Base pair 1 free, then nucleosomes back to back; the last cut at NBASES.
      {"Offset0Link0", 0, 0, 147, 400, spans({{2, 148}, {149, 295}, {296, 400}})},
      // One linker first, then two linkers between nucleosomes.
      {"Offset0Link10", 0, 10, 147, 400, spans({{12, 158}, {179, 325}, {346, 400}})},
      {"OffsetMinus5", -5, 0, 4, 16, spans({{7, 10}, {11, 14}, {15, 16}})},
      {"NegativeLinkIsZero", 0, -7, 4, 10, spans({{2, 5}, {6, 9}, {10, 10}})},
      {"LinkersReachTheEnd", 0, 3, 4, 10, spans({{5, 8}})},
      {"OneBasePairLeft", -8, 0, 4, 10, spans({{10, 10}})},
      {"OffsetPastTheEnd", -9, 0, 4, 10, {}},
      {"OffsetFarPastTheEnd", -9'999'999, 99'999'999, 4, 10, {}},
      {"LongLinker", 0, 99'999'999, 4, 10, {}},
      // A cycle that advances by nothing, and one that flags nothing.
      {"NothingToPlace", 0, 0, 0, 10, {}},
      {"NoNucleosomeLongLinker", 0, 2, -3, 10, {}},
      {"EmptySequence", 0, 0, 4, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(spaced(c.inuc, c.ilink, c.NDEF, c.NBASES), c.flags);
  }
}

// The pattern walked one base pair at a time, as the steps read: L free, NDEF
// flagged, L free, each step ending the pattern when it reaches NBASES.
std::vector<int> spacedstepwise(int inuc, int ilink, int NDEF, int NBASES) {
  std::vector<int> flags;
  const int L = ilink > 0 ? ilink : 0;
  long long p = 1 - static_cast<long long>(inuc);
  if (L == 0 && NDEF < 1) return flags;
  while (p < NBASES) {
    for (int k = 0; k < L && p < NBASES; ++k) ++p;
    for (int k = 0; k < NDEF && p < NBASES; ++k) flags.push_back(static_cast<int>(++p));
    for (int k = 0; k < L && p < NBASES; ++k) ++p;
  }
  return flags;
}

TEST(HomogeneousSpacing, AgreesWithTheStepwisePattern) {
  for (int NBASES : {0, 1, 2, 7, 50})
    for (int NDEF : {-1, 0, 1, 3, 4, 9})
      for (int ilink : {-2, 0, 1, 2, 5})
        for (int inuc : {0, -1, -3, -6, -60}) {
          SCOPED_TRACE(testing::Message() << NBASES << " " << NDEF << " " << ilink << " " << inuc);
          EXPECT_EQ(spaced(inuc, ilink, NDEF, NBASES), spacedstepwise(inuc, ilink, NDEF, NBASES));
        }
}

// wdna.dat's fields formed the quick way must be the bytes the record layer
// writes, for every kind of value.
TEST(DatRecord, SameBytesAsTheRecordLayer) {
  std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 135.6111, -0.00004, -0.00005, -0.00006, 0.00005,
                                // exact halves in the last place: to even
                                0.03125, 0.09375, -0.03125, 1.15625, 2.40625,
                                // the width: 99999.9999 fits, one more does not
                                99999.9999, 99999.99995, 99999.99994, 100000.0, -9999.9999, -9999.99995,
                                -10000.0, 1e15, -1e300, 5e-324, std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  std::mt19937_64 rng(11);
  std::uniform_int_distribution<long long> tenths(-99'999'999, 999'999'999);
  std::uniform_real_distribution<double> any(-120000.0, 120000.0);
  for (int k = 0; k < 200000; ++k) values.push_back(tenths(rng) / 10000.0);
  for (int k = 0; k < 200000; ++k) values.push_back(any(rng));
  // Odd multiples of 1/32: exactly halfway between two values of four decimals.
  std::uniform_int_distribution<int> odd(-150'000, 1'500'000);
  for (int k = 0; k < 2000; ++k) values.push_back((2.0 * odd(rng) + 1) / 32.0);
  for (double v : values) {
    char want[11], got[11] = "##########";
    formatrec<"F10.4,$">(want, v);
    putf104(got, v);
    ASSERT_EQ(std::string(got, 10), std::string(want, 10)) << std::hexfloat << v;
  }
  // Hand-checked: ties to even, no minus sign on zero digits, asterisks; the
  // double nearest -9999.99995 lies just above it (-9999.99994999...).
  const struct {
    double v;
    const char* text;
  } fixed[] = {{0.03125, "    0.0312"},    {0.09375, "    0.0938"},    {-0.00004, "    0.0000"},
               {-0.00006, "   -0.0001"},   {99999.9999, "99999.9999"},  {-9999.99995, "-9999.9999"},
               {-9999.99996, "**********"}, {100000.0, "**********"}};
  for (const auto& c : fixed) {
    char got[10];
    putf104(got, c.v);
    EXPECT_EQ(std::string(got, 10), c.text) << c.v;
  }
}

TEST(DatRecord, BlockOfRecords) {
  // Base pairs 99,999,990 .. 99,999,999 (the largest an I8 field carries):
  // 90..93 free, 94..99 in a run from 94.
  Guarded<double> ETOT(99'999'999);  // untouched pages cost nothing
  double* e = ETOT.p;
  for (int j = 99'999'990; j <= 99'999'999; ++j) e[j] = (j - 99'999'990) * 1.5 - 3.0;
  std::vector<std::int32_t> S;
  for (int j = 99'999'990; j <= 99'999'999; ++j) S.push_back(j < 99'999'994 ? 0 : 99'999'994);
  std::string got(10 * kDatRecord, '#');
  DatRun run;
  putdatblock(got.data(), 99'999'990, 10, S.data(), e, run);
  std::string want;
  for (int j = 99'999'990; j <= 99'999'999; ++j) {
    char rec[kDatRecord];
    formatrec<"I8,2F10.4">(rec, j, e[j], j < 99'999'994 ? 0.0 : e[99'999'994]);
    want.append(rec, kDatRecord);
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(got.substr(0, kDatRecord), "99999990   -3.0000    0.0000\n");
  EXPECT_EQ(got.substr(9 * kDatRecord), "99999999   10.5000    3.0000\n");
}

}  // namespace
