// posenergy's work outside its dialogue: the energy profile of a sequence,
// written as an energy file.
#pragma once

#include <string_view>

#include "commonsubs.h"

// Writes the energy file fnout on channel 3: for each start offset 0 to
// nbases - ndef in order, the offset and the energy of the window that starts
// at base pair offset + 1 (what energy() gives for it, bit for bit). The file
// is opened (mode either) when the record of offset 0 is due, so a sequence
// shorter than the deformed set leaves no file behind; the caller closes
// channel 3. terms and chunk (kScanChunk energies) are the caller's work
// tables. A failed write ends the run.
void putprofile(std::string_view fnout, const basecode* seq, int nbases, const FCTable& fc, const HPTable& def,
                const HPTable& eq, int ndef, ScanTerms& terms, double* chunk);
