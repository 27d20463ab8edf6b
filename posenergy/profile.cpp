// The energy profile of a sequence, written record by record as its energies
// come from the scan.
#include "profile.h"

void putprofile(std::string_view fnout, const basecode* seq, int nbases, const FCTable& fc, const HPTable& def,
                const HPTable& eq, int ndef, ScanTerms& terms, double* chunk) {
  const int LAST = nbases - ndef;
  if (LAST < 0) return;
  scanprep(terms, fc, def, eq, ndef);
  // Opened once: opening again on the same name before each record would only
  // flush, which changes nothing in the file.
  opench(3, fnout, Mode::UNKNOWN);
  for (int IPOS = 0; IPOS <= LAST; IPOS += kScanChunk) {
    const int count = LAST - IPOS + 1 < kScanChunk ? LAST - IPOS + 1 : kScanChunk;
    scanenergies(terms, seq, IPOS, count, chunk);
    for (int j = 0; j < count; ++j) putrec<kEnergyRecord>(3, IPOS + j, chunk[j]);
  }
}
