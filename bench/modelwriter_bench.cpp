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
char gBlock[1 << 20];

void makeinputs() {
  std::mt19937_64 rng(20261214);
  std::uniform_int_distribution<int> base(1, 4);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int p = 1; p <= kBases; ++p) SEQ[p] = static_cast<basecode>(base(rng));
  for (int p = 1'000'000; p < 1'000'500; ++p) SEQ[p] = -1;  // an unsequenced stretch
  for (int s = 1; s <= kBases; s += kSpacing) OCCUPIED[s] = true;
  // Any values an F8.2 field holds; rows with more decimals than it shows.
  for (int t = 1; t <= kStepTypes; ++t)
    for (int k = 0; k < kStepParams; ++k) EQHP.row[t][k] = 40.0 * u(rng);
  for (int j = 1; j <= kDef; ++j)
    for (int k = 0; k < kStepParams; ++k) DEFHP.row[j][k] = 40.0 * u(rng);
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Seconds to write a model with `write` on channel 3 into a fresh file.
template <class Write>
double timemodel(const std::string& path, Write&& write) {
  ::unlink(path.c_str());
  const auto a = std::chrono::steady_clock::now();
  opench(3, path, Mode::UNKNOWN);
  write();
  closech(3);
  return seconds(a, std::chrono::steady_clock::now());
}

// Seconds to write `bytes` bytes in 1 MB blocks into a fresh file.
double timeblocks(const std::string& path, long long bytes) {
  ::unlink(path.c_str());
  const auto a = std::chrono::steady_clock::now();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::exit(2);
  for (long long left = bytes; left > 0;) {
    const ssize_t n = ::write(fd, gBlock, static_cast<size_t>(std::min<long long>(left, sizeof gBlock)));
    if (n <= 0) std::exit(2);
    left -= n;
  }
  ::close(fd);
  return seconds(a, std::chrono::steady_clock::now());
}

bool samefile(const std::string& a, const std::string& b) {
  std::FILE* fa = std::fopen(a.c_str(), "rb");
  std::FILE* fb = std::fopen(b.c_str(), "rb");
  static char ba[1 << 20], bb[1 << 20];
  bool same = fa && fb;
  while (same) {
    const std::size_t na = std::fread(ba, 1, sizeof ba, fa);
    const std::size_t nb = std::fread(bb, 1, sizeof bb, fb);
    same = na == nb && std::equal(ba, ba + na, bb);
    if (na == 0) break;
  }
  if (fa) std::fclose(fa);
  if (fb) std::fclose(fb);
  return same;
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
  for (auto& c : gBlock) c = 'x';
  const long long bytes = 169 + 101LL * kBases;
  std::printf("model of %d records, a %d-base-pair nucleosome every %d base pairs: %lld bytes\n", kBases,
              kDef, kSpacing, bytes);

  std::vector<double> tfast, tblocks, thook;
  long long calls = 0;
  for (int r = 0; r < kRepeats; ++r) {
    tfast.push_back(timemodel(fast, [] { putmodel(3, kBases, SEQ, OCCUPIED, EQHP, DEFHP, kDef); }));
    tblocks.push_back(timeblocks(blocks, bytes));
    thook.push_back(timemodel(hooked, [&] {
      putmodel(3, kBases, SEQ, OCCUPIED, EQHP, DEFHP, kDef, [&](int i, int s) { calls += i ^ s; });
    }));
  }
  const double tplain = timemodel(plain, [] { putmodelplain(3, kBases, SEQ, OCCUPIED, EQHP, DEFHP, kDef); });
  const bool same = samefile(fast, plain) && samefile(hooked, plain);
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
