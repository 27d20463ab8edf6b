// Times arrayrank's work on a chromosome-sized sequence, in process: the
// ranking sort of 4,999,853 energies, one ranked request for as many
// 147-base-pair nucleosomes with linker 20 as fit, and one homogeneous request
// (count 0, linker 20), each against writing the bytes it writes in 1 MB
// blocks. Checks that each request's files are byte for byte those of a
// straightforward program that follows the steps one by one (a flag at a time,
// one formatted record at a time).
// Usage: arrayrank_bench [folder for the files] (default: $TMPDIR or /tmp).
// The files are removed at the end.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "benchsupport.h"
#include "commonsubs.h"
#include "placement.h"

namespace {

using bench::samefile;
using bench::seconds;

constexpr int kBases = 4'999'999;
constexpr int kDef = 147;
constexpr int kLink = 20;
constexpr int kEnergies = kBases - kDef + 1;
constexpr int kRepeats = 5;

basecode SEQ[kBases + 2];
bool OCCUPIED[kBases + 2];
double ETOT[kBases + 2];
double ETMP[kBases + 2];
std::int32_t ORDER[kBases + 2];
HPTable EQHP;
HPTable DEFHP;

void makeinputs() {
  std::mt19937_64 rng(20261214);
  bench::randomtables(rng, SEQ, kBases, EQHP, DEFHP, kDef);
  // Energies as an energy file gives them: four decimals, 100 to 300, so many
  // are equal, as in real profiles.
  std::uniform_int_distribution<int> tenths(1'000'000, 3'000'000);
  for (int j = 1; j <= kEnergies; ++j) ETOT[j] = tenths(rng) / 10000.0;
}

// Processor time of this process so far, user and system, in seconds: less
// disturbed than elapsed time by other work on a shared machine.
double cputime() {
  rusage u {};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Runs f with the console sent to /dev/null.
template <class F>
void quiet(F&& f) {
  std::fflush(stdout);
  rec::flushout();
  const int saved = ::dup(1);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 1);
  ::close(null);
  f();
  rec::flushout();
  ::dup2(saved, 1);
  ::close(saved);
}

long long filesize(const char* name) {
  struct stat st {};
  return ::stat(name, &st) == 0 ? st.st_size : 0;
}

// The straightforward request, step by step, writing ref.dat, ref.par and
// ref.rnk.
void refrequest(int inuc, int ilink, int NBASES, int NDEF, int NENERGY) {
  for (int i = 1; i <= NBASES; ++i) OCCUPIED[i] = false;
  opench(2, "ref.dat", Mode::UNKNOWN);
  opench(3, "ref.par", Mode::UNKNOWN);
  opench(4, "ref.rnk", Mode::UNKNOWN);
  bool write = true;
  if (inuc > 0) {
    int NPLACED = 0;
    int IRANK = 0;
    for (;;) {
      IRANK = IRANK + 1;
      if (IRANK > NENERGY) {
        write = false;
        break;
      }
      const int ISTART = ORDER[IRANK];
      const long long N1 = static_cast<long long>(ISTART) - ilink;
      const long long N2 = static_cast<long long>(ISTART) + NDEF + ilink;
      if (N1 < 1) continue;
      if (N2 > NBASES) continue;
      bool taken = false;
      for (long long k = N1; k <= N2; ++k) taken = taken || OCCUPIED[k];
      if (taken) continue;
      NPLACED = NPLACED + 1;
      for (int k = ISTART; k <= ISTART + NDEF - 1; ++k) OCCUPIED[k] = true;
      putrec(4, "I8,F10.4", IRANK, ETOT[ORDER[IRANK]]);
      if (NPLACED >= inuc) break;
    }
  } else {
    const int L = ilink > 0 ? ilink : 0;
    long long p = 1 - static_cast<long long>(inuc);
    while (p < NBASES) {
      for (int k = 0; k < L && p < NBASES; ++k) p = p + 1;
      for (int k = 0; k < NDEF && p < NBASES; ++k) {
        p = p + 1;
        OCCUPIED[p] = true;
      }
      for (int k = 0; k < L && p < NBASES; ++k) p = p + 1;
    }
  }
  if (write) {
    putmodelplain(3, NBASES, SEQ, OCCUPIED, EQHP, DEFHP, NDEF);
    // Runs as the model writer walks them: a flag reached outside a run.
    int s = 0;
    for (int j = 1; j <= NBASES; ++j) {
      if (s > 0 && j >= s + NDEF) s = 0;
      if (s == 0 && OCCUPIED[j]) s = j;
      putrec(2, "I8,2F10.4", j, ETOT[j], s > 0 ? ETOT[s] : 0.0);
    }
  }
  closech(2);
  closech(3);
  closech(4);
}

struct Timing {
  std::vector<double> t;
  void report(const char* what) {
    std::sort(t.begin(), t.end());
    std::printf("%-52s %.3f to %.3f s\n", what, t.front(), t.back());
  }
  double best() const { return *std::min_element(t.begin(), t.end()); }
};

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir = argc > 1 ? argv[1] : (tmp ? tmp : "/tmp");
  const std::string work = dir + "/arrayrank-bench";
  ::mkdir(work.c_str(), 0755);
  if (::chdir(work.c_str()) != 0) return 2;
  makeinputs();

  Timing sort;
  for (int r = 0; r < kRepeats; ++r) {
    for (int j = 1; j <= kEnergies; ++j) {
      ETMP[j] = ETOT[j];
      ORDER[j] = j;
    }
    const auto a = std::chrono::steady_clock::now();
    quiet([] { ssort(ETMP, ORDER, kEnergies, 2); });
    sort.t.push_back(seconds(a, std::chrono::steady_clock::now()));
  }
  const ArrayTables t{SEQ, &EQHP, &DEFHP, ETOT, ORDER, kDef, kBases, kEnergies};

  // How many fit: a request for more than can fit runs out of ranks.
  int fit = 0;
  quiet([&] { request(kEnergies, kLink, t, OCCUPIED); });
  fit = static_cast<int>(filesize("wdna.rnk") / 19);
  std::printf("sequence of %d base pairs, %d energies; %d nucleosomes of %d with linker %d fit\n", kBases,
              kEnergies, fit, kDef, kLink);

  // The ranked placement alone: the walk over the ranks and its window tests.
  Timing walk;
  for (int r = 0; r < kRepeats; ++r) {
    std::fill(OCCUPIED + 1, OCCUPIED + kBases + 1, false);
    opench(4, "walk.rnk", Mode::UNKNOWN);
    const auto a = std::chrono::steady_clock::now();
    quiet([&] { placeranked(fit, kLink, t, OCCUPIED); });
    walk.t.push_back(seconds(a, std::chrono::steady_clock::now()));
    closech(4);
  }
  ::unlink("walk.rnk");

  bool same = true;
  const struct {
    const char* name;
    int inuc;
  } requests[] = {{"ranked request", fit}, {"homogeneous request", 0}};
  sort.report("ranking sort");
  walk.report("ranked placement alone, no model written");
  for (const auto& q : requests) {
    Timing req, blocks, reqcpu, blockscpu;
    long long bytes = 0;
    for (int r = 0; r < kRepeats; ++r) {
      // Each timing starts with no dirty pages waiting to be written back.
      ::sync();
      const double c = cputime();
      const auto a = std::chrono::steady_clock::now();
      quiet([&] { request(q.inuc, kLink, t, OCCUPIED); });
      req.t.push_back(seconds(a, std::chrono::steady_clock::now()));
      reqcpu.t.push_back(cputime() - c);
      bytes = filesize("wdna.dat") + filesize("wdna.par") + (q.inuc > 0 ? filesize("wdna.rnk") : 0);
      ::sync();
      const double cb = cputime();
      // Over the file of the round before, as a request writes over its own.
      blocks.t.push_back(bench::timeblocks("blocks.bin", bytes));
      blockscpu.t.push_back(cputime() - cb);
    }
    const auto a = std::chrono::steady_clock::now();
    quiet([&] { refrequest(q.inuc, kLink, kBases, kDef, kEnergies); });
    const double tref = seconds(a, std::chrono::steady_clock::now());
    const bool ok = samefile("wdna.dat", "ref.dat") && samefile("wdna.par", "ref.par") &&
                    (q.inuc == 0 || samefile("wdna.rnk", "ref.rnk"));
    same = same && ok;
    std::printf("%s: %lld bytes\n", q.name, bytes);
    req.report("  request");
    blocks.report("  the same bytes in 1 MB blocks (write)");
    reqcpu.report("  request, processor time");
    blockscpu.report("  blocks, processor time");
    std::printf("  %-50s %.3f s\n", "straightforward request", tref);
    std::printf("  request / blocks (best times): %.2f elapsed, %.2f processor; files identical to the "
                "straightforward: %s\n",
                req.best() / blocks.best(), reqcpu.best() / blockscpu.best(), ok ? "yes" : "NO");
  }
  for (const char* f : {"wdna.dat", "wdna.par", "wdna.rnk", "ref.dat", "ref.par", "ref.rnk", "blocks.bin"})
    ::unlink(f);
  ::chdir("..");
  ::rmdir(work.c_str());
  return same ? 0 : 1;
}
