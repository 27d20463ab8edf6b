// The programs under an address-space limit (ulimit -v, as batch schedulers
// set it): the example gives the same bytes as without a limit; the tables
// take what the limit leaves, so a file past that capacity ends with 95 and
// one within it runs; a limit that leaves no room at all is said before the
// first prompt, with the limit that would do. Every run has a time limit.
//
// Capacities are found as the programs report them (the line of the 95
// failure), never from the bytes this system's libraries happen to map: what
// a test checks is how capacity follows the limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "programs.h"

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
#define DNA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DNA_ASAN 1
#endif
#endif

#ifdef DNA_ASAN
#define NEEDLIMITS() \
  GTEST_SKIP() << "the address sanitizer's shadow memory cannot live under an address-space limit"
#else
#define NEEDLIMITS() (void)0
#endif

namespace {

// Capacities of the tables (commonsubs/bases.h, commonsubs/energy.h).
constexpr long kFull = 100'000'000;  // entries of SEQ, OCCUPIED, ETOT, ETMP, ORDER
constexpr long kLeast = 10'000;      // entries under the smallest limit that starts a program
constexpr long kRows = 9'999;        // the longest deformed set
// Bytes of posenergy's scan tables: per window step, and per block of five.
constexpr double kTermRow = 36 * 16 * 8;
constexpr double kSlideBlock = 16 * 36 * 8 * 8;

std::string replaceall(std::string s, const std::string& from, const std::string& to) {
  for (auto p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
  return s;
}

// A working folder holding the example files.
struct Work : harness::Folder {
  Work() {
    for (const char* name : {"eq.par", "nuc147.par", "fc.dat", "seq.txt"})
      fs::copy_file(fs::path(EXAMPLES_DIR) / name, fs::path(dir) / name);
  }
  harness::Run run(const std::string& prog, const std::string& input, long limitkb) const {
    harness::Options o;
    o.input = input;
    o.aslimitkb = limitkb;
    o.seconds = 60;
    auto r = harness::runwith(programs().at(prog), dir, o);
    EXPECT_FALSE(r.timedout) << prog << " under " << limitkb << " kB";
    r.err = replaceall(r.err, dir, "{DIR}");
    return r;
  }
};

std::string repeated(const std::string& line, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += line;
  return s;
}
const std::string kBases = repeated("A\nC\nG\nT\n", 4096);

// A program, the bytes its tables take per entry of their capacity, how many
// tables it reserves, its dialogue with {SEQ} for the sequence's name (every
// output to /dev/null, no deformed set where one would bound the capacity)
// and the console line that reports the sequence's length.
struct Prog {
  const char* name;
  double perentry;
  int tables;
  const char* dialogue;
  const char* countline;  // printf form
};
const Prog kProgs[] = {
    // SEQ, and the scan's tables at the same share of the longest deformed set.
    {"posenergy", 1 + (kTermRow + kSlideBlock / 5) * kRows / kFull, 3,
     "eq.par\nnone.par\nfc.dat\n{SEQ}\n/dev/null\n", "   read  bases: %8ld\n"},
    {"sitemodel", 2, 2, "eq.par\nnuc147.par\n{SEQ}\n-1\n/dev/null\n", "   read %10ld values from "},
    {"restmodel", 1, 1, "eq.par\n{SEQ}\n/dev/null\n", "   read %10ld values from "},
    // SEQ, OCCUPIED, ETOT, ETMP, ORDER. No energy file: the run ends after the
    // sequence with its own error line.
    {"arrayrank", 1 + 1 + 8 + 8 + 4, 5, "eq.par\nnuc147.par\n{SEQ}\nnone.energy\n", "   read  bases: %8ld\n"},
};

std::string dialogue(const Prog& p, const std::string& seq) { return replaceall(p.dialogue, "{SEQ}", seq); }

// The line of file `file` at which prog ends with 95, as its message says; -1
// (and a failure) when it does not end so.
long refusedline(const harness::Run& r, const std::string& prog, const std::string& file) {
  const std::string head = prog + ": severe (95): capacity exceeded, unit 1, file {DIR}/" + file + ", line ";
  EXPECT_EQ(r.status, 95) << r.err;
  if (r.err.rfind(head, 0) != 0 || r.err.back() != '\n') {
    ADD_FAILURE() << "not the capacity failure: " << r.err;
    return -1;
  }
  return std::stol(r.err.substr(head.size()));
}

// The capacity of prog's tables under a limit: it reads an endless sequence
// and must stop with 95 at the first base pair its tables cannot hold,
// capacity - 1 being the longest sequence.
long capacity(const Prog& p, long limitkb) {
  Work w;
  const harness::Feed feed(w / "big", kBases, -1);
  const auto r = w.run(p.name, dialogue(p, "big"), limitkb);
  return refusedline(r, p.name, "big");
}

// ---------------------------------------------------------------------------

TEST(Limits, ExampleGivesTheSameBytes) {
  NEEDLIMITS();
  for (const char* prog : {"posenergy", "arrayrank", "sitemodel", "restmodel", "bpcoord"})
    if (!programs().count(prog)) GTEST_SKIP() << prog << " is not built";
  // The example run of scripts/example.sh, step by step: each step's console,
  // errors and status, then every file the folder holds.
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"posenergy", "eq.par\nnuc147.par\nfc.dat\nseq.txt\nseq.energy\n"},
      {"arrayrank", "eq.par\nnuc147.par\nseq.txt\nseq.energy\n5\n20\n"},
      {"bpcoord", "wdna.par\n"},
      {"arrayrank", "eq.par\nnuc147.par\nseq.txt\nseq.energy\n0\n10\n"},
      {"sitemodel", "eq.par\nnuc147.par\nseq.txt\n100\n1000\n-1\nsite.par\n"},
      {"restmodel", "eq.par\nseq.txt\nrest.par\n"},
      {"bpcoord", "nuc147.par\n"},
      {"bpcoord", "wdna.par\n"},
      {"bpcoord", "site.par\n"},
      {"bpcoord", "rest.par\n"},
  };
  const auto chain = [&](const Work& w, long limitkb) {
    std::string all;
    for (const auto& [prog, input] : steps) {
      const auto r = w.run(prog, input, limitkb);
      all += "== " + prog + " (status " + std::to_string(r.status) + ")\n" + r.out + r.err;
    }
    for (const auto& e : fs::directory_iterator(w.dir))
      all += "== file " + e.path().filename().string() + "\n" + harness::readfile(e.path());
    return all;
  };
  const Work free;
  const std::string want = chain(free, 0);
  EXPECT_FALSE(std::regex_search(want, std::regex("\\(status [1-9]"))) << want.substr(0, 2000);
  for (const long kb : {150'000L, 400'000L}) {
    SCOPED_TRACE(kb);
    const Work w;
    // Same file names in the same order: compare the whole text.
    EXPECT_EQ(chain(w, kb), want);
  }
}

// Each program under two limits: 40,000 kB more buy capacity for 40,000 kB of
// tables (to the page, and for posenergy to a block of its scan), every table
// of a program sharing the one capacity. At the lower limit a sequence of
// the longest length runs, and the first base pair past it ended the endless
// one. Far lower, the program names the least limit it needs, and under that
// limit it has the least capacity.
TEST(Limits, CapacityFollowsTheLimit) {
  NEEDLIMITS();
  for (const Prog& p : kProgs) {
    if (!programs().count(p.name)) continue;
    SCOPED_TRACE(p.name);
    const long low = capacity(p, 60'000);
    const long high = capacity(p, 100'000);
    ASSERT_GT(low, kLeast);
    ASSERT_LT(high, kFull);
    const double slack = (2 * p.tables * 4096 + 2 * (kTermRow + kSlideBlock)) / p.perentry;
    EXPECT_NEAR(static_cast<double>(high - low), 40'000 * 1024 / p.perentry, slack);

    {  // The longest sequence at 60,000 kB runs.
      Work w;
      const harness::Feed feed(w / "seq", kBases, low - 1);
      const auto r = w.run(p.name, dialogue(p, "seq"), 60'000);
      EXPECT_EQ(r.status, 0) << r.err;
      char line[64];
      std::snprintf(line, sizeof line, p.countline, low - 1);
      EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    }

    // The least limit, worked out from the capacity at 60,000 kB, must be
    // named by the program when the limit lies a little below it.
    const double guess = 60'000 - (low - kLeast) * p.perentry / 1024;
    const long under = static_cast<long>(guess) - 512;
    const std::regex said(std::string(p.name) + ": an address-space limit \\(ulimit -v\\) of " +
                          std::to_string(under) +
                          " kB leaves no room for its tables; it needs at least ([0-9]+) kB\n");
    Work w;
    const auto r = w.run(p.name, dialogue(p, "seq.txt"), under);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.err, m, said)) << r.err;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");  // before the first prompt
    const long least = std::stol(m[1]);
    EXPECT_NEAR(static_cast<double>(least), guess, 128);
    // One kilobyte less does not do; the limit named does.
    const auto r1 = w.run(p.name, dialogue(p, "seq.txt"), least - 1);
    EXPECT_EQ(r1.status, 1);
    EXPECT_NE(r1.err.find("it needs at least " + std::to_string(least) + " kB"), std::string::npos) << r1.err;
    const long atleast = capacity(p, least);
    EXPECT_GE(atleast, kLeast);
    EXPECT_LE(atleast, kLeast + (p.tables + 1) * 4096 / p.perentry);
  }
}

// posenergy's scan tables take the sequence's share of the longest deformed
// set: a deformed set of that many base pairs runs, one more ends with 95 at
// its count.
TEST(Limits, PosenergyDeformedSetTakesTheSameShare) {
  NEEDLIMITS();
  if (!programs().count("posenergy")) GTEST_SKIP() << "posenergy is not built";
  const Prog& p = kProgs[0];
  const long rows = capacity(p, 60'000) * kRows / kFull;
  ASSERT_GT(rows, 147);
  Work w;
  // nuc147.par's header lines 2 and 3, and its second record over and over.
  std::vector<std::string> nuc;
  std::istringstream in(harness::readfile(w / "nuc147.par"));
  for (std::string line; std::getline(in, line);) nuc.push_back(line + "\n");
  const auto deformed = [&](long n) {
    char count[24];
    std::snprintf(count, sizeof count, "%4ld", n);
    return std::string(count) + " base-pairs\n" + nuc[1] + nuc[2] + repeated(nuc[4], static_cast<int>(n));
  };
  harness::writefile(w / "fits.par", deformed(rows));
  harness::writefile(w / "over.par", deformed(rows + 1));
  const auto fits = w.run("posenergy", "eq.par\nfits.par\nfc.dat\nseq.txt\n/dev/null\n", 60'000);
  EXPECT_EQ(fits.status, 0) << fits.err;
  char line[64];
  std::snprintf(line, sizeof line, "    read deformed HPs: %8ld\n", rows);
  EXPECT_NE(fits.out.find(line), std::string::npos) << fits.out;
  const auto over = w.run("posenergy", "eq.par\nover.par\nfc.dat\nseq.txt\n/dev/null\n", 60'000);
  EXPECT_EQ(refusedline(over, "posenergy", "over.par"), 1);
}

// arrayrank's energy tables share the sequence's capacity, one entry more
// than the longest sequence: an energy file of that many records is read,
// ranked and written out; one more record ends with 95.
TEST(Limits, ArrayrankEnergyFileAtTheCapacity) {
  NEEDLIMITS();
  if (!programs().count("arrayrank")) GTEST_SKIP() << "arrayrank is not built";
  const long cap = capacity(kProgs[3], 60'000);
  std::string energies;
  for (int k = 0; k < 1000; ++k) {
    char rec[32];
    std::snprintf(rec, sizeof rec, "%8d%16.4f\n", k, (k * 7919 % 1000) / 100.0);
    energies += rec;
  }
  {
    Work w;
    const harness::Feed feed(w / "big.energy", energies, -1);
    const auto r = w.run("arrayrank", "eq.par\nnone.par\nseq.txt\nbig.energy\n", 60'000);
    EXPECT_EQ(refusedline(r, "arrayrank", "big.energy"), cap + 1);
  }
  // The longest sequence with no deformed set (NDEF 0) has one start
  // position more than base pairs: as many as the tables hold. Its outputs go
  // to /dev/null.
  Work w;
  for (const char* out : {"wdna.par", "wdna.dat", "wdna.rnk"}) fs::create_symlink("/dev/null", w / out);
  const harness::Feed seq(w / "seq", kBases, cap - 1);
  const harness::Feed energy(w / "e", energies, cap);
  const auto r = w.run("arrayrank", "eq.par\nnone.par\nseq\ne\n0\n0\n", 60'000);
  EXPECT_EQ(r.status, 0) << r.err;
  char line[128];
  std::snprintf(line, sizeof line, "    read %8ld energies from e", cap);
  EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ranking..Done Ranking\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("writing helical parm headers\n"), std::string::npos) << r.out;
}

}  // namespace
