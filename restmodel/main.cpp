// restmodel: the nucleosome-free model of a DNA sequence. Every base pair's
// record carries the equilibrium step parameters of its step type.
#include "commonsubs.h"

namespace {

// The run's tables, in static storage: zero at start, nothing allocated.
basecode SEQ[kCodeEntries + 1];
HPTable EQHP;
Text<25> FNIN;
Text<25> FNOUT;

}  // namespace

int main() {
  putrec(kStdout, "A", " equilibrium par filename: ");
  getrec(kStdin, TAKEUP, "A", FNIN);
  const int NEQ = gethp(FNIN, EQHP, SEQ);
  putrec(kStdout, "A,I8,2A", "    read ", NEQ, " equilib HPs from ", FNIN);

  putrec(kStdout, "A", " sequence file name: ");
  getrec(kStdin, TAKEUP, "A", FNIN);
  const int NBASES = getseq(FNIN, SEQ);
  putrec(kStdout, "A,I10,2A", "   read ", NBASES, " values from ", FNIN);

  putrec(kStdout, "A", " output file name: ");
  getrec(kStdin, TAKEUP, "A", FNOUT);
  putrec(kStdout, "2A", "   writing to ", FNOUT);

  opench(3, FNOUT, Mode::UNKNOWN);
  putmodel(3, NBASES, SEQ, EQHP);
  closech(3);
  endrun();
}
