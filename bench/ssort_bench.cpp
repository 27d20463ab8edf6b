// Times the ranking sort as arrayrank runs it, ssort(ETMP, ORDER, n, 2), on
// 4,999,999 random energies and on 4,999,999 equal ones, and prints the times
// and the greatest number of segments that waited on the stack.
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
  int n = 0;
  explicit Tables(int count) : n(count) {
    e = new double[count + 1];
    etmp = new double[count + 1];
    order = new std::int32_t[count + 1];
  }
  ~Tables() {
    delete[] e;
    delete[] etmp;
    delete[] order;
  }
};

// One run: fill ETMP and ORDER as arrayrank does, sort, and give the seconds of
// the sort alone.
double sortonce(Tables& t, int& depth) {
  for (int j = 1; j <= t.n; ++j) {
    t.etmp[j] = t.e[j];
    t.order[j] = j;
  }
  const auto a = std::chrono::steady_clock::now();
  depth = ssortdepth(t.etmp, t.order, t.n, 2);
  const auto b = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(b - a).count();
}

// Best of runs; fails when a result is out of order.
bool timesort(const char* what, Tables& t, int runs) {
  double best = 1e300;
  int depth = 0;
  for (int r = 0; r < runs; ++r) {
    const double s = sortonce(t, depth);
    if (s < best) best = s;
  }
  bool ok = true;
  for (int j = 2; j <= t.n; ++j) ok = ok && t.etmp[j - 1] <= t.etmp[j];
  for (int j = 1; j <= t.n; ++j) ok = ok && t.etmp[j] == t.e[t.order[j]];
  std::printf("  %-36s %8.3f s  (best of %d)  %2d segments pending at most  %s\n", what, best, runs,
              depth, ok ? "sorted" : "NOT SORTED");
  return ok;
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
