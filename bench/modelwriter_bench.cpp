// Times the model writer on a chromosome-sized model: 4,999,999 records with a
// 147-base-pair nucleosome starting every 200 base pairs, against writing the
// same number of bytes in 1 MB blocks, and against the plain writer (one
// dumphp per record), whose file must be the same byte for byte.
// Usage: modelwriter_bench [folder for the files] (default: $TMPDIR or /tmp).
// The files are removed at the end.
#include <fcntl.h>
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

namespace {

constexpr int kBases = 4'999'999;
constexpr int kDef = 147;
constexpr int kSpacing = 200;
constexpr int kRepeats = 5;

basecode SEQ[kBases + 2];
bool OCCUPIED[kBases + 2];
HPTable EQHP;
HPTable DEFHP;

void makeinputs() {
  std::mt19937_64 rng(20261214);
  bench::randomtables(rng, SEQ, kBases, EQHP, DEFHP, kDef);
  for (int p = 1'000'000; p < 1'000'500; ++p) SEQ[p] = -1;  // an unsequenced stretch
  for (int s = 1; s <= kBases; s += kSpacing) OCCUPIED[s] = true;
}

// Seconds to write a model with `write` on channel 3 into a fresh file.
template <class Write>
double timemodel(const std::string& path, Write&& write) {
  ::unlink(path.c_str());
  const auto a = std::chrono::steady_clock::now();
  opench(3, path, Mode::UNKNOWN);
  write();
  closech(3);
  return bench::seconds(a, std::chrono::steady_clock::now());
}

void report(const char* what, std::vector<double> t) {
  std::sort(t.begin(), t.end());
  std::printf("%-44s best %.3f s, range %.3f to %.3f s\n", what, t.front(), t.front(), t.back());
}

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir = argc > 1 ? argv[1] : (tmp ? tmp : "/tmp");
  const std::string fast = dir + "/modelbench-fast.par", plain = dir + "/modelbench-plain.par",
                    hooked = dir + "/modelbench-hook.par", blocks = dir + "/modelbench-blocks.bin";
  makeinputs();
  const long long bytes = 169 + 101LL * kBases;
  std::printf("model of %d records, a %d-base-pair nucleosome every %d base pairs: %lld bytes\n", kBases,
              kDef, kSpacing, bytes);

  std::vector<double> tfast, tblocks, thook;
  long long calls = 0;
  for (int r = 0; r < kRepeats; ++r) {
    tfast.push_back(timemodel(fast, [] { putmodel(3, kBases, SEQ, OCCUPIED, EQHP, DEFHP, kDef); }));
    ::unlink(blocks.c_str());
    tblocks.push_back(bench::timeblocks(blocks, bytes));
    thook.push_back(timemodel(hooked, [&] {
      putmodel(3, kBases, SEQ, OCCUPIED, EQHP, DEFHP, kDef, [&](int i, int s) { calls += i ^ s; });
    }));
  }
  const double tplain = timemodel(plain, [] { putmodelplain(3, kBases, SEQ, OCCUPIED, EQHP, DEFHP, kDef); });
  const bool same = bench::samefile(fast, plain) && bench::samefile(hooked, plain);
  for (const auto& f : {fast, plain, hooked, blocks}) ::unlink(f.c_str());

  report("putmodel", tfast);
  report("putmodel with a per-record hook", thook);
  report("the same bytes in 1 MB blocks (write)", tblocks);
  std::printf("%-44s %.3f s\n", "plain writer, one dumphp per record", tplain);
  const double best = *std::min_element(tfast.begin(), tfast.end());
  const double bestblocks = *std::min_element(tblocks.begin(), tblocks.end());
  std::printf("putmodel / blocks: %.2f (best times); plain / putmodel: %.1f\n", best / bestblocks, tplain / best);
  std::printf("files identical to the plain writer's: %s (hook sum %lld)\n", same ? "yes" : "NO", calls);
  return same ? 0 : 1;
}
