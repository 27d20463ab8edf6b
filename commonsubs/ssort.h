// The ranking sort: sorts keys in place and carries an array of positions along
// with them.
//
// Keys X[1..N] end in ascending order (KFLAG 1 or 2) or descending order (KFLAG
// -1 or -2); with |KFLAG| = 2 the carried values Y[1..N] are exchanged exactly as
// the keys are, so each ends beside the key it started beside. With |KFLAG| = 1,
// Y is neither read nor written (it may be null). Element 0 of either table is
// never touched.
//
// The sort is not stable, and the order in which equal keys end up is part of
// the result (arrayrank places the first of several equal energies first). It
// comes from these steps, which the code follows one for one:
//   - descending order negates every key, sorts ascending and negates back;
//   - a segment I..J of two or more keys is partitioned around the key at
//     IJ = I + floor(53 * (J - I) / 128) (the split ratio 0.4140625 for every
//     partition): if X(I) > T exchange I and IJ; if X(J) < T exchange J and IJ
//     and then, if X(I) > T, I and IJ, T being re-read from IJ after each
//     exchange; then L from J scans down while X(L) > T, K from I scans up while
//     X(K) < T (keys equal to T stop both scans), K and L are exchanged while
//     K <= L, and the scans resume;
//   - of the two parts I..L and K..J the one with more keys waits on the stack
//     (the right one when both are equally long) and the other is partitioned
//     next; a segment of one key pops the stack. There is no insertion-sort
//     pass for short segments.
// Comparisons are exact and strict. Keys that are NaN stop both scans, like
// keys equal to T; the sort then still ends, reads nothing outside X[1..N] and
// keeps the carried values beside their keys, but the keys are not in order.
//
// Bad arguments write one line on standard output and change nothing:
//   N < 1 (tested first)          "ERROR: SORT NEEDS POSITIVE VALUE"
//   |KFLAG| neither 1 nor 2       "ERROR:SORT IMPROPER K VALUE"
//
// Nothing is allocated and nothing is kept between calls. The segments that wait
// are at most floor(log2 N) (the part worked on next is never longer than half
// its segment), at most 30 for any N: the stack's 64 entries never run out.
#pragma once

#include <cstdint>

inline constexpr int kSortStack = 64;  // pending segments the sort can hold

void ssort(double* X, std::int32_t* Y, int N, int KFLAG);

// How the scans of a partition run. Both make the same exchanges in the same
// order, so both give the same result to the bit.
enum SortScans {
  SORT_BLOCKS,  // long segments: the stops of each scan found a block at a time
                // without a branch per key, then exchanged pairwise
  SORT_PLAIN,   // key by key, as the steps above read
};

// For tests and benchmarks: ssort itself (SORT_BLOCKS), which also returns the
// greatest number of segments that waited on the stack at once (0 when N <= 1
// or the arguments are refused). The stack's capacity takes part in no
// decision, and how the scans run changes no exchange.
int ssortdepth(double* X, std::int32_t* Y, int N, int KFLAG, SortScans how = SORT_BLOCKS);
