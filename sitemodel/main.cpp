// sitemodel: the model of a DNA sequence with a nucleosome at each start site
// the user types: equilibrium step parameters outside the nucleosomes, the
// deformed set's inside them.
#include "commonsubs.h"

namespace {

// The run's tables: zero at start, nothing allocated. SEQ and OCCUPIED are
// reserved at start-up, entries 0..CAPACITY, at the capacity the memory
// limits leave (tables.h); the rest is static.
basecode* SEQ;
bool* OCCUPIED;
HPTable EQHP;
HPTable DEFHP;
Text<25> FNIN;
Text<25> FNOUT;

// Start sites, one per line, until a negative one: each site 1..NBASES is
// flagged, a larger one is refused with a message, 0 (an empty line, or one
// that holds no integer) is passed over. The end of standard input, or a line
// that cannot be read at all, ends the list as a negative site would.
void readsites(int NBASES) {
  std::int32_t ISITE = 0;
  for (;;) {
    const int status = getrec(kStdin, TAKEUP, "I8,$", ISITE);
    if (status != 0 && status != F_CONVERT) return;
    if (ISITE < 0) return;
    if (ISITE > NBASES) {
      putrec(kStdout, "A", "   location out of range");
      putrec(kStdout, "A,I8", "   max allowed", NBASES);
    } else if (ISITE > 0) {
      OCCUPIED[ISITE] = true;
    }
  }
}

}  // namespace

int main() {
  Table reserved[] = {entriesof(SEQ), entriesof(OCCUPIED)};
  const int CAPACITY = reservetables(reserved, kCodeEntries, kLeastEntries);

  putrec(kStdout, "A", " equilibrium par filename: ");
  getrec(kStdin, TAKEUP, "A", FNIN);
  const int NEQ = gethp(FNIN, EQHP, SEQ);
  putrec(kStdout, "A,I8,2A", "    read ", NEQ, " equilib HPs from ", FNIN);

  putrec(kStdout, "A", " deformed par filename: ");
  getrec(kStdin, TAKEUP, "A", FNIN);
  const int NDEF = gethp(FNIN, DEFHP, SEQ);
  putrec(kStdout, "A,I8", "    read deformed HPs: ", NDEF);

  putrec(kStdout, "A", " sequence file name: ");
  getrec(kStdin, TAKEUP, "A", FNIN);
  const int NBASES = getseq(FNIN, SEQ, CAPACITY - 1);
  putrec(kStdout, "A,I10,2A", "   read ", NBASES, " values from ", FNIN);
  for (int i = 1; i <= NBASES; ++i) OCCUPIED[i] = false;

  putrec(kStdout, "A", " input the nucleosome start sites: ");
  putrec(kStdout, "A", "   a negative value ends input ");
  readsites(NBASES);

  putrec(kStdout, "A", " output file name: ");
  getrec(kStdin, TAKEUP, "A", FNOUT);
  putrec(kStdout, "2A", "   writing to ", FNOUT);

  opench(3, FNOUT, Mode::UNKNOWN);
  putmodel(3, NBASES, SEQ, OCCUPIED, EQHP, DEFHP, NDEF);
  closech(3);
  endrun();
}
