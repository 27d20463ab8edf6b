// The programs under memory limits, as batch schedulers and job scripts set
// them: an address-space limit (ulimit -v) and a data-segment limit (ulimit
// -d). The example gives the same bytes as without a limit; the tables take
// what the tighter limit leaves, so a file past that capacity ends with 95
// and one within it runs; a limit that leaves no room at all is said before
// the first prompt, with the figure that would do. Every run has a time
// limit.
//
// Most capacities are found as the programs report them (the line of the 95
// failure): what those tests check is how capacity follows the limit. One
// test works restmodel's capacity out by hand from what the program maps,
// read from /proc while it runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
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
  GTEST_SKIP() << "skipped under the address sanitizer: its shadow memory cannot live under a memory limit"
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

// Memory limits in kB, as ulimit -v and ulimit -d set them (0: none), soft
// and hard alike or (soft) the soft ones alone.
struct Ulimit {
  long v = 0;
  long d = 0;
  bool soft = false;
};
std::string str(const Ulimit& u) {
  std::string s = u.soft ? "ulimit -S" : "ulimit";
  if (u.v > 0) s += " -v " + std::to_string(u.v);
  if (u.d > 0) s += " -d " + std::to_string(u.d);
  return s;
}
harness::Options options(const std::string& input, const Ulimit& u) {
  harness::Options o;
  o.input = input;
  o.aslimitkb = u.v;
  o.datalimitkb = u.d;
  o.softlimits = u.soft;
  o.seconds = 60;
  return o;
}

// A working folder holding the example files.
struct Work : harness::Folder {
  Work() {
    for (const char* name : {"eq.par", "nuc147.par", "fc.dat", "seq.txt"})
      fs::copy_file(fs::path(EXAMPLES_DIR) / name, fs::path(dir) / name);
  }
  harness::Run run(const std::string& prog, const std::string& input, const Ulimit& u) const {
    auto r = harness::runwith(programs().at(prog), dir, options(input, u));
    EXPECT_FALSE(r.timedout) << prog << " under " << str(u);
    r.err = replaceall(r.err, dir, "{DIR}");
    return r;
  }
  harness::Run run(const std::string& prog, const std::string& input, long limitkb) const {
    return run(prog, input, Ulimit{limitkb});
  }
};

// Empty when the texts are equal; else where they first differ and how long
// each is, in bounded space however long the texts.
std::string difference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  const std::size_t at =
      std::mismatch(got.begin(), got.begin() + std::min(got.size(), want.size()), want.begin()).first - got.begin();
  const std::size_t start = at == 0 ? 0 : (got.rfind('\n', at - 1) + 1);
  const auto lineat = [start](const std::string& s) {
    const std::size_t end = std::min(s.find('\n', start), s.size());
    if (start >= s.size()) return std::string("(end of text)");
    return "\"" + s.substr(start, std::min<std::size_t>(end - start, 200)) + "\"";
  };
  const auto lines = [](const std::string& s) { return std::to_string(harness::linesof(s)); };
  return "first difference in line " + std::to_string(std::count(got.begin(), got.begin() + start, '\n') + 1) +
         ": got " + lineat(got) + ", want " + lineat(want) + "; got " + lines(got) + " lines, " +
         std::to_string(got.size()) + " bytes; want " + lines(want) + " lines, " + std::to_string(want.size()) +
         " bytes";
}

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
long capacity(const Prog& p, const Ulimit& u) {
  Work w;
  const harness::Feed feed(w / "big", kBases, -1);
  const auto r = w.run(p.name, dialogue(p, "big"), u);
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
  const auto chain = [&](const Work& w, const Ulimit& u) {
    std::string all;
    for (const auto& [prog, input] : steps) {
      const auto r = w.run(prog, input, u);
      all += "== " + prog + " (status " + std::to_string(r.status) + ")\n" + r.out + r.err;
    }
    for (const auto& e : fs::directory_iterator(w.dir))
      all += "== file " + e.path().filename().string() + "\n" + harness::readfile(e.path());
    return all;
  };
  const Work free;
  const std::string want = chain(free, Ulimit{});
  EXPECT_FALSE(std::regex_search(want, std::regex("\\(status [1-9]"))) << want.substr(0, 2000);
  for (const Ulimit u : {Ulimit{150'000}, Ulimit{400'000}, Ulimit{0, 150'000}, Ulimit{0, 1'000'000}}) {
    SCOPED_TRACE(str(u));
    const Work w;
    // Same file names in the same order: compare the whole text.
    const std::string d = difference(chain(w, u), want);
    EXPECT_TRUE(d.empty()) << d;
  }
}

// Each program under two limits of each kind, ulimit -v and ulimit -d:
// 40,000 kB more buy capacity for 40,000 kB of tables (to the page, and for
// posenergy to a block of its scan), every table of a program sharing the one
// capacity. At the lower limit a sequence of the longest length runs, and the
// first base pair past it ended the endless one. Far lower, the program names
// the limit and the least figure it needs, and under that figure it has the
// least capacity.
TEST(Limits, CapacityFollowsTheLimit) {
  NEEDLIMITS();
  for (const bool data : {false, true}) {
    // The one limit of the kind (data: ulimit -d, else -v) at kb.
    const auto one = [data](long kb) { return data ? Ulimit{0, kb} : Ulimit{kb}; };
    const std::string named = data ? "a data-segment limit \\(ulimit -d\\)" : "an address-space limit \\(ulimit -v\\)";
    for (const Prog& p : kProgs) {
      if (!programs().count(p.name)) continue;
      SCOPED_TRACE(std::string(p.name) + (data ? " under ulimit -d" : " under ulimit -v"));
      const long low = capacity(p, one(60'000));
      const long high = capacity(p, one(100'000));
      ASSERT_GT(low, kLeast);
      ASSERT_LT(high, kFull);
      const double slack = (2 * p.tables * 4096 + 2 * (kTermRow + kSlideBlock)) / p.perentry;
      EXPECT_NEAR(static_cast<double>(high - low), 40'000 * 1024 / p.perentry, slack);

      {  // The longest sequence at 60,000 kB runs.
        Work w;
        const harness::Feed feed(w / "seq", kBases, low - 1);
        const auto r = w.run(p.name, dialogue(p, "seq"), one(60'000));
        EXPECT_EQ(r.status, 0) << r.err;
        char line[64];
        std::snprintf(line, sizeof line, p.countline, low - 1);
        EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
      }

      // The least limit, worked out from the capacity at 60,000 kB, must be
      // named by the program when the limit lies a little below it.
      const double guess = 60'000 - (low - kLeast) * p.perentry / 1024;
      const long under = static_cast<long>(guess) - 512;
      const std::regex said(std::string(p.name) + ": " + named + " of " + std::to_string(under) +
                            " kB leaves no room for its tables; it needs at least ([0-9]+) kB\n");
      Work w;
      const auto r = w.run(p.name, dialogue(p, "seq.txt"), one(under));
      std::smatch m;
      ASSERT_TRUE(std::regex_match(r.err, m, said)) << r.err;
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");  // before the first prompt
      const long least = std::stol(m[1]);
      EXPECT_NEAR(static_cast<double>(least), guess, 128);
      // One kilobyte less does not do; the limit named does.
      const auto r1 = w.run(p.name, dialogue(p, "seq.txt"), one(least - 1));
      EXPECT_EQ(r1.status, 1);
      EXPECT_NE(r1.err.find("it needs at least " + std::to_string(least) + " kB"), std::string::npos) << r1.err;
      const long atleast = capacity(p, one(least));
      EXPECT_GE(atleast, kLeast);
      EXPECT_LE(atleast, kLeast + (p.tables + 1) * 4096 / p.perentry);
    }
  }
}

// posenergy's scan tables take the sequence's share of the longest deformed
// set: a deformed set of that many base pairs runs, one more ends with 95 at
// its count.
TEST(Limits, PosenergyDeformedSetTakesTheSameShare) {
  NEEDLIMITS();
  if (!programs().count("posenergy")) GTEST_SKIP() << "posenergy is not built";
  const Prog& p = kProgs[0];
  const long rows = capacity(p, Ulimit{60'000}) * kRows / kFull;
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
  const long cap = capacity(kProgs[3], Ulimit{60'000});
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


// What a program holds of each limit when it starts, worked out from what it
// maps while it waits at its first prompt without a limit: all it maps
// (VmSize) and its data (VmData), less the heap its libraries made at start
// and less its tables' mapping, whose size the test gives. Started as every
// other run of this file, so its stack and environment are the same.
struct Held {
  long long mapped = -1;  // bytes
  long long data = -1;
};

long long statusfield(const std::string& status, const std::string& name) {
  const auto at = status.find("\n" + name + ":");
  return at == std::string::npos ? -1 : std::stoll(status.substr(at + name.size() + 2)) * 1024;
}

Held heldatstart(const std::string& prog, long long tablebytes, long long guardbytes) {
  Held h;
  Work w;
  // Standard input a named pipe that this process holds open and never
  // writes to: the program waits at its first prompt.
  const std::string fifo = w / "answers";
  harness::makefifo(fifo);
  const int hold = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  if (hold < 0) {
    ADD_FAILURE() << "cannot open " << fifo;
    return h;
  }
  harness::Options o = options("", Ulimit{});
  o.stdinfrom = fifo;
  o.seconds = 20;
  harness::Started s(programs().at(prog), w.dir, o);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (harness::readfile(s.io + "/stdout").empty() && std::chrono::steady_clock::now() < until && s.running(5)) {
  }
  const std::string proc = "/proc/" + std::to_string(s.pid);
  const std::string status = harness::readfile(proc + "/status");
  long long heap = 0;
  std::istringstream maps(harness::readfile(proc + "/maps"));
  for (std::string line; std::getline(maps, line);) {
    if (line.size() < 6 || line.substr(line.size() - 6) != "[heap]") continue;
    const auto dash = line.find('-');
    heap = std::stoll(line.substr(dash + 1), nullptr, 16) - std::stoll(line.substr(0, dash), nullptr, 16);
  }
  ::close(hold);
  EXPECT_NE(harness::readfile(s.io + "/stdout"), "") << prog << " never prompted";
  const long long mapped = statusfield(status, "VmSize"), data = statusfield(status, "VmData");
  EXPECT_GT(mapped, 0) << status;
  EXPECT_GT(data, 0) << status;
  h.mapped = mapped - heap - tablebytes - guardbytes;
  h.data = data - heap - tablebytes;  // the guard pages are not writable
  s.finish();
  return h;
}

const long long kPage = ::sysconf(_SC_PAGESIZE);
constexpr long long kHeadroom = 2 << 20;  // kept free under each limit for the run
long long pages(long long bytes) { return (bytes + kPage - 1) / kPage * kPage; }

// restmodel's one table, SEQ: a byte per entry, entries 0 to capacity, in
// whole pages and a guard page. Under a limit of L kB the system lets a
// process map L * 1024 bytes in whole pages; the program keeps kHeadroom of
// that free. So its capacity is the most entries whose pages fit:
long long restmodelcapacity(long long limitkb, long long held) {
  const long long room = limitkb * 1024 / kPage * kPage - held - kHeadroom - kPage;
  return std::min<long long>(room / kPage * kPage - 1, kFull);
}
// ... and the least limit that starts it: room for its least capacity.
long long restmodelneeds(long long held) { return (held + kHeadroom + pages(kLeast + 1) + kPage) / 1024; }

const char* const kRestAnswers = "eq.par\nseq.txt\n/dev/null\n";
const std::string kShortV = "restmodel: an address-space limit (ulimit -v) of ";
const std::string kShortD = "restmodel: a data-segment limit (ulimit -d) of ";
std::string shortline(const std::string& head, long long limitkb, long long needkb) {
  return head + std::to_string(limitkb) + " kB leaves no room for its tables; it needs at least " +
         std::to_string(needkb) + " kB\n";
}

// restmodel's capacity under each limit and both together, figured by hand:
// the tighter limit decides, and a soft limit counts without its hard one
// (ulimit -S). The least limits it names are the figures at which it starts,
// and it names each limit that is short.
TEST(Limits, RestmodelCapacityWorkedOutByHand) {
  NEEDLIMITS();
  if (!programs().count("restmodel")) GTEST_SKIP() << "restmodel is not built";
  const Prog& rest = kProgs[2];
  const Held held = heldatstart("restmodel", pages(kFull + 1), kPage);
  ASSERT_GT(held.mapped, 0);
  ASSERT_GT(held.data, 0);
  // Each limit alone and both, at figures that leave different rooms; 60,003
  // kB holds no more than 60,000 (whole pages).
  struct Case {
    Ulimit u;
    long long want;
  };
  const long long v60 = restmodelcapacity(60'000, held.mapped), d60 = restmodelcapacity(60'000, held.data);
  const Case cases[] = {
      {{60'000}, v60},
      {{60'003}, v60},
      {{60'000, 0, true}, v60},
      {{0, 60'000}, d60},
      {{0, 60'000, true}, d60},
      {{60'000, 100'000}, std::min(v60, restmodelcapacity(100'000, held.data))},
      {{100'000, 56'000}, std::min(restmodelcapacity(100'000, held.mapped), restmodelcapacity(56'000, held.data))},
      {{60'000, 200'000}, v60},
  };
  ASSERT_NE(v60, d60);
  for (const Case& c : cases) {
    SCOPED_TRACE(str(c.u));
    Work w;
    const harness::Feed feed(w / "big", kBases, -1);
    const auto r = w.run(rest.name, dialogue(rest, "big"), c.u);
    EXPECT_EQ(refusedline(r, rest.name, "big"), c.want);
  }

  // The least limits. Each is the figure at which restmodel starts; one kB
  // below, it names the same figure again.
  const long long needv = restmodelneeds(held.mapped), needd = restmodelneeds(held.data);
  // The one limit of the kind (data: ulimit -d, else -v) at kb.
  const auto one = [](bool data, long long kb) { return data ? Ulimit{0, kb} : Ulimit{kb}; };
  Work w;
  for (const bool data : {false, true}) {
    const std::string& head = data ? kShortD : kShortV;
    const long long need = data ? needd : needv;
    const long long low = data ? 12'000 : 17'000;
    SCOPED_TRACE(str(one(data, low)));
    const auto r = w.run("restmodel", kRestAnswers, one(data, low));
    EXPECT_EQ(r.err, shortline(head, low, need));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    const auto started = w.run("restmodel", kRestAnswers, one(data, need));
    EXPECT_EQ(started.status, 0) << started.err;
    EXPECT_EQ(w.run("restmodel", kRestAnswers, one(data, need - 1)).err, shortline(head, need - 1, need));

    // Just above the loader's floor the libraries' start-up code cannot make
    // its heap; the figure named is the same all the same. Each of these
    // runs either names it or ends in the loader (127, with its own line).
    int named = 0;
    const long long heldkb = (data ? held.data : held.mapped) / 1024;
    for (long long kb = heldkb + 48; kb <= heldkb + 128; kb += 16) {
      SCOPED_TRACE(str(one(data, kb)));
      const auto nearfloor = w.run("restmodel", kRestAnswers, one(data, kb));
      if (nearfloor.status == 127) continue;
      EXPECT_EQ(nearfloor.err, shortline(head, kb, need));
      EXPECT_EQ(nearfloor.status, 1);
      ++named;
    }
    EXPECT_GT(named, 0) << "every run near the floor ended in the loader";
  }
  // Both short: a line for each.
  const auto both = w.run("restmodel", kRestAnswers, Ulimit{17'000, 12'000});
  EXPECT_EQ(both.err, shortline(kShortV, 17'000, needv) + shortline(kShortD, 12'000, needd));
  EXPECT_EQ(both.status, 1);
}

// The full capacity under limits that leave room for it: arrayrank, whose
// tables need the most, reads a sequence of the longest length from a pipe.
TEST(Limits, FullCapacityUnderLimitsWithRoom) {
  NEEDLIMITS();
  if (!programs().count("arrayrank")) GTEST_SKIP() << "arrayrank is not built";
  const Prog& p = kProgs[3];
  Work w;
  const harness::Feed feed(w / "seq", kBases, kFull - 1);
  const auto r = w.run(p.name, dialogue(p, "seq"), Ulimit{2'400'000, 2'400'000});
  EXPECT_EQ(r.status, 0) << r.err;
  char line[64];
  std::snprintf(line, sizeof line, p.countline, kFull - 1);
  EXPECT_NE(r.out.find(line), std::string::npos) << r.out.substr(0, 2000);
}

}  // namespace
