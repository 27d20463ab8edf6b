// arrayrank: nucleosome arrays on a DNA sequence. Ranks the start positions of
// a sequence by the energies of its energy file, then answers placement
// requests until one can no longer be read: a count above 0 places that many
// nucleosomes greedily from the lowest energy up, each with a free linker
// around it; a count below 1 lays nucleosomes out at a homogeneous spacing.
// Each request writes wdna.par, wdna.dat and, when ranked, wdna.rnk.
#include "commonsubs.h"
#include "placement.h"

namespace {

// The run's tables. SEQ .. ORDER are reserved at start-up (tables.h), entries
// 0..CAPACITY, at the capacity the memory limits leave: zero at start,
// costing memory only once touched, each ending at a guard page. At full
// capacity they pass 2 GiB, more than static data of the default code model
// can address.
basecode* SEQ;            // by base pair
bool* OCCUPIED;           // by base pair
double* ETOT;             // by start position
double* ETMP;             // by start position, the sort keys
std::int32_t* ORDER;      // by rank, the start of each
HPTable EQHP;
HPTable DEFHP;
Text<25> FNIN;

}  // namespace

int main() {
  Table reserved[] = {entriesof(SEQ), entriesof(OCCUPIED), entriesof(ETOT), entriesof(ETMP), entriesof(ORDER)};
  // One capacity for all: ETOT is read by base pair as well (wdna.dat), and
  // with NDEF 0 there is one start position more than base pairs.
  static_assert(kEnergyEntries == kCodeEntries);
  const int CAPACITY = reservetables(reserved, kCodeEntries, kLeastEntries);

  putrec(kStdout, "A", " equilibrium par filename: ");
  getrec(kStdin, TAKEUP, "A", FNIN);
  const std::int32_t NEQ = gethp(FNIN, EQHP, SEQ);
  putrec(kStdout, "A,I8,2A", "    read ", NEQ, " equilib HPs from ", FNIN);
  putrec(kStdout, "A", "read eq.par");

  putrec(kStdout, "A", " deformed par filename: ");
  getrec(kStdin, TAKEUP, "A", FNIN);
  const std::int32_t NDEF = gethp(FNIN, DEFHP, SEQ);
  putrec(kStdout, "A,I8", "    read deformed HPs: ", NDEF);
  putrec(kStdout, "A", "read def.par");

  putrec(kStdout, "A", " sequence filename: ");
  getrec(kStdin, TAKEUP, "A", FNIN);
  const std::int32_t NBASES = getseq(FNIN, SEQ, CAPACITY - 1);
  putrec(kStdout, "A,I8", "   read  bases: ", NBASES);
  putrec(kStdout, "A", "read seq.txt");

  putrec(kStdout, "A", " Energy file name: ");
  getrec(kStdin, TAKEUP, "A", FNIN);
  const std::int32_t NENERGY = gete(FNIN, ETOT, CAPACITY);
  putrec(kStdout, "A,I8,2A", "    read ", NENERGY, " energies from ", FNIN);

  // One energy per start position, or nothing is ranked.
  if (NBASES - NDEF + 1 != NENERGY) {
    putrec(kStdout, "A,3I8", "Error: read energy", NENERGY, NBASES, NDEF);
    endrun();
  }

  for (int j = 1; j <= NENERGY; ++j) {
    ETMP[j] = ETOT[j];
    ORDER[j] = j;
  }
  putrec(kStdout, "A,$", "ranking..");
  ssort(ETMP, ORDER, NENERGY, 2);
  putrec(kStdout, "A", "Done Ranking");

  const ArrayTables tables{SEQ, &EQHP, &DEFHP, ETOT, ORDER, NDEF, NBASES, NENERGY};
  std::int32_t inuc = 0;
  std::int32_t ilink = 0;
  for (;;) {
    putrec(kStdout, "A", " input inuc and ilink");
    getrec(kStdin, TAKEUP, "I8", inuc);
    // A linker line that cannot be read (end of input, no integer) ends the run.
    if (getrec(kStdin, TAKEUP, "I8", ilink) != 0) break;
    putrec(kStdout, "A,2I8", "Attempting inuc: ilink: ", inuc, ilink);
    request(inuc, ilink, tables, OCCUPIED);
  }
  endrun();
}
