// Times the parts of a posenergy run on its own input files: reading the
// sequence, the scan alone, forming the energy records of its energies, and
// the scan with the records written to a file as posenergy writes them. Each part
// is timed several times and the best run counts. Times are processor time
// of this process, which on a shared machine other work disturbs less than
// elapsed time does. bench/posenergy_bench.sh sets the whole run beside the
// scan.
//
// Usage: posenergy_parts eq.par def.par fc.dat seq.txt out.energy [scan]
// With "scan" last, only the scan, once, in a line "scan <seconds> ...".
#include <time.h>

#include <cstdio>
#include <cstring>

#include "commonsubs.h"
#include "profile.h"

namespace {

basecode SEQ[kCodeEntries + 1];
HPTable EQHP;
HPTable DEFHP;
FCTable FC;
ScanStore STORE;
ScanTerms& TERMS = STORE.terms;
double ECHUNK[kScanChunk];
double ETOT[kEnergyEntries];
char TEXT[kScanChunk * formatbound<kEnergyRecord, std::int32_t, double>];

double cputime() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

template <class F>
double best(int runs, F&& f) {
  double b = 1e30;
  for (int i = 0; i < runs; ++i) {
    const double t0 = cputime();
    f();
    const double s = cputime() - t0;
    if (s < b) b = s;
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && !(argc == 7 && std::strcmp(argv[6], "scan") == 0)) {
    std::fprintf(stderr, "usage: posenergy_parts eq.par def.par fc.dat seq.txt out.energy [scan]\n");
    return 2;
  }
  const bool scanonly = argc == 7;
  gethp(argv[1], EQHP, SEQ);
  const int NDEF = gethp(argv[2], DEFHP, SEQ);
  if (getfc(argv[3], FC) != kStepTypes) return 1;
  int NBASES = 0;
  const double tread = best(scanonly ? 1 : 3, [&] { NBASES = getseq(argv[4], SEQ); });
  const int LAST = NBASES - NDEF;
  if (LAST < 0) return 1;

  // The scan as posenergy runs it, chunk after chunk into one chunk's table.
  double sum = 0;  // keeps the energies and texts alive
  const double tscan = best(scanonly ? 1 : 5, [&] {
    scanprep(TERMS, FC, DEFHP, EQHP, NDEF);
    for (int IPOS = 0; IPOS <= LAST; IPOS += kScanChunk) {
      const int count = LAST - IPOS + 1 < kScanChunk ? LAST - IPOS + 1 : kScanChunk;
      scanenergies(TERMS, SEQ, IPOS, count, ECHUNK);
      sum += ECHUNK[0];
    }
  });
  if (scanonly) {
    std::printf("scan %.3f  [checksum %g]\n", tscan, sum);
    return 0;
  }
  // Every energy kept, untimed, for forming the records alone.
  for (int IPOS = 0; IPOS <= LAST; IPOS += kScanChunk) {
    const int count = LAST - IPOS + 1 < kScanChunk ? LAST - IPOS + 1 : kScanChunk;
    scanenergies(TERMS, SEQ, IPOS, count, ETOT + IPOS);
  }
  long long bytes = 0;
  const double tform = best(5, [&] {
    bytes = 0;
    for (int IPOS = 0; IPOS <= LAST; IPOS += kScanChunk) {
      const int count = LAST - IPOS + 1 < kScanChunk ? LAST - IPOS + 1 : kScanChunk;
      char* out = TEXT;
      for (int j = 0; j < count; ++j) out += formatrec<kEnergyRecord>(out, IPOS + j, ETOT[IPOS + j]);
      bytes += out - TEXT;
      sum += TEXT[bytes % 64];
    }
  });
  const double twrite = best(3, [&] {
    putprofile(argv[5], SEQ, NBASES, FC, DEFHP, EQHP, NDEF, TERMS, ECHUNK);
    closech(3);
  });

  std::printf("%d bases, %d records (%lld bytes)  [checksum %g]\n", NBASES, LAST + 1, bytes, sum);
  std::printf("  reading the sequence                   %6.3f s\n", tread);
  std::printf("  the scan                               %6.3f s\n", tscan);
  std::printf("  forming the records (formatrec)        %6.3f s\n", tform);
  std::printf("  the scan, records written to the file  %6.3f s   forming and writing %+.3f s\n", twrite,
              twrite - tscan);
  return 0;
}
