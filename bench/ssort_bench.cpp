// Times the ranking sort as arrayrank runs it, ssort(ETMP, ORDER, n, 2), on
// 4,999,999 random energies and on 4,999,999 equal ones, with the block scans
// that ssort uses and with the plain scans; checks that both leave the same
// bits in ETMP and ORDER, and prints the times and the greatest number of
// segments that waited on the stack.
//
// The random energies have four decimals, as an energy file gives them, so
// many of them tie. With --capacity, 99,999,999 equal energies (the largest
// profile arrayrank holds, 1.2 GB) are sorted once as well.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "ssort.h"

namespace {

constexpr int kEnergies = 4'999'999;
constexpr int kCapacity = 99'999'999;

// Each way is timed several times and the best run counts: other work on the
// machine only ever makes a run slower.
constexpr int kRuns = 5;

struct Tables {
  double* e = nullptr;       // the energies, 1-based, kept as made
  double* etmp = nullptr;    // sorted in place
  std::int32_t* order = nullptr;
  double* etmpplain = nullptr;  // the result of the plain scans
  std::int32_t* orderplain = nullptr;
  int n = 0;
  explicit Tables(int count) : n(count) {
    e = new double[count + 1];
    etmp = new double[count + 1];
    order = new std::int32_t[count + 1];
    etmpplain = new double[count + 1];
    orderplain = new std::int32_t[count + 1];
  }
  ~Tables() {
    delete[] e;
    delete[] etmp;
    delete[] order;
    delete[] etmpplain;
    delete[] orderplain;
  }
};

// One run: fill ETMP and ORDER as arrayrank does, sort, and give the seconds of
// the sort alone.
double sortonce(Tables& t, SortScans how, int& depth) {
  for (int j = 1; j <= t.n; ++j) {
    t.etmp[j] = t.e[j];
    t.order[j] = j;
  }
  const auto a = std::chrono::steady_clock::now();
  depth = ssortdepth(t.etmp, t.order, t.n, 2, how);
  const auto b = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(b - a).count();
}

double besttime(Tables& t, SortScans how, int runs, int& depth) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    const double s = sortonce(t, how, depth);
    if (s < best) best = s;
  }
  return best;
}

// Best of runs each way; fails when a result is out of order or the two ways
// differ.
bool timesort(const char* what, Tables& t, int runs) {
  int depth = 0;
  const double plain = besttime(t, SORT_PLAIN, runs, depth);
  const std::size_t bytes = static_cast<std::size_t>(t.n) + 1;
  std::memcpy(t.etmpplain, t.etmp, bytes * sizeof(double));
  std::memcpy(t.orderplain, t.order, bytes * sizeof(std::int32_t));
  const double blocks = besttime(t, SORT_BLOCKS, runs, depth);
  bool sorted = true;
  for (int j = 2; j <= t.n; ++j) sorted = sorted && t.etmp[j - 1] <= t.etmp[j];
  for (int j = 1; j <= t.n; ++j) sorted = sorted && t.etmp[j] == t.e[t.order[j]];
  const bool same = std::memcmp(t.etmp, t.etmpplain, bytes * sizeof(double)) == 0 &&
                    std::memcmp(t.order, t.orderplain, bytes * sizeof(std::int32_t)) == 0;
  std::printf("  %s, best of %d: %2d segments pending at most, %s, %s\n", what, runs, depth,
              sorted ? "sorted" : "NOT SORTED", same ? "same bits both ways" : "DIFFERENT BITS");
  std::printf("    plain scans %8.3f s\n    block scans %8.3f s  (%.2f times faster)\n", plain, blocks,
              plain / blocks);
  return sorted && same;
}

}  // namespace

int main(int argc, char** argv) {
  const bool capacity = argc > 1 && std::strcmp(argv[1], "--capacity") == 0;
  std::printf("ssort(ETMP, ORDER, n, 2)\n");
  bool ok = true;
  {
    Tables t(kEnergies);
    // Energies of plausible size and spread, rounded to four decimals.
    std::mt19937_64 rng(20240607);
    std::normal_distribution<double> energy(180.0, 25.0);
    for (int j = 1; j <= t.n; ++j) t.e[j] = std::nearbyint(energy(rng) * 1e4) / 1e4;
    ok = timesort("4,999,999 random energies", t, kRuns) && ok;
    for (int j = 1; j <= t.n; ++j) t.e[j] = 123.4567;
    ok = timesort("4,999,999 equal energies", t, kRuns) && ok;
  }
  if (capacity) {
    Tables t(kCapacity);
    for (int j = 1; j <= t.n; ++j) t.e[j] = 123.4567;
    ok = timesort("99,999,999 equal energies", t, 1) && ok;
  }
  return ok ? 0 : 1;
}
