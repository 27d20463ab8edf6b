// One placement request of arrayrank: occupancy, ranked placement, homogeneous
// spacing and the three output files.
#include "placement.h"

#include <cstring>

#include "datrecord.h"

namespace {

// wdna.dat a block at a time: the run start of each base pair, the records.
constexpr int kDatBlock = 2048;
std::int32_t gRunStart[kDatBlock];
char gDatStage[kDatBlock * kDatRecord];
constexpr int kAhead = 16;  // candidates between a prefetch and its test

// Flags of base pairs from..to (both on the sequence), set or cleared.
void setflags(bool* OCCUPIED, std::int64_t from, std::int64_t to, bool value) {
  if (to >= from) std::memset(OCCUPIED + from, value ? 1 : 0, static_cast<std::size_t>(to - from + 1));
}

}  // namespace

bool windowfree(const bool* OCCUPIED, std::int64_t N1, std::int64_t N2, int NDEF) {
  if (N2 < N1 || NDEF < 1) return true;
  // A span of NDEF flags that reaches into N1..N2 holds N1, or N2, or lies
  // between them and then holds exactly one of N1 + k NDEF: those are the
  // base pairs to look at, in order, up to the first set flag.
  for (std::int64_t k = N1; k < N2; k += NDEF)
    if (OCCUPIED[k]) return false;
  return !OCCUPIED[N2];
}

int placeranked(std::int32_t inuc, std::int32_t ilink, const ArrayTables& t, bool* OCCUPIED) {
  std::int32_t NPLACED = 0;
  // Every rank is a candidate, the highest-energy one included.
  for (std::int32_t IRANK = 1; IRANK <= t.NENERGY; ++IRANK) {
    // Ranks visit the sequence at random: ask for the flags a few
    // candidates ahead while this one is tested.
    if (IRANK + kAhead <= t.NENERGY) {
      const std::int64_t ahead = static_cast<std::int64_t>(t.ORDER[IRANK + kAhead]) - ilink;
      if (ahead >= 1 && ahead <= t.NBASES) __builtin_prefetch(OCCUPIED + ahead);
    }
    const std::int32_t ISTART = t.ORDER[IRANK];
    // 64-bit: no linker length an I8 field can carry overflows the window ends.
    const std::int64_t N1 = static_cast<std::int64_t>(ISTART) - ilink;
    const std::int64_t N2 = static_cast<std::int64_t>(ISTART) + t.NDEF + ilink;
    if (N1 < 1) {
      putrec(kStdout, "A", "N1 too low: continuing");
    } else if (N2 > t.NBASES) {
      putrec(kStdout, "A", "N2 too hi: continuing");
    } else if (windowfree(OCCUPIED, N1, N2, t.NDEF)) {
      ++NPLACED;
      // ISTART + NDEF - 1 is at most NBASES: ISTART is at most NENERGY.
      setflags(OCCUPIED, ISTART, static_cast<std::int64_t>(ISTART) + t.NDEF - 1, true);
      putrec<"I8,F10.4">(4, IRANK, t.ETOT[ISTART]);
      if (NPLACED >= inuc) return NPLACED;
    }
  }
  putrec(kStdout, "A,I8,A", "Only room for ", NPLACED, "nucs");
  putrec(kStdout, "A", "Try fewer nucs or shorter linker");
  return NPLACED;
}

void placehomogeneous(std::int32_t inuc, std::int32_t ilink, int NDEF, int NBASES, bool* OCCUPIED) {
  putrec(kStdout, "A", "Homogenous Spacing: Lk-Nuc-Lk-Nuc-Lk");
  // A cycle without flags (NDEF below 1) places nothing, however far it gets;
  // one that advances by no base pair at all would never end.
  if (NDEF < 1) return;
  const std::int64_t L = ilink > 0 ? ilink : 0;
  const std::int64_t p = 1 - static_cast<std::int64_t>(inuc);  // last base pair of the offset
  // Each cycle: L free, NDEF set, L free, the pattern ending at NBASES.
  for (std::int64_t s = p + L + 1; s <= NBASES; s += NDEF + 2 * L) {
    const std::int64_t last = s + NDEF - 1;
    setflags(OCCUPIED, s, last < NBASES ? last : NBASES, true);
  }
}

void putarrays(const ArrayTables& t, const bool* OCCUPIED) {
  putrec(kStdout, "A", "writing helical parm headers");
  // The hook notes the run of each base pair; the wdna.dat records are formed
  // and handed to channel 2 a block at a time. The first block is record 1
  // alone, so a wdna.dat that cannot be written ends the run at its first
  // record, as wdna.par would.
  std::int32_t first = 1;
  int count = 0;
  DatRun run;
  const auto handover = [&] {
    putdatblock(gDatStage, first, count, gRunStart, t.ETOT, run);
    putformatted(2, gDatStage, count * kDatRecord);
    first += count;
    count = 0;
  };
  putmodel(3, t.NBASES, t.SEQ, OCCUPIED, *t.EQHP, *t.DEFHP, t.NDEF, [&](int i, int s) {
    gRunStart[count++] = s;
    if (count == kDatBlock || i == 1) handover();
  });
  if (count > 0) handover();
}

void request(std::int32_t inuc, std::int32_t ilink, const ArrayTables& t, bool* OCCUPIED) {
  setflags(OCCUPIED, 1, t.NBASES, false);
  // Whether an open succeeded is not looked at here: a write to a channel
  // whose open failed ends the run with that open's failure.
  opench(2, "wdna.dat", Mode::UNKNOWN);
  opench(3, "wdna.par", Mode::UNKNOWN);
  opench(4, "wdna.rnk", Mode::UNKNOWN);
  bool placed = true;
  if (inuc > 0) {
    placed = placeranked(inuc, ilink, t, OCCUPIED) >= inuc;
  } else {
    placehomogeneous(inuc, ilink, t.NDEF, t.NBASES, OCCUPIED);
  }
  if (placed) putarrays(t, OCCUPIED);
  closech(2);
  closech(3);
  closech(4);
}
