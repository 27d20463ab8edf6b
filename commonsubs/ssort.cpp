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

// Ascending sort of X[1..N], N >= 1; returns the greatest number of pending
// segments.
template <bool Carry>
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
      // Now X(I) <= T <= X(J) (or a NaN stops the scan there): neither scan
      // runs past the segment, nor past the keys just exchanged.
      for (;;) {
        --L;
        while (X[L] > T) --L;
        ++K;
        while (X[K] < T) ++K;
        if (K > L) break;
        exchange<Carry>(X, Y, K, L);
      }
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

int ssortdepth(double* X, std::int32_t* Y, int N, int KFLAG) {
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
  const int depth = carry ? sortup<true>(X, Y, N) : sortup<false>(X, nullptr, N);
  if (KFLAG < 0) negate(X, N);
  return depth;
}

void ssort(double* X, std::int32_t* Y, int N, int KFLAG) { ssortdepth(X, Y, N, KFLAG); }
