// Times the energy profile of a chromosome-sized sequence: one energy() call per
// window against scanenergies() with each kernel this processor runs, checks
// that every window's energy has the same bits, and prints the times.
//
// Inputs are made here: a 4,999,999-base-pair random sequence with a few runs
// of N, a 147-base-pair deformed set, an equilibrium table and symmetric
// positive-definite force constants, all of plausible magnitude.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "energy.h"

namespace {

constexpr int kBases = 4'999'999;
constexpr int kDef = 147;
constexpr int kWindows = kBases - kDef + 1;

basecode SEQ[kBases + 2];
HPTable EQ;
HPTable DEF;
FCTable FC;
ScanStore STORE;
ScanTerms& ST = STORE.terms;
double EREF[kWindows];
double EFAST[kWindows];

// Typical step parameters: Shift, Slide, Rise (lengths), Tilt, Roll, Twist (degrees).
constexpr double kMean[kStepParams] = {0.0, 0.0, 3.35, 0.0, 3.0, 34.5};
constexpr double kSpread[kStepParams] = {0.4, 0.6, 0.2, 3.0, 6.0, 4.0};
// Scale of the force constants of each parameter (energy per unit squared).
constexpr double kStiff[kStepParams] = {1.5, 2.5, 8.0, 0.04, 0.025, 0.06};

void makeinputs() {
  std::mt19937_64 rng(20240601);
  std::uniform_int_distribution<int> base(1, 4);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::uniform_real_distribution<double> pos(0.0, 1.0);

  for (int p = 1; p <= kBases; ++p) SEQ[p] = static_cast<basecode>(base(rng));
  // A few unsequenced stretches, as a chromosome assembly has.
  for (int run = 0; run < 5; ++run) {
    const int at = 1 + static_cast<int>(pos(rng) * (kBases - 1000));
    for (int p = at; p < at + 200; ++p) SEQ[p] = -1;
  }

  for (int t = 1; t <= kStepTypes; ++t)
    for (int k = 0; k < kStepParams; ++k) EQ.row[t][k] = kMean[k] + 0.3 * kSpread[k] * u(rng);
  for (int i = 1; i <= kDef; ++i)
    for (int k = 0; k < kStepParams; ++k) DEF.row[i][k] = kMean[k] + kSpread[k] * u(rng);

  // F = S (B B^T + I/2) S with S = diag(sqrt(stiffness)): symmetric positive definite.
  for (int t = 1; t <= kStepTypes; ++t) {
    double b[kStepParams][kStepParams];
    for (auto& r : b)
      for (double& x : r) x = 0.5 * u(rng);
    for (int k = 0; k < kStepParams; ++k)
      for (int m = 0; m <= k; ++m) {
        double s = k == m ? 0.5 : 0.0;
        for (int q = 0; q < kStepParams; ++q) s += b[k][q] * b[m][q];
        const double f = std::sqrt(kStiff[k] * kStiff[m]) * s;
        FC.f[t][k][m] = f;
        FC.f[t][m][k] = f;
      }
  }
}

// Each way is timed several times and the best run counts: other work on the
// machine only ever makes a run slower.
constexpr int kRefRuns = 3;
constexpr int kFastRuns = 5;

void straightscan() {
  for (int ipos = 0; ipos < kWindows; ++ipos) EREF[ipos] = energy(SEQ + ipos, FC, DEF, EQ, kDef);
}

// As posenergy runs it: the terms formed once, then chunk after chunk.
void fastscan(ScanKernel k) {
  scanprep(ST, FC, DEF, EQ, kDef);
  for (int ipos = 0; ipos < kWindows; ipos += kScanChunk) {
    const int cnt = kWindows - ipos < kScanChunk ? kWindows - ipos : kScanChunk;
    scanenergies(ST, SEQ, ipos, cnt, EFAST + ipos, k);
  }
}

template <class Run>
double besttime(int runs, Run run) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    const auto a = std::chrono::steady_clock::now();
    run();
    const auto b = std::chrono::steady_clock::now();
    const double s = std::chrono::duration<double>(b - a).count();
    if (s < best) best = s;
  }
  return best;
}

}  // namespace

int main() {
  makeinputs();
  const double tref = besttime(kRefRuns, straightscan);
  int bad = 0;
  for (double e : EREF) bad += e == kBadWindowEnergy;
  std::printf("sequence %d bp, deformed set %d bp: %d windows (%d hold a non-ACGT base)\n", kBases,
              kDef, kWindows, bad);
  std::printf("best of %d runs (straightforward) and %d runs (scan)\n", kRefRuns, kFastRuns);
  std::printf("  one energy() call per window  %8.3f s\n", tref);

  struct Kernel {
    ScanKernel k;
    const char* name;
    double best = 1e300, worst = 0.0;
    bool same = true;
  };
  Kernel kernels[] = {{SCAN_PORTABLE, "portable"},
                      {SCAN_VECTOR, "vector"},
                      {SCAN_AVX, "avx"},
                      {SCAN_AVX512, "avx512"}};
  // The kernels take turns, so that a slow spell of the machine falls on all of
  // them alike.
  for (int r = 0; r < kFastRuns; ++r)
    for (Kernel& kr : kernels) {
      if (!scankernelok(kr.k)) continue;
      std::memset(EFAST, 0, sizeof EFAST);
      const double t = besttime(1, [&] { fastscan(kr.k); });
      kr.best = t < kr.best ? t : kr.best;
      kr.worst = t > kr.worst ? t : kr.worst;
      kr.same = kr.same && std::memcmp(EREF, EFAST, sizeof EREF) == 0;
    }
  const double tportable = kernels[0].best;
  int status = 0;
  for (const Kernel& kr : kernels) {
    if (!scankernelok(kr.k)) {
      std::printf("  scanenergies, %-8s       not run: this processor lacks it\n", kr.name);
      continue;
    }
    std::printf(
        "  scanenergies, %-8s       %8.3f s  %6.1f times faster, %4.1f times portable  "
        "(slowest run %.3f s)  %s\n",
        kr.name, kr.best, tref / kr.best, tportable / kr.best, kr.worst,
        kr.same ? "same bits" : "DIFFERENT BITS");
    if (!kr.same) status = 1;
  }
  return status;
}
