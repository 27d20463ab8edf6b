// restmodel: the nucleosome-free model of a DNA sequence. Every base pair's
// record carries the equilibrium step parameters of its step type.
#include "commonsubs.h"

namespace {

// The run's tables: zero at start, nothing allocated. SEQ is reserved at
// start-up, entries 0..CAPACITY, at the capacity the memory limits leave
// (tables.h); the rest is static.
basecode* SEQ;
HPTable EQHP;
Text<25> FNIN;
Text<25> FNOUT;

}  // namespace

int main() {
  Table reserved[] = {entriesof(SEQ)};
  const int CAPACITY = reservetables(reserved, kCodeEntries, kLeastEntries);

  putrec(kStdout, "A", " equilibrium par filename: ");
  getrec(kStdin, TAKEUP, "A", FNIN);
  const int NEQ = gethp(FNIN, EQHP, SEQ);
  putrec(kStdout, "A,I8,2A", "    read ", NEQ, " equilib HPs from ", FNIN);

  putrec(kStdout, "A", " sequence file name: ");
  getrec(kStdin, TAKEUP, "A", FNIN);
  const int NBASES = getseq(FNIN, SEQ, CAPACITY - 1);
  putrec(kStdout, "A,I10,2A", "   read ", NBASES, " values from ", FNIN);

  putrec(kStdout, "A", " output file name: ");
  getrec(kStdin, TAKEUP, "A", FNOUT);
  putrec(kStdout, "2A", "   writing to ", FNOUT);

  opench(3, FNOUT, Mode::UNKNOWN);
  putmodel(3, NBASES, SEQ, EQHP);
  closech(3);
  endrun();
}
