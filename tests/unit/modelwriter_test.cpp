// The model writer: which row each record carries, its name, the header, the
// per-record hook, and the same bytes as a plain record-by-record writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "commonsubs.h"
#include "harness.h"

namespace {

using harness::Folder;
using harness::readfile;

constexpr int kCap = 2000;  // positions of the test's sequence and flag tables

HPTable gEq, gDef;
basecode gSeq[kCap + 2];
bool gOcc[kCap + 2];

// Equilibrium row t and deformed row j: easy to tell apart in the file.
std::vector<double> eqrow(int t) { return {0.25, -0.5, 3.25, 0.0, 1.0 * t, 30.0 + t}; }
std::vector<double> defrow(int j) { return {0.0, 0.5, 3.5, -1.0, -1.0 * j, 20.0 + j}; }

const char* bpname(char letter) {
  switch (letter) {
    case 'A': return "A-T";
    case 'C': return "C-G";
    case 'G': return "G-C";
    case 'T': return "T-A";
    default: return "X-X";
  }
}

// One record: name, a blank, six base-pair parameters as zeros, six values.
std::string record(const char* name, const std::vector<double>& v) {
  std::string s = std::string(name) + " ";
  for (int k = 0; k < 6; ++k) s += "    0.00";
  char f[16];
  for (double x : v) {
    std::snprintf(f, sizeof f, "%8.2f", x);
    s += f;
  }
  return s + "\n";
}

std::string header(int n) {
  char l1[32];
  std::snprintf(l1, sizeof l1, "%10d base-pairs\n", n);
  return std::string(l1) + "   0  ***local base-pair & step parameters***\n" +
         "       Shear  Stretch  Stagger Buckle Prop-Tw Opening   "
         "Shift  Slide    Rise    Tilt    Roll   Twist\n";
}

// Tables as a program holds them, with everything the writer must not read
// set to values that would show: rows outside 1..16 and 2..N, flags and the
// base after the sequence.
void settables(const std::string& seq, const std::vector<int>& flags, int ndef) {
  for (auto& r : gEq.row)
    for (auto& x : r) x = 999.0;
  for (auto& r : gDef.row)
    for (auto& x : r) x = 888.0;
  for (int t = 1; t <= 16; ++t)
    for (int k = 0; k < 6; ++k) gEq.row[t][k] = eqrow(t)[k];
  for (int j = 2; j <= ndef; ++j)
    for (int k = 0; k < 6; ++k) gDef.row[j][k] = defrow(j)[k];
  const int n = static_cast<int>(seq.size());
  for (int i = 0; i <= kCap + 1; ++i) {
    gSeq[i] = 3;  // G
    gOcc[i] = i > n;
  }
  for (int i = 1; i <= n; ++i) {
    const auto p = std::string("ACGT").find(seq[i - 1]);
    gSeq[i] = static_cast<basecode>(p == std::string::npos ? -1 : static_cast<int>(p) + 1);
  }
  for (int s : flags) gOcc[s] = true;
}

// A run of records in the expected file: E those carrying the equilibrium row
// of their own step (i to i+1), D deformed rows from `first` on, Z zeros.
struct Seg {
  char kind;
  int count;
  int first = 0;
};

std::string expected(const std::string& seq, const std::vector<Seg>& segs) {
  std::string s = header(static_cast<int>(seq.size()));
  int i = 1;
  for (const Seg& g : segs) {
    for (int k = 0; k < g.count; ++k, ++i) {
      const char* name = bpname(seq[i - 1]);
      if (g.kind == 'Z') {
        s += record(name, {0, 0, 0, 0, 0, 0});
      } else if (g.kind == 'D') {
        s += record(name, defrow(g.first + k));
      } else {
        const std::string acgt = "ACGT";
        const auto a = acgt.find(seq[i - 1]);
        const auto b = i < static_cast<int>(seq.size()) ? acgt.find(seq[i]) : std::string::npos;
        if (a == std::string::npos || b == std::string::npos) ADD_FAILURE() << "no step at record " << i;
        s += record(name, eqrow(static_cast<int>(4 * a + b + 1)));
      }
    }
  }
  EXPECT_EQ(i - 1, static_cast<int>(seq.size())) << "segments do not cover the sequence";
  return s;
}

// A sequence of n bases with every step type in it.
std::string pattern(int n) {
  const std::string p = "ACGTTGCAAGGCCTTAGTCA";
  std::string s;
  while (static_cast<int>(s.size()) < n) s += p;
  return s.substr(0, static_cast<std::size_t>(n));
}

// Writes a model on channel 3 as the programs do and gives back the file.
template <class Write>
std::string modelfile(Write&& write) {
  Folder f;
  EXPECT_EQ(opench(3, f / "m.par", Mode::UNKNOWN), 0);
  write();
  closech(3);
  return readfile(f / "m.par");
}

TEST(ModelWriter, RecordRule) {
  struct Case {
    const char* name;
    std::string seq;
    std::vector<int> flags;
    int ndef;
    std::vector<Seg> want;
  };
  const Case cases[] = {
      {"no base pair: header alone", "", {}, 147, {}},
      {"ACGT, no flags: AC, CG, GT, then the last record", "ACGT", {}, 147, {{'E', 3}, {'Z', 1}}},
      {"one flag, N = 147", pattern(200), {10}, 147, {{'E', 10}, {'D', 146, 2}, {'E', 43}, {'Z', 1}}},
      {"flags at s and s+10: the second inside the run", pattern(200), {10, 20}, 147,
       {{'E', 10}, {'D', 146, 2}, {'E', 43}, {'Z', 1}}},
      {"flags at s and s+N: abutting runs", pattern(320), {10, 157}, 147,
       {{'E', 10}, {'D', 146, 2}, {'E', 1}, {'D', 146, 2}, {'E', 16}, {'Z', 1}}},
      {"flag at n: a run's first record is the last", pattern(10), {10}, 4, {{'E', 9}, {'Z', 1}}},
      {"flag at n-5, N = 147: the run keeps its rows to record n", pattern(20), {15}, 147,
       {{'E', 15}, {'D', 5, 2}}},
      {"N = 1: flags change nothing", pattern(12), {3, 4, 8}, 1, {{'E', 11}, {'Z', 1}}},
      {"N = 0: flags change nothing", pattern(12), {3, 4, 8}, 0, {{'E', 11}, {'Z', 1}}},
      {"N negative: flags change nothing", pattern(12), {3, 4, 8}, -3, {{'E', 11}, {'Z', 1}}},
      {"whole spans overlapping: a second run starts right after the first", pattern(30),
       {3, 4, 5, 6, 7, 5, 6, 7, 8, 9}, 5, {{'E', 3}, {'D', 4, 2}, {'E', 1}, {'D', 4, 2}, {'E', 17}, {'Z', 1}}},
      {"names from the sequence inside a run; a first record over N", "ACNGTTCA", {2}, 4,
       {{'E', 1}, {'Z', 1}, {'D', 3, 2}, {'E', 2}, {'Z', 1}}},
      {"free records with a non-base on either side", "ANTGCaT", {}, 4, {{'Z', 2}, {'E', 2}, {'Z', 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settables(c.seq, c.flags, c.ndef);
    const int n = static_cast<int>(c.seq.size());
    const std::string want = expected(c.seq, c.want);
    EXPECT_EQ(modelfile([&] { putmodel(3, n, gSeq, gOcc, gEq, gDef, c.ndef); }), want);
    if (c.flags.empty()) {
      EXPECT_EQ(modelfile([&] { putmodel(3, n, gSeq, gEq); }), want);
    }
  }
}

TEST(ModelWriter, CountBelowOneWritesTheHeaderAlone) {
  settables("ACGT", {}, 4);
  EXPECT_EQ(modelfile([&] { putmodel(3, -5, gSeq, gEq); }), header(-5));
  EXPECT_EQ(modelfile([&] { putmodel(3, 0, gSeq, gOcc, gEq, gDef, 4); }), header(0));
}

TEST(ModelWriter, HookReportsEachRecordAfterItReachedTheChannel) {
  // N = 4, flags 2, 4, 6, 12: 1 free, run 2..5 (4 not looked at), run 6..9,
  // 10 and 11 free, run at 12 cut to its first record.
  settables("ACGTTGCAAGGC", {2, 4, 6, 12}, 4);
  Folder f;
  const std::string name = f / "m.par";
  std::vector<std::pair<int, int>> got;
  std::vector<long> sizes;
  ASSERT_EQ(opench(3, name, Mode::UNKNOWN), 0);
  putmodel(3, 12, gSeq, gOcc, gEq, gDef, 4, [&](int i, int s) {
    got.emplace_back(i, s);
    opench(3, name, Mode::UNKNOWN);  // the same name: only flushes
    sizes.push_back(static_cast<long>(readfile(name).size()));
  });
  closech(3);
  const std::vector<std::pair<int, int>> want = {{1, 0}, {2, 2}, {3, 2},  {4, 2},  {5, 2},  {6, 6},
                                                 {7, 6}, {8, 6}, {9, 6}, {10, 0}, {11, 0}, {12, 12}};
  EXPECT_EQ(got, want);
  const long head = static_cast<long>(header(12).size());
  for (std::size_t k = 0; k < sizes.size(); ++k) EXPECT_EQ(sizes[k], head + 101 * static_cast<long>(k + 1)) << k;
  EXPECT_EQ(readfile(name), expected("ACGTTGCAAGGC", {{'E', 2}, {'D', 3, 2}, {'E', 1}, {'D', 3, 2}, {'E', 2}, {'Z', 1}}));
}

TEST(ModelWriter, SameBytesAsOneDumphpPerRecord) {
  // Many blocks' worth of records, random bases (some no base) and flags.
  std::mt19937 rng(12345);
  std::string seq;
  for (int i = 0; i < kCap; ++i) seq += "ACGTACGTACGTN"[rng() % 13];
  settables(seq, {}, 147);
  for (int i = 1; i <= kCap; ++i) gOcc[i] = rng() % 50 == 0;
  gOcc[kCap] = true;
  const std::string want = modelfile([&] { putmodelplain(3, kCap, gSeq, gOcc, gEq, gDef, 147); });
  EXPECT_EQ(modelfile([&] { putmodel(3, kCap, gSeq, gOcc, gEq, gDef, 147); }), want);
  int calls = 0;
  EXPECT_EQ(modelfile([&] { putmodel(3, kCap, gSeq, gOcc, gEq, gDef, 147, [&](int, int) { ++calls; }); }), want);
  EXPECT_EQ(calls, kCap);
  for (int i = 1; i <= kCap; ++i) gOcc[i] = false;
  EXPECT_EQ(modelfile([&] { putmodel(3, kCap, gSeq, gEq); }),
            modelfile([&] { putmodelplain(3, kCap, gSeq, nullptr, gEq, gDef, 147); }));
}

}  // namespace
