// One placement request of arrayrank: the occupancy of the base pairs, ranked
// placement or homogeneous spacing, and the three files it writes in the
// working directory:
//   wdna.par  the model of the sequence with the nucleosomes in place;
//   wdna.dat  per base pair j (I8,2F10.4): j, ETOT(j), and ETOT(s) when j lies
//             in the model's run that starts at s, else 0.0;
//   wdna.rnk  per nucleosome placed by rank (I8,F10.4): its rank and energy.
// The files are opened on channels 2, 3 and 4 at the start of every request
// and closed at its end. Each is written from its start, and its first record
// cuts off what the old file held beyond it, so a file that gets no record in
// a request keeps what it held.
#pragma once

#include <cstdint>

#include "commonsubs.h"

// The tables a request reads, as the program holds them (all 1-based).
struct ArrayTables {
  const basecode* SEQ;        // 1..NBASES+1
  const HPTable* EQHP;        // rows 1..16
  const HPTable* DEFHP;       // rows 2..NDEF
  const double* ETOT;         // 1..NBASES: energy of a nucleosome starting there
  const std::int32_t* ORDER;  // 1..NENERGY: start of each rank, lowest energy first,
                              // each 1..NBASES - NDEF + 1
  int NDEF;                   // base pairs of one nucleosome
  int NBASES;                 // base pairs of the sequence
  int NENERGY;                // start positions ranked: NBASES - NDEF + 1
};

// The whole request: clears OCCUPIED[1..NBASES], opens the three files, places
// (ranked when inuc is above 0, homogeneous spacing otherwise), writes the
// model and wdna.dat unless the ranks ran out, and closes the files.
void request(std::int32_t inuc, std::int32_t ilink, const ArrayTables& t, bool* OCCUPIED);

// Ranked placement: walks ranks 1..NENERGY from the first and places each
// candidate ISTART = ORDER(IRANK) whose window N1 = ISTART - ilink to
// N2 = ISTART + NDEF + ilink lies on the sequence and holds no set flag (a
// window with N2 below N1 is not looked at), setting the flags of
// ISTART..ISTART+NDEF-1 and writing its wdna.rnk record on channel 4, until
// inuc are placed. A window that leaves the sequence is reported ("N1 too low:
// continuing", "N2 too hi: continuing"). Returns the number placed; when it is
// below inuc the ranks ran out, and the two run-out lines have been written.
int placeranked(std::int32_t inuc, std::int32_t ilink, const ArrayTables& t, bool* OCCUPIED);

// Homogeneous spacing (inuc below 1): base pairs 1..1-inuc stay free; then L free, NDEF set,
// L free, again and again, the pattern ending at NBASES (L is ilink when
// positive, else 0). Nucleosome k starts at 2 - inuc + L + k(NDEF + 2L).
// Nothing is placed when NDEF is below 1.
void placehomogeneous(std::int32_t inuc, std::int32_t ilink, int NDEF, int NBASES, bool* OCCUPIED);

// Whether base pairs N1..N2 (on the sequence) hold no set flag, where every
// set flag lies in a span of NDEF set flags (ranked placement sets no other).
// Looks at N1, N1 + NDEF, N1 + 2 NDEF, ... and N2, and stops at the first set
// flag: a few flags a window, not all of them. True when N2 is below N1 or
// NDEF below 1 (no flag is ever set then).
bool windowfree(const bool* OCCUPIED, std::int64_t N1, std::int64_t N2, int NDEF);

// "writing helical parm headers", then the model on channel 3 and wdna.dat on
// channel 2, record j of each in the same pass.
void putarrays(const ArrayTables& t, const bool* OCCUPIED);
