// Channels of the record layer: open modes and the pending cut, reopening,
// reading lines, stepping back, and run-ending failures seen from outside.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "harness.h"
#include "records.h"

using harness::exists;
using harness::readfile;
using harness::writefile;

namespace {

using harness::Folder;

const std::string kTenLines = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n";

TEST(OpenModes, StatusAndFileAfterwards) {
  struct Case {
    const char* name;
    Mode mode;
    bool exists;
    int status;
    bool existsafter;
  };
  const Case cases[] = {
      {"old missing", Mode::OLD, false, F_NOTFOUND, false},
      {"old existing", Mode::OLD, true, 0, true},
      {"new existing", Mode::NEW, true, F_EXISTS, true},
      {"new missing", Mode::NEW, false, 0, true},
      {"unknown missing", Mode::UNKNOWN, false, 0, true},
      {"unknown existing", Mode::UNKNOWN, true, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    if (c.exists) writefile(f / "a.dat", kTenLines);
    EXPECT_EQ(opench(1, f / "a.dat", c.mode), c.status);
    closech(1);
    EXPECT_EQ(exists(f / "a.dat"), c.existsafter);
    // Opened and closed without a record: an existing file keeps every line.
    if (c.exists) {
      EXPECT_EQ(readfile(f / "a.dat"), kTenLines);
    }
  }
}

TEST(OpenModes, NamesThatCannotNameAFile) {
  Folder f;
  EXPECT_EQ(opench(1, "", Mode::UNKNOWN), F_NAME);
  EXPECT_EQ(opench(1, "      ", Mode::UNKNOWN), F_NAME);
  EXPECT_EQ(opench(1, Text<25>{}.view(), Mode::UNKNOWN), F_NAME);  // never assigned: zero characters
  EXPECT_EQ(opench(1, f.dir, Mode::OLD), F_OPEN);                   // a folder
  EXPECT_EQ(opench(1, f / "nodir/x.dat", Mode::UNKNOWN), F_OPEN);
  EXPECT_FALSE(exists(f / "nodir"));
}

TEST(OpenModes, BlanksAroundTheNameAreDropped) {
  Folder f;
  writefile(f / "a.dat", "x\n");
  ASSERT_EQ(opench(1, "   " + (f / "a.dat") + "   ", Mode::OLD), 0);
  Text<3> t;
  EXPECT_EQ(getrec(1, TAKEUP, "A", t), 0);
  EXPECT_EQ(t, "x");
  closech(1);
}

TEST(PendingCut, ALongerFileHoldsExactlyTheNewRecords) {
  for (Mode m : {Mode::UNKNOWN, Mode::OLD}) {
    Folder f;
    writefile(f / "e.dat", kTenLines);
    ASSERT_EQ(opench(3, f / "e.dat", m), 0);
    for (std::int32_t k = 0; k < 3; ++k) putrec(3, "I8,F16.4", k, 0.5 * k);
    closech(3);
    EXPECT_EQ(readfile(f / "e.dat"),
              "       0          0.0000\n"
              "       1          0.5000\n"
              "       2          1.0000\n");
  }
}

TEST(PendingCut, ACutFileIsShortEvenBeforeItIsClosed) {
  Folder f;
  writefile(f / "e.dat", kTenLines);
  ASSERT_EQ(opench(3, f / "e.dat", Mode::UNKNOWN), 0);
  putrec(3, "A", "a");
  EXPECT_LE(std::filesystem::file_size(f / "e.dat"), 2u);
  closech(3);
  EXPECT_EQ(readfile(f / "e.dat"), "a\n");
}

TEST(Reopen, SameNameAppendsAndFlushes) {
  Folder f;
  writefile(f / "e.dat", kTenLines);
  ASSERT_EQ(opench(3, f / "e.dat", Mode::UNKNOWN), 0);
  putrec(3, "A", "first");
  // The same name, blanks aside: only a flush.
  ASSERT_EQ(opench(3, "  " + (f / "e.dat") + " ", Mode::UNKNOWN), 0);
  EXPECT_EQ(readfile(f / "e.dat"), "first\n");
  putrec(3, "A", "second");
  closech(3);
  EXPECT_EQ(readfile(f / "e.dat"), "first\nsecond\n");
}

TEST(Reopen, AnotherNameClosesTheOldFile) {
  Folder f;
  ASSERT_EQ(opench(3, f / "a.dat", Mode::UNKNOWN), 0);
  putrec(3, "A", "to a");
  ASSERT_EQ(opench(3, f / "b.dat", Mode::UNKNOWN), 0);
  EXPECT_EQ(readfile(f / "a.dat"), "to a\n");
  putrec(3, "A", "to b");
  closech(3);
  closech(3);  // closing a closed channel does nothing
  EXPECT_EQ(readfile(f / "b.dat"), "to b\n");
}

TEST(Output, DollarLeavesTheLineOpen) {
  Folder f;
  ASSERT_EQ(opench(2, f / "o.dat", Mode::NEW), 0);
  putrec(2, "A,$", "ranking..");
  putrec(2, "A", "Done Ranking");
  putrec(2, "A3,1X,I4", "A-T", 12);
  closech(2);
  EXPECT_EQ(readfile(f / "o.dat"), "ranking..Done Ranking\nA-T   12\n");
}

TEST(Input, LinesAsTheyStand) {
  // A carriage return is an ordinary character; an empty line reads as
  // blanks; a last line without a line feed is a record; then end of file.
  Folder f;
  writefile(f / "i.dat", "ab\r\n\nxyz");
  ASSERT_EQ(opench(1, f / "i.dat", Mode::OLD), 0);
  Text<3> t;
  EXPECT_EQ(getrec(1, TAKEUP, "A", t), 0);
  EXPECT_EQ(t.view(), "ab\r");
  EXPECT_EQ(getrec(1, TAKEUP, "A", t), 0);
  EXPECT_EQ(t.view(), "   ");
  EXPECT_EQ(getrec(1, TAKEUP, "A", t), 0);
  EXPECT_EQ(t.view(), "xyz");
  EXPECT_EQ(getrec(1, TAKEUP, "A", t), kEOF);
  EXPECT_EQ(t.view(), "xyz");
  EXPECT_EQ(getrec(1, TAKEUP, "A", t), kEOF);
  closech(1);
}

TEST(Input, DollarConsumesTheWholeLine) {
  Folder f;
  writefile(f / "i.dat", "A-A   1.0\nC-C   2.0\n");
  ASSERT_EQ(opench(1, f / "i.dat", Mode::OLD), 0);
  Text<3> t;
  EXPECT_EQ(getrec(1, TAKEUP, "A3,$", t), 0);
  EXPECT_EQ(t, "A-A");
  EXPECT_EQ(getrec(1, TAKEUP, "A3,$", t), 0);
  EXPECT_EQ(t, "C-C");
  closech(1);
}

TEST(Input, ManyLinesAcrossBufferBoundaries) {
  // Lines of every length from 0 to 40 characters, over several megabytes.
  Folder f;
  std::string content;
  const int kLines = 200000;
  for (int i = 0; i < kLines; ++i) content += std::string(i % 41, 'a' + i % 26) + "\n";
  writefile(f / "i.dat", content);
  ASSERT_EQ(opench(1, f / "i.dat", Mode::OLD), 0);
  Text<40> t;
  int n = 0;
  bool same = true;
  while (getrec(1, TAKEUP, "A", t) == 0) {
    same = same && t == std::string(n % 41, 'a' + n % 26);
    ++n;
  }
  closech(1);
  EXPECT_EQ(n, kLines);
  EXPECT_TRUE(same);
}

TEST(Backrec, StepsBackOverTheRecordJustRead) {
  Folder f;
  writefile(f / "i.dat", "one\ntwo");
  ASSERT_EQ(opench(1, f / "i.dat", Mode::OLD), 0);
  Text<3> t;
  ASSERT_EQ(getrec(1, TAKEUP, "A3,$", t), 0);
  backrec(1);
  ASSERT_EQ(getrec(1, TAKEUP, "A", t), 0);
  EXPECT_EQ(t, "one");
  ASSERT_EQ(getrec(1, TAKEUP, "A", t), 0);
  EXPECT_EQ(t, "two");
  backrec(1);
  ASSERT_EQ(getrec(1, TAKEUP, "A", t), 0);
  EXPECT_EQ(t, "two");
  // After end of file the channel stays at the end.
  EXPECT_EQ(getrec(1, TAKEUP, "A", t), kEOF);
  backrec(1);
  EXPECT_EQ(getrec(1, TAKEUP, "A", t), kEOF);
  backrec(1);
  EXPECT_EQ(getrec(1, TAKEUP, "A", t), kEOF);
  closech(1);
}

TEST(Backrec, OverALineLongerThanAnyBuffer) {
  Folder f;
  const std::string longline = "head" + std::string(3 << 20, 'x');
  writefile(f / "i.dat", longline + "\nnext\n");
  ASSERT_EQ(opench(1, f / "i.dat", Mode::OLD), 0);
  Text<4> t;
  ASSERT_EQ(getrec(1, TAKEUP, "A", t), 0);
  EXPECT_EQ(t, "head");
  backrec(1);
  ASSERT_EQ(getrec(1, TAKEUP, "A", t), 0);
  EXPECT_EQ(t, "head");
  ASSERT_EQ(getrec(1, TAKEUP, "A", t), 0);
  EXPECT_EQ(t, "next");
  closech(1);
}

// ---- run-ending failures and the console, from outside ----

struct Child {
  Folder f;
  harness::Run run(const std::string& input, const std::vector<std::string>& args) {
    return harness::runprog(RECCHILD_BIN, f.dir, input, args);
  }
};

TEST(Console, PromptsAnswersAndEndOfInput) {
  Child c;
  // A name is its first 25 characters; "12 40" in I8 reads 1240; a letter is
  // failure 64 and sets 0; at the end of input every item keeps its value.
  auto r = c.run("eq.par\n12 40\nabc\n       5 and more\n", {"console"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            " name: \n"
            "status       0 got eq.par                   \n"
            "ranking..Done Ranking\n"
            "int    1240       0\n"
            "int       0      64\n"
            "int       5       0\n"
            "int       5      -1\n"
            "status      -1 got eq.par                   \n");
}

TEST(RunEnding, FailuresSeenFromOutside) {
  struct Case {
    const char* name;
    const char* indat;  // in.dat, or null
    std::vector<std::string> args;
    int status;
    std::string err;  // {} stands for the folder
    std::string out;
  };
  const Case cases[] = {
      {"malformed integer", "       1    1.00\nabc\n", {"readnumbers"}, 64,
       "recchild: severe (64): input conversion error, unit 1, file {}/in.dat, line 2, column 1\n", ""},
      {"malformed real", "       1    3.3x\n", {"readnumbers"}, 64,
       "recchild: severe (64): input conversion error, unit 1, file {}/in.dat, line 1, column 9\n", ""},
      {"end of file", "a\nb\n", {"readtext"}, 24,
       "recchild: severe (24): end-of-file during read, unit 1, file {}/in.dat, line 3\n", ""},
      {"getint syntax", nullptr, {"getint", "abc"}, 59, "", "said\n"},
      {"getint empty", nullptr, {"getint", "   "}, 24, "", "said\n"},
      {"getint range", nullptr, {"getint", "3000000000"}, 64, "", "said\n"},
      {"getint value", nullptr, {"getint", " 147.9 base-pairs"}, 0, "", "said\nvalue     147\n"},
      {"write after failed open", nullptr, {"write", "nodir/out.dat"}, 30,
       "recchild: severe (30): open failure, unit 3, file {}/nodir/out.dat\n", ""},
      {"write after a name of blanks", nullptr, {"write", "   "}, 43, "", ""},
      {"full disk", nullptr, {"write", "/dev/full"}, 38,
       "recchild: system error: No space left on device\n"
       "recchild: severe (38): error during write, unit 3, file /dev/full\n",
       ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Child c;
    if (k.indat) writefile(c.f / "in.dat", k.indat);
    auto r = c.run("", k.args);
    EXPECT_EQ(r.status, k.status);
    EXPECT_EQ(r.out, k.out);
    if (!k.err.empty()) {
      std::string want = k.err;
      for (auto p = want.find("{}"); p != std::string::npos; p = want.find("{}"))
        want.replace(p, 2, c.f.dir);
      EXPECT_EQ(r.err, want);
    } else if (k.status != 0) {
      EXPECT_NE(r.err.find("severe (" + std::to_string(k.status) + ")"), std::string::npos) << r.err;
    }
    // Output written before the failure stays in its file.
    if (k.args[0] == "getint") {
      EXPECT_EQ(readfile(c.f / "out.dat"), "kept\n");
    }
  }
}

}  // namespace

namespace {

// The compiled form writes the same bytes as the general one, also for values
// too wide for their fields, ties, signed zeros and values that are not finite.
TEST(CompiledRecords, SameBytesAsTheGeneralForm) {
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {0.0,       -0.0,      0.00005,   0.00015,        -0.00004,  -0.00005,
                           1.5,       -2.25,     123.45675, 99999999999.9999, 1e11,    -9999999999.99995,
                           1e300,     -1e-300,   inf,       -inf,           std::nan(""), 0x1.fffffffffffffp-2};
  const std::int32_t ints[] = {0, -1, 7, 99999999, 100000000, -9999999, -10000000, INT32_MIN, INT32_MAX};
  harness::Folder f;
  ASSERT_EQ(opench(2, f / "general", Mode::NEW), 0);
  ASSERT_EQ(opench(3, f / "compiled", Mode::NEW), 0);
  for (double v : values) {
    for (std::int32_t k : ints) {
      putrec(2, "I8,F16.4", k, v);
      putrec<"I8,F16.4">(3, k, v);
    }
    const double row[6] = {v, -v, v / 3, v * 7, 0.125, -0.125};
    const Text<3> name("G-C");
    putrec(2, "A3,1X,12F8.2", name, row, row);
    putrec<"A3,1X,12F8.2">(3, name, row, row);
    putrec(2, "I8,6F10.4,$", 12, row);
    putrec<"I8,6F10.4,$">(3, 12, row);
    const __float128 q[3] = {v, static_cast<__float128>(v) / 3, -0.000005Q};
    putrec(2, "A,3F20.5", "CA     ", q);
    putrec<"A,3F20.5">(3, "CA     ", q);
  }
  closech(2);
  closech(3);
  const std::string general = readfile(f / "general");
  EXPECT_GT(general.size(), 5000u);
  EXPECT_EQ(general, readfile(f / "compiled"));
}

}  // namespace
