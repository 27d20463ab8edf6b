// posenergy: the positioning energy profile of a DNA sequence. For every start
// offset at which the deformed set fits on the sequence, the energy of bending
// that stretch into the deformed set's shape, written as one energy-file record.
#include "commonsubs.h"
#include "profile.h"

namespace {

// The run's tables: zero at start, nothing allocated. SEQ and the scan's
// tables are reserved at start-up at the capacity the memory limits leave
// (tables.h); the rest is static.
basecode* SEQ;  // 0..CAPACITY
ScanTerms TERMS;
HPTable EQHP;
HPTable DEFHP;
FCTable FC;
double ECHUNK[kScanChunk];
Text<25> FNIN;
Text<25> FNOUT;

// The longest deformed set the scan's tables hold at a capacity: the same
// share of the longest a parameter file can carry as the sequence's.
int scanrows(int capacity) { return static_cast<int>(static_cast<long long>(capacity) * kHPRows / kCodeEntries); }

}  // namespace

int main() {
  Table reserved[] = {
      entriesof(SEQ),
      tableof(TERMS.term, [](int capacity) { return scantermbytes(scanrows(capacity)); }, 64),
      tableof(TERMS.slide, [](int capacity) { return scanslidebytes(scanrows(capacity)); }, 64),
  };
  const int CAPACITY = reservetables(reserved, kCodeEntries, kLeastEntries);
  TERMS.rows = scanrows(CAPACITY);

  putrec(kStdout, "A", " equilibrium par filename: ");
  getrec(kStdin, TAKEUP, "A", FNIN);
  const int NEQ = gethp(FNIN, EQHP, SEQ);
  putrec(kStdout, "A,I8,2A", "    read ", NEQ, " equilib HPs from ", FNIN);

  putrec(kStdout, "A", " deformed par filename: ");
  getrec(kStdin, TAKEUP, "A", FNIN);
  const int NDEF = gethp(FNIN, DEFHP, SEQ, TERMS.rows);
  putrec(kStdout, "A,I8", "    read deformed HPs: ", NDEF);

  putrec(kStdout, "A", " force constants filename: ");
  getrec(kStdin, TAKEUP, "A", FNIN);
  const int NFC = getfc(FNIN, FC);
  if (NFC != kStepTypes) {
    putrec(kStdout, "A,I8", "ERROR: Number of Force Constants Parms: ", NFC);
  } else {
    putrec(kStdout, "A,I8", "   read Force Constant Parmameters: ", NFC);

    putrec(kStdout, "A", " sequence filename: ");
    getrec(kStdin, TAKEUP, "A", FNIN);
    const int NBASES = getseq(FNIN, SEQ, CAPACITY - 1);
    putrec(kStdout, "A,I8", "   read  bases: ", NBASES);

    putrec(kStdout, "A", " Energy output file name: ");
    getrec(kStdin, TAKEUP, "A", FNOUT);
    putrec(kStdout, "2A", "   will write to ", FNOUT);
    putprofile(FNOUT, SEQ, NBASES, FC, DEFHP, EQHP, NDEF, TERMS, ECHUNK);
  }
  closech(3);
  endrun();
}
