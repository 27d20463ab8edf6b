// The ranking sort.
#include "ssort.h"

#include "records.h"

namespace {

template <bool Carry>
inline void exchange(double* X, std::int32_t* Y, int a, int b) {
  const double x = X[a];
  X[a] = X[b];
  X[b] = x;
  if constexpr (Carry) {
    const std::int32_t y = Y[a];
    Y[a] = Y[b];
    Y[b] = y;
  }
}

// The scans of a partition with pivot value T, from K (the last position that
// the upward scan has passed or exchanged) and L (the same for the downward
// scan), to their end: K and L where they crossed. Positions K+1..L-1 hold the
// keys they held when the partition began; X(K) <= T <= X(L), or a NaN there,
// so that neither scan runs past them.
template <bool Carry>
inline void scans(double* X, std::int32_t* Y, double T, int& K, int& L) {
  for (;;) {
    --L;
    while (X[L] > T) --L;
    ++K;
    while (X[K] < T) ++K;
    if (K > L) return;
    exchange<Carry>(X, Y, K, L);
  }
}

// Positions per block of the block scans.
constexpr int kBlock = 64;

// The same scans, block by block, while more than a block of positions lies
// between them; leaves K and L for scans() to finish, with the same exchanges
// made.
//
// The upward scan stops at each key that is not below T, the downward scan at
// each key that is not above T, and the i-th stop of one is exchanged with the
// i-th stop of the other as long as they have not crossed. Between its stops a
// scan passes only keys that no exchange has touched yet, so the stops can be
// found in advance, a block at a time and without a branch per key, and paired
// afterwards: the exchanges are the very ones the scans make, in the same
// order. A block of one side is taken only while it lies wholly below (above)
// the other side's, so no stop found in advance can belong past the crossing.
template <bool Carry>
void blockscans(double* X, std::int32_t* Y, double T, int& K, int& L) {
  int up[kBlock];    // stops of the upward scan found in advance
  int down[kBlock];  // stops of the downward scan found in advance
  int nup = 0, iup = 0, ndown = 0, idown = 0;
  int upend = K;    // the upward scan has looked at K+1..upend
  int downend = L;  // the downward scan has looked at downend..L-1
  for (;;) {
    if (iup == nup && downend - upend > kBlock) {
      nup = iup = 0;
      for (int p = upend + 1; p <= upend + kBlock; ++p) {
        up[nup] = p;
        nup += !(X[p] < T);
      }
      upend += kBlock;
    }
    if (idown == ndown && downend - upend > kBlock) {
      ndown = idown = 0;
      for (int p = downend - 1; p >= downend - kBlock; --p) {
        down[ndown] = p;
        ndown += !(X[p] > T);
      }
      downend -= kBlock;
    }
    if (iup == nup || idown == ndown) break;
    const int pairs = nup - iup < ndown - idown ? nup - iup : ndown - idown;
    for (int q = 0; q < pairs; ++q) exchange<Carry>(X, Y, up[iup + q], down[idown + q]);
    iup += pairs;
    idown += pairs;
  }
  // Resume each scan just before its next stop found in advance, or after all
  // it has looked at when it has none left: the keys it skips are those it
  // would pass (below T for the upward scan, above T for the downward one).
  K = iup < nup ? up[iup] - 1 : upend;
  L = idown < ndown ? down[idown] + 1 : downend;
}

// Ascending sort of X[1..N], N >= 1; returns the greatest number of pending
// segments. Blocks: SORT_BLOCKS.
template <bool Carry, bool Blocks>
int sortup(double* X, std::int32_t* Y, int N) {
  // Bounds of the pending segments, entries 1..M-1.
  int IL[kSortStack + 1];
  int IU[kSortStack + 1];
  int M = 1;
  int I = 1;
  int J = N;
  int depth = 0;
  for (;;) {
    while (J - I >= 1) {
      // Partition I..J around T, the middle key of X(I), X(IJ), X(J).
      int K = I;
      // 53 * (J - I) passes 2^31 for segments over 40 million keys.
      const int IJ = I + static_cast<int>((std::int64_t{53} * (J - I)) >> 7);
      double T = X[IJ];
      if (X[I] > T) {
        exchange<Carry>(X, Y, I, IJ);
        T = X[IJ];
      }
      int L = J;
      if (X[J] < T) {
        exchange<Carry>(X, Y, J, IJ);
        T = X[IJ];
        if (X[I] > T) {
          exchange<Carry>(X, Y, I, IJ);
          T = X[IJ];
        }
      }
      // Long segments go block by block, except where T is also the key at
      // both ends, as in a run of equal keys: the scans then stop at nearly
      // every key, without a branch mispredicted, and the plain scans are
      // faster.
      if (Blocks && J - I > 2 * kBlock && !(X[I] == T && X[J] == T))
        blockscans<Carry>(X, Y, T, K, L);
      scans<Carry>(X, Y, T, K, L);
      // The longer part waits, the right one when both are equally long.
      if (L - I > J - K) {
        IL[M] = I;
        IU[M] = L;
        I = K;
      } else {
        IL[M] = K;
        IU[M] = J;
        J = L;
      }
      if (M > depth) depth = M;
      ++M;
    }
    // A single key: take the next pending segment.
    --M;
    if (M == 0) return depth;
    I = IL[M];
    J = IU[M];
  }
}

void negate(double* X, int N) {
  for (int i = 1; i <= N; ++i) X[i] = -X[i];
}

}  // namespace

int ssortdepth(double* X, std::int32_t* Y, int N, int KFLAG, SortScans how) {
  if (N < 1) {
    putrec(kStdout, "A", "ERROR: SORT NEEDS POSITIVE VALUE");
    return 0;
  }
  if (KFLAG != 1 && KFLAG != 2 && KFLAG != -1 && KFLAG != -2) {
    putrec(kStdout, "A", "ERROR:SORT IMPROPER K VALUE");
    return 0;
  }
  if (KFLAG < 0) negate(X, N);
  const bool carry = KFLAG == 2 || KFLAG == -2;
  int depth;
  if (how == SORT_PLAIN)
    depth = carry ? sortup<true, false>(X, Y, N) : sortup<false, false>(X, nullptr, N);
  else
    depth = carry ? sortup<true, true>(X, Y, N) : sortup<false, true>(X, nullptr, N);
  if (KFLAG < 0) negate(X, N);
  return depth;
}

void ssort(double* X, std::int32_t* Y, int N, int KFLAG) { ssortdepth(X, Y, N, KFLAG); }
