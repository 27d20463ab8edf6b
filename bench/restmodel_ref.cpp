// The straightforward restmodel: the same answers, one dumphp per record. The
// benchmark compares its model with restmodel's byte for byte.
#include "commonsubs.h"

namespace {
basecode SEQ[kCodeEntries + 1];
HPTable EQHP;
Text<25> NAMES[3];  // equilibrium, sequence, output
}  // namespace

int main() {
  for (auto& name : NAMES) getrec(kStdin, TAKEUP, "A", name);
  gethp(NAMES[0], EQHP, SEQ);
  const int NBASES = getseq(NAMES[1], SEQ);
  opench(3, NAMES[2], Mode::UNKNOWN);
  putmodelplain(3, NBASES, SEQ, nullptr, EQHP, EQHP, 0);
  closech(3);
  endrun();
}
