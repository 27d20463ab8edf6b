// arrayrank: nucleosome arrays on a DNA sequence. Ranks the start positions of
// a sequence by the energies of its energy file, then answers placement
// requests until one can no longer be read: a count above 0 places that many
// nucleosomes greedily from the lowest energy up, each with a free linker
// around it; a count below 1 lays nucleosomes out at a homogeneous spacing.
// Each request writes wdna.par, wdna.dat and, when ranked, wdna.rnk.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "commonsubs.h"
#include "placement.h"

namespace {

// The run's tables. At full capacity they pass 2 GiB, more than static data of
// the default code model can address, so they are carved out of one anonymous
// mapping reserved once at start-up. Its pages are zero and cost memory only
// once touched, so a run costs what its sequence uses; a page that may be
// neither read nor written follows each table, so a run past a table's end
// faults at once. (-mcmodel=medium would serve the normal build as well, but
// the address sanitizer touches static tables whole at start-up: 2 GB and
// seconds for every run of the sanitizer build.)
basecode* SEQ;            // 1..kCodeEntries
bool* OCCUPIED;           // 1..kCodeEntries
double* ETOT;             // 1..kEnergyEntries
double* ETMP;             // 1..kEnergyEntries, the sort keys
std::int32_t* ORDER;      // 1..kEnergyEntries, the start of each rank
HPTable EQHP;
HPTable DEFHP;
Text<25> FNIN;

void reservetables() {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t codes = sizeof(basecode) * (kCodeEntries + 1);
  const std::size_t flags = sizeof(bool) * (kCodeEntries + 1);
  const std::size_t energies = sizeof(double) * (kEnergyEntries + 1);
  const std::size_t ranks = sizeof(std::int32_t) * (kEnergyEntries + 1);
  // Each table with its guard page after it, whole pages.
  const auto span = [page](std::size_t bytes) { return (bytes + page - 1) / page * page + page; };
  const std::size_t total = span(codes) + span(flags) + 2 * span(energies) + span(ranks);
  void* base = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) {
    std::fputs("arrayrank: cannot reserve its tables\n", stderr);
    std::exit(1);
  }
  // Large pages where the system has them: the sort and the walk over the
  // ranks reach all over their tables. A refusal costs only speed.
  ::madvise(base, total, MADV_HUGEPAGE);
  char* p = static_cast<char*>(base);
  // A table ends right where its guard page begins.
  const auto carve = [&](std::size_t bytes) {
    p += span(bytes);
    ::mprotect(p - page, page, PROT_NONE);
    return p - page - bytes;
  };
  SEQ = reinterpret_cast<basecode*>(carve(codes));
  OCCUPIED = reinterpret_cast<bool*>(carve(flags));
  ETOT = reinterpret_cast<double*>(carve(energies));
  ETMP = reinterpret_cast<double*>(carve(energies));
  ORDER = reinterpret_cast<std::int32_t*>(carve(ranks));
}

}  // namespace

int main() {
  reservetables();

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
  const std::int32_t NBASES = getseq(FNIN, SEQ);
  putrec(kStdout, "A,I8", "   read  bases: ", NBASES);
  putrec(kStdout, "A", "read seq.txt");

  putrec(kStdout, "A", " Energy file name: ");
  getrec(kStdin, TAKEUP, "A", FNIN);
  const std::int32_t NENERGY = gete(FNIN, ETOT);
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
