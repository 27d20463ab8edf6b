// energy, diagenergy and the scan.
#include "energy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

HPTable EQ;
HPTable DEF;
FCTable FC;
ScanStore STORE;
ScanTerms& ST = STORE.terms;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Rows 0..kRows of both tables and every force constant set to v.
constexpr int kRows = 400;
void filltables(double v) {
  for (int i = 0; i <= kRows; ++i)
    for (int k = 0; k < kStepParams; ++k) EQ.row[i][k] = DEF.row[i][k] = v;
  for (auto& t : FC.f)
    for (auto& r : t)
      for (double& x : r) x = v;
}

// A 1-based window from letters.
std::vector<basecode> window(const char* letters) {
  std::vector<basecode> w{0};
  for (const char* c = letters; *c; ++c) w.push_back(lettercode(*c));
  return w;
}

// One step (N = 2, window "AA", step type 1) with differences d(1..6) = d and
// matrix f; everything else zero.
void onestep(const double (&d)[kStepParams], const double (&f)[kStepParams][kStepParams]) {
  filltables(0.0);
  for (int k = 0; k < kStepParams; ++k) DEF.row[2][k] = d[k];
  for (int k = 0; k < kStepParams; ++k)
    for (int m = 0; m < kStepParams; ++m) FC.f[1][k][m] = f[k][m];
}

// Every kernel this processor runs; says once which ones it cannot check.
std::vector<ScanKernel> runnablekernels() {
  static const std::vector<ScanKernel> ks = [] {
    std::vector<ScanKernel> r;
    const struct {
      ScanKernel k;
      const char* name;
    } all[] = {{SCAN_AUTO, "auto"},
               {SCAN_PORTABLE, "portable"},
               {SCAN_VECTOR, "vector"},
               {SCAN_AVX, "AVX"},
               {SCAN_AVX512, "AVX-512"}};
    for (const auto& a : all) {
      if (scankernelok(a.k))
        r.push_back(a.k);
      else
        std::printf("note: this processor cannot run the %s kernel; it is not checked\n", a.name);
    }
    return r;
  }();
  return ks;
}

TEST(Energy, WindowShorterThanTwoReadsNothing) {
  filltables(kNaN);
  const basecode bad[] = {0, -1};
  for (int n : {1, 0, -1, -300}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(bits(energy(nullptr, FC, DEF, EQ, n)), bits(0.0));
    EXPECT_EQ(bits(diagenergy(nullptr, FC, DEF, EQ, n)), bits(0.0));
    EXPECT_EQ(bits(energy(bad, FC, DEF, EQ, n)), bits(0.0));
    EXPECT_EQ(bits(diagenergy(bad, FC, DEF, EQ, n)), bits(0.0));

    // The scan of such windows: zeros, no code read, nothing written past count.
    scanprep(ST, FC, DEF, EQ, n);
    double out[6] = {7, 7, 7, 7, 7, 7};
    scanenergies(ST, nullptr, 0, 5, out);
    for (int j = 0; j < 5; ++j) EXPECT_EQ(bits(out[j]), bits(0.0));
    EXPECT_EQ(out[5], 7.0);
  }
}

// The cases worked out by hand: one step, d and F chosen so the result is exact.
TEST(Energy, SmallCasesByHand) {
  struct Case {
    const char* name;
    double d[kStepParams];
    double f[kStepParams][kStepParams];
    double energy;
    double diagenergy;
  };
  // F(1,1) = 2, the rest of the matrix anything finite: d(2..6) = 0 removes it.
  Case c1{"unit shift", {1, 0, 0, 0, 0, 0}, {}, 1.0, 1.0};
  for (int k = 0; k < kStepParams; ++k)
    for (int m = 0; m < kStepParams; ++m) c1.f[k][m] = -3.25 + 1.5 * k - 0.75 * m;
  c1.f[0][0] = 2.0;
  Case c2{"coupling only", {1, 1, 0, 0, 0, 0}, {}, 1.0, 0.0};
  c2.f[0][1] = 2.0;
  Case c3{"coupling transposed", {1, 1, 0, 0, 0, 0}, {}, 1.0, 0.0};
  c3.f[1][0] = 2.0;
  // energy: 0.5*2*1*1 + 0.5*6*1*0.5 + 0.5*4*(-2)*(-2) + 0.5*6*0.5*1 + 0.5*8*0.5*0.5
  //       = 1 + 1.5 + 8 + 1.5 + 1 = 13; diagenergy: 1 + 8 + 1 = 10.
  Case c4{"several terms", {1, -2, 0, 0, 0.5, 0}, {}, 13.0, 10.0};
  c4.f[0][0] = 2;
  c4.f[1][1] = 4;
  c4.f[4][4] = 8;
  c4.f[0][4] = 6;
  c4.f[4][0] = 6;

  for (const Case& c : {c1, c2, c3, c4}) {
    SCOPED_TRACE(c.name);
    onestep(c.d, c.f);
    const auto w = window("AA");
    EXPECT_EQ(energy(w.data(), FC, DEF, EQ, 2), c.energy);
    EXPECT_EQ(diagenergy(w.data(), FC, DEF, EQ, 2), c.diagenergy);
  }
}

// Expected bits from an independent oracle: Python's fractions, each operation
// done exactly and rounded to the nearest double (ties to even), in the order
// the routines use. Decimal inputs are the doubles nearest to them.
TEST(Energy, GroupingChangesTheLastBit) {
  // d = (0.1 - 0.2, 0.1 - 0.2); M = [[2.2, 0.7], [0.3, 3.1]] and its transpose.
  filltables(0.0);
  DEF.row[2][0] = DEF.row[2][1] = 0.1;
  EQ.row[1][0] = EQ.row[1][1] = 0.2;
  const auto w = window("AA");
  FC.f[1][0][0] = 2.2;
  FC.f[1][1][1] = 3.1;
  FC.f[1][0][1] = 0.7;
  FC.f[1][1][0] = 0.3;
  EXPECT_EQ(energy(w.data(), FC, DEF, EQ, 2), 0x1.020c49ba5e355p-5);
  FC.f[1][0][1] = 0.3;
  FC.f[1][1][0] = 0.7;
  EXPECT_EQ(energy(w.data(), FC, DEF, EQ, 2), 0x1.020c49ba5e354p-5);

  // Diagonal matrix, d(1) = 0.1 - 0.2, F(1,1) = 1.3: ((0.5*1.3)*d)*d against
  // (d*d)*(0.5*1.3).
  filltables(0.0);
  DEF.row[2][0] = 0.1;
  EQ.row[1][0] = 0.2;
  FC.f[1][0][0] = 1.3;
  EXPECT_EQ(energy(w.data(), FC, DEF, EQ, 2), 0x1.a9fbe76c8b43ap-8);
  EXPECT_EQ(diagenergy(w.data(), FC, DEF, EQ, 2), 0x1.a9fbe76c8b43bp-8);
}

TEST(Energy, StepTypeComesFromTheTwoCodes) {
  // F(t,1,1) = 2 and Q(t,1) = -t give t*t; F(t,2,2) = 2t and Q(t,2) = -1 give t:
  // the energy t*t + t names t.
  filltables(0.0);
  for (int t = 1; t <= kStepTypes; ++t) {
    EQ.row[t][0] = -t;
    EQ.row[t][1] = -1;
    FC.f[t][0][0] = 2;
    FC.f[t][1][1] = 2 * t;
  }
  struct Case {
    const char* w;
    int t;
  } cases[] = {{"AA", 1}, {"TT", 16}, {"CG", 7}, {"GC", 10}, {"AC", 2}, {"TG", 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w);
    const auto w = window(c.w);
    EXPECT_EQ(energy(w.data(), FC, DEF, EQ, 2), c.t * c.t + c.t);
    EXPECT_EQ(diagenergy(w.data(), FC, DEF, EQ, 2), c.t * c.t + c.t);
  }
  // Three steps: the deformed row i goes with the step ending at base pair i.
  // DEF row 3 shifts parameter 1 of the second step (CG, t = 7) by 1: (7+1)^2.
  DEF.row[3][0] = 1;
  const auto w = window("ACGT");
  EXPECT_EQ(energy(w.data(), FC, DEF, EQ, 4), (2 * 2 + 2) + (8 * 8 + 7) + (12 * 12 + 12));
}

TEST(Energy, RowOneOfTheDeformedSetNeverCounts) {
  filltables(0.0);
  for (int i = 1; i <= 3; ++i)
    for (int k = 0; k < kStepParams; ++k) DEF.row[i][k] = 0.5 * i - 0.25 * k;
  for (int t = 1; t <= kStepTypes; ++t)
    for (int k = 0; k < kStepParams; ++k) {
      EQ.row[t][k] = 0.125 * t;
      for (int m = 0; m < kStepParams; ++m) FC.f[t][k][m] = 1.0 + k + m;
    }
  const auto w = window("GAT");
  const double e = energy(w.data(), FC, DEF, EQ, 3);
  const double de = diagenergy(w.data(), FC, DEF, EQ, 3);
  for (double& x : DEF.row[1]) x = kNaN;
  EXPECT_EQ(bits(energy(w.data(), FC, DEF, EQ, 3)), bits(e));
  EXPECT_EQ(bits(diagenergy(w.data(), FC, DEF, EQ, 3)), bits(de));
  scanprep(ST, FC, DEF, EQ, 3);
  double out[1];
  scanenergies(ST, w.data(), 0, 1, out);
  EXPECT_EQ(bits(out[0]), bits(e));
}

TEST(Energy, DeformedRowsAtEquilibriumGiveExactlyZero) {
  // Negative force constants make every term -0.0; the sum must still be +0.0.
  filltables(0.0);
  for (int t = 1; t <= kStepTypes; ++t)
    for (int k = 0; k < kStepParams; ++k) {
      EQ.row[t][k] = 0.1 * t + 0.3 * k;
      for (int m = 0; m < kStepParams; ++m) FC.f[t][k][m] = -1.7 - 0.1 * t + 0.01 * k * m;
    }
  const auto w = window("ACCGTTAGCA");
  const int n = 10;
  for (int i = 2; i <= n; ++i)
    for (int k = 0; k < kStepParams; ++k) DEF.row[i][k] = EQ.row[steptype(w[i - 1], w[i])][k];
  EXPECT_EQ(bits(energy(w.data(), FC, DEF, EQ, n)), bits(0.0));
  EXPECT_EQ(bits(diagenergy(w.data(), FC, DEF, EQ, n)), bits(0.0));
  for (ScanKernel k : runnablekernels()) {
    scanprep(ST, FC, DEF, EQ, n);
    double out[1] = {7};
    scanenergies(ST, w.data(), 0, 1, out, k);
    EXPECT_EQ(bits(out[0]), bits(0.0)) << "kernel " << k;
  }
}

TEST(Energy, WindowWithOtherCodesGivesTheBadWindowEnergy) {
  filltables(1.0);
  struct Case {
    std::vector<basecode> w;  // from position 1
    int n;
    bool bad;
  } cases[] = {
      {{-1, 1}, 2, true},           // first base
      {{1, 0}, 2, true},            // last base, the code of an unfilled position
      {{1, 2, -1, 3, 4}, 5, true},  // in the middle
      {{1, 2, 3, 4, 5}, 5, true},   // a code above 4
      {{4, 3, 2, -128}, 4, true},
      {{1, 2, 3, -1}, 3, false},  // the other code lies after the window
      {{-1}, 1, false},           // no step at all: 0.0
      {{0, -1}, 1, false},
  };
  for (const auto& c : cases) {
    std::vector<basecode> w{0};
    w.insert(w.end(), c.w.begin(), c.w.end());
    SCOPED_TRACE(testing::PrintToString(c.w) + " n " + std::to_string(c.n));
    const double e = energy(w.data(), FC, DEF, EQ, c.n);
    const double de = diagenergy(w.data(), FC, DEF, EQ, c.n);
    if (c.bad) {
      EXPECT_EQ(e, 99999.9999);
      EXPECT_EQ(de, 99999.9999);
    } else {
      EXPECT_NE(e, 99999.9999);
      EXPECT_NE(de, 99999.9999);
    }
    if (c.n < 2) {
      EXPECT_EQ(bits(e), bits(0.0));
      EXPECT_EQ(bits(de), bits(0.0));
    }
  }
}

// ---------------------------------------------------------------------------
// The scan against energy(), bit for bit.

// Random tables of plausible size, asymmetric force constants of both signs,
// some deformed rows equal to equilibrium rows (zero differences).
void randomtables(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const double scale[kStepParams] = {0.5, 1.0, 3.4, 4.0, 8.0, 35.0};
  filltables(0.0);
  for (int t = 1; t <= kStepTypes; ++t)
    for (int k = 0; k < kStepParams; ++k) {
      EQ.row[t][k] = scale[k] * (1 + 0.2 * u(rng));
      for (int m = 0; m < kStepParams; ++m) FC.f[t][k][m] = 3.0 * u(rng) / (1 + k * m);
    }
  for (int i = 1; i <= kRows; ++i)
    for (int k = 0; k < kStepParams; ++k) DEF.row[i][k] = scale[k] * (1 + 0.3 * u(rng));
  for (int i = 5; i <= kRows; i += 17)
    for (int k = 0; k < kStepParams; ++k) DEF.row[i][k] = EQ.row[1 + i % 16][k];
}

// ACGT at random with a few -1 and 0 codes and one run of -1.
std::vector<basecode> randomsequence(std::mt19937_64& rng, int len) {
  std::vector<basecode> s(len + 1, 0);
  for (int p = 1; p <= len; ++p) {
    const unsigned r = rng() % 1000;
    s[p] = r < 4 ? -1 : r < 7 ? 0 : static_cast<basecode>(1 + r % 4);
  }
  for (int p = len / 3; p < len / 3 + 40 && p <= len; ++p) s[p] = -1;
  return s;
}

TEST(Scan, EqualsEnergyBitForBit) {
  std::mt19937_64 rng(12345);
  randomtables(rng);
  const int len = 9000;
  const auto seq = randomsequence(rng, len);
  // Chunk sizes that straddle the registers, the groups of registers in flight
  // and the kernels' passes (512 and 4096 windows).
  const int sizes[] = {1, 7, 64, 65, 13, 4099, 200, 9, 4096, 8, 63, 515};
  // The sliding kernels run n + lanes - 2 iterations in blocks of five: these n
  // leave each of 1 to 5 in the last block, with two lanes and with four.
  for (int n : {1, 2, 3, 4, 6, 147, 300}) {
    scanprep(ST, FC, DEF, EQ, n);
    const int last = len - n;  // last start offset
    std::vector<double> want(last + 1);
    for (int ipos = 0; ipos <= last; ++ipos) want[ipos] = energy(seq.data() + ipos, FC, DEF, EQ, n);
    for (ScanKernel k : runnablekernels()) {
      SCOPED_TRACE("n " + std::to_string(n) + " kernel " + std::to_string(k));
      std::vector<double> got(last + 2, -7.0);
      int s = 0;
      for (int ipos = 0; ipos <= last; ++s) {
        const int cnt = std::min(sizes[s % std::size(sizes)], last + 1 - ipos);
        scanenergies(ST, seq.data(), ipos, cnt, got.data() + ipos, k);
        ipos += cnt;
      }
      EXPECT_EQ(std::memcmp(got.data(), want.data(), want.size() * sizeof(double)), 0);
      EXPECT_EQ(got[last + 1], -7.0);  // nothing written past the last window
      int mismatches = 0;
      for (int ipos = 0; ipos <= last && mismatches < 5; ++ipos)
        if (bits(got[ipos]) != bits(want[ipos])) {
          ++mismatches;
          ADD_FAILURE() << "window " << ipos << ": " << got[ipos] << " != " << want[ipos];
        }
    }
  }
}

// The longest window fills the tables to their capacity.
TEST(Scan, LongestWindowEqualsEnergy) {
  std::mt19937_64 rng(99);
  randomtables(rng);
  for (int i = kRows + 1; i <= kHPRows; ++i)
    for (int k = 0; k < kStepParams; ++k) DEF.row[i][k] = DEF.row[1 + i % kRows][k];
  const int count = 41;
  std::vector<basecode> seq(kHPRows + count, 0);
  for (std::size_t p = 1; p < seq.size(); ++p) seq[p] = static_cast<basecode>(1 + rng() % 4);
  scanprep(ST, FC, DEF, EQ, kHPRows);
  for (ScanKernel k : runnablekernels()) {
    SCOPED_TRACE("kernel " + std::to_string(k));
    double got[count];
    scanenergies(ST, seq.data(), 0, count, got, k);
    for (int j = 0; j < count; ++j)
      ASSERT_EQ(bits(got[j]), bits(energy(seq.data() + j, FC, DEF, EQ, kHPRows))) << "window " << j;
  }
}

// The scan reads only seq[first+1 .. first+count+n-1]: the codes sit in a heap
// block of exactly that size, so the sanitizer build reports any other read.
TEST(Scan, ReadsOnlyTheCodesOfItsWindows) {
  std::mt19937_64 rng(777);
  randomtables(rng);
  for (int n : {2, 3, 147}) {
    for (int count : {1, 5, 8, 70, 4100}) {
      // Plain, then with other codes at the very first and the very last position.
      for (int variant = 0; variant < 3; ++variant) {
        auto full = randomsequence(rng, count + n - 1);
        if (variant == 1) full[1] = 0;
        if (variant == 2) full.back() = -1;
        std::vector<basecode> exact(full.begin() + 1, full.end());  // positions 1..count+n-1
        scanprep(ST, FC, DEF, EQ, n);
        for (ScanKernel k : runnablekernels()) {
          SCOPED_TRACE("n " + std::to_string(n) + " count " + std::to_string(count) + " variant " +
                       std::to_string(variant) + " kernel " + std::to_string(k));
          std::vector<double> got(count);
          scanenergies(ST, exact.data() - 1, 0, count, got.data(), k);
          for (int j = 0; j < count; ++j)
            ASSERT_EQ(bits(got[j]), bits(energy(full.data() + j, FC, DEF, EQ, n)))
                << "window " << j;
          if (variant == 1) {
            EXPECT_EQ(got[0], kBadWindowEnergy);
          }
          if (variant == 2) {
            EXPECT_EQ(got[count - 1], kBadWindowEnergy);
          }
        }
      }
    }
  }
}

}  // namespace
