// The straightforward posenergy: the same dialogue, one energy() call per
// window. The benchmark compares its energy file with posenergy's byte for byte.
#include "commonsubs.h"

namespace {
basecode SEQ[kCodeEntries + 1];
HPTable EQHP;
HPTable DEFHP;
FCTable FC;
Text<25> FNIN;
Text<25> FNOUT;
}  // namespace

int main() {
  putrec(kStdout, "A", " equilibrium par filename: ");
  getrec(kStdin, TAKEUP, "A", FNIN);
  gethp(FNIN, EQHP, SEQ);
  putrec(kStdout, "A", " deformed par filename: ");
  getrec(kStdin, TAKEUP, "A", FNIN);
  const int NDEF = gethp(FNIN, DEFHP, SEQ);
  putrec(kStdout, "A", " force constants filename: ");
  getrec(kStdin, TAKEUP, "A", FNIN);
  if (getfc(FNIN, FC) == kStepTypes) {
    putrec(kStdout, "A", " sequence filename: ");
    getrec(kStdin, TAKEUP, "A", FNIN);
    const int NBASES = getseq(FNIN, SEQ);
    putrec(kStdout, "A", " Energy output file name: ");
    getrec(kStdin, TAKEUP, "A", FNOUT);
    for (int IPOS = 0; IPOS <= NBASES - NDEF; ++IPOS) {
      const double E = energy(SEQ + IPOS, FC, DEFHP, EQHP, NDEF);
      opench(3, FNOUT, Mode::UNKNOWN);
      putrec(3, kEnergyRecord, IPOS, E);
    }
  }
  closech(3);
  endrun();
}
