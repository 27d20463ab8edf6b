// Deformation energy of the deformed set laid on a window of the sequence, and
// the scan that gives it for every window of a sequence.
//
// Arithmetic: one double operation at a time in the order below, rounded to
// nearest, no fused multiply-add (the build uses -ffp-contract=off). For each
// step i = 2..n of the window, t the step type of bases i-1 and i,
//   d(k) = def.row[i][k] - eq.row[t][k]                      k = 0..5
//   E = E + ((0.5 * fc.f[t][k][m]) * d(k)) * d(m)            k outer, m inner
// from E = 0.0: 36 additions per step into the one running sum.
#pragma once

#include <cstddef>

#include "bases.h"

// Energy of a window that holds a code other than 1..4 (A, C, G, T), when it
// has at least one step: the largest value every energy field can show, so that
// such windows rank after every real one.
inline constexpr double kBadWindowEnergy = 99999.9999;

// win is 1-based like SEQ: win[1] .. win[n] are the window's bases (pass
// SEQ + IPOS for the window that starts at base pair IPOS + 1). def rows 2..n
// are the deformed steps (row 1 is never read), eq rows 1..16 the equilibrium
// step types. n at most kHPRows. n < 2 gives 0.0 and reads nothing; a window
// with any code outside 1..4 gives kBadWindowEnergy and reads no table row of
// that code's step.
double energy(const basecode* win, const FCTable& fc, const HPTable& def, const HPTable& eq, int n);

// The same with the diagonal constants alone:
//   E = E + (d(k) * d(k)) * (0.5 * fc.f[t][k][k])            k = 0..5
double diagenergy(const basecode* win, const FCTable& fc, const HPTable& def, const HPTable& eq,
                  int n);

// ---------------------------------------------------------------------------
// The scan: energy() of many neighbouring windows, bit for bit, fast.
//
// scanprep forms once every term ((0.5 * F(t,k,m)) * d(k)) * d(m) of every
// (window step i, step type t) pair, with exactly the operations energy() uses.
// scanenergies then adds, for each window, its 36 x (n-1) terms in energy()'s
// order into that window's own running sum, many windows side by side. Nothing
// is regrouped and no window's sum is derived from a neighbour's.
//
// Usage (posenergy keeps its tables in its reservation, sized by scantermbytes
// and scanslidebytes, in place of a ScanStore):
//   static ScanStore STORE;                      // 120 MB of static storage; only
//   ScanTerms& ST = STORE.terms;                 // what NDEF needs is touched
//   scanprep(ST, FC, DEFHP, EQHP, NDEF);
//   double E[kScanChunk];
//   for (int ipos = 0; ipos <= LAST; ipos += kScanChunk) {
//     const int cnt = min(kScanChunk, LAST - ipos + 1);
//     scanenergies(ST, SEQ, ipos, cnt, E);       // E[j] == energy(SEQ + ipos + j, ...)
//     ... write records ipos .. ipos + cnt - 1 ...
//   }

inline constexpr int kScanTerms = kStepParams * kStepParams;  // 36, j = 6*k + m

// The sliding table (see ScanTerms::slide): one 64-byte line of kSlideWidth
// steps per (block, step type, term), read by vectors of up to kSlideLanes
// windows, kSlideSteps steps per block.
inline constexpr int kSlideWidth = 8;
inline constexpr int kSlideLanes = 4;
inline constexpr int kSlideSteps = kSlideWidth - kSlideLanes + 1;

// Blocks of the sliding table for windows of up to `rows` base pairs.
constexpr int scanblocks(int rows) { return (rows + kSlideLanes - 2 + kSlideSteps - 1) / kSlideSteps; }
inline constexpr int kSlideBlocks = scanblocks(kHPRows);

// The scan's tables for windows of up to `rows` base pairs, in storage the
// caller owns (a ScanStore, or a program's reservation).
struct ScanTerms {
  int n = 0;     // window length given to scanprep
  int rows = 0;  // the longest window the tables hold
  // term[i][j][t-1] for window step i = 2..n, term j, step type t = 1..16: the 16
  // step types of one term side by side (two 64-byte lines). Rows 0..rows,
  // 64-byte aligned.
  double (*term)[kScanTerms][kStepTypes] = nullptr;
  // The same terms for the sliding kernels, latest step first:
  // slide[b][t-1][j][c] is term j of step type t at window step
  // i = 2 + kSlideSteps*b + kSlideSteps-1 - c, and -0.0 where i lies outside
  // 2..n. Blocks 0 .. (n + kSlideLanes - 3) / kSlideSteps are filled, of
  // scanblocks(rows); 64-byte aligned.
  double (*slide)[kStepTypes][kScanTerms][kSlideWidth] = nullptr;
};

// Bytes of the two tables for windows of up to `rows` base pairs.
constexpr std::size_t scantermbytes(int rows) {
  return (static_cast<std::size_t>(rows) + 1) * sizeof(double[kScanTerms][kStepTypes]);
}
constexpr std::size_t scanslidebytes(int rows) {
  return static_cast<std::size_t>(scanblocks(rows)) * sizeof(double[kStepTypes][kScanTerms][kSlideWidth]);
}

// Static storage for windows of every length the deformed set can have.
struct ScanStore {
  alignas(64) double term[kHPRows + 1][kScanTerms][kStepTypes];
  alignas(64) double slide[kSlideBlocks][kStepTypes][kScanTerms][kSlideWidth];
  ScanTerms terms{0, kHPRows, term, slide};
  ScanStore() = default;
  ScanStore(const ScanStore&) = delete;
  ScanStore& operator=(const ScanStore&) = delete;
};

// Fills st for windows of length n (rows 2..n only). n at most st.rows. The
// tables are read as energy() reads them; n < 2 reads none.
void scanprep(ScanTerms& st, const FCTable& fc, const HPTable& def, const HPTable& eq, int n);

// Which adding kernel scanenergies uses. All give the same bits.
enum ScanKernel {
  SCAN_AUTO,      // the fastest this processor runs: SCAN_AVX512, else SCAN_AVX,
                  // else SCAN_VECTOR
  SCAN_PORTABLE,  // plain C++, eight scalar sums in flight
  SCAN_VECTOR,    // plain C++ sliding kernel, two windows per 16-byte vector
                  // (SSE2 on x86-64, NEON on 64-bit ARM)
  SCAN_AVX,       // the sliding kernel, four windows per ymm register (AVX)
  SCAN_AVX512,    // eight windows per zmm register, each lane picking its step
                  // type's term with a table lookup (AVX-512 F)
};

// Whether this processor can run kernel k: SCAN_AUTO, SCAN_PORTABLE and
// SCAN_VECTOR always, SCAN_AVX and SCAN_AVX512 on x86 processors that have them.
bool scankernelok(ScanKernel k);

// A good number of windows per scanenergies call: a chunk's energies (32 KB)
// are still in the cache when its records are written.
inline constexpr int kScanChunk = 4096;

// out[j] = energy(seq + first + j, fc, def, eq, n) for j = 0 .. count-1, with
// the tables and n given to scanprep: windows that hold a code other than 1..4
// give kBadWindowEnergy, and n < 2 gives 0.0 everywhere. Reads
// seq[first+1 .. first+count+n-1] only (nothing when n < 2) and writes
// out[0 .. count-1]; any count works. Allocates nothing (about 20 KB of stack).
// A kernel this processor cannot run is replaced by SCAN_PORTABLE.
void scanenergies(const ScanTerms& st, const basecode* seq, int first, int count, double* out,
                  ScanKernel kernel = SCAN_AUTO);
