// Energy files: gete and pute.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commonsubs.h"
#include "harness.h"
#include "support.h"

namespace {

using harness::Folder;
using harness::readfile;
using harness::writefile;
using support::InFolder;
using support::stdoutof;

// Sentinel put in every slot beforehand, so a test can see which elements gete wrote and which it
// left alone.
constexpr double kUntouched = -7.5;

TEST(EnergyFile, GeteReadsUntilTheFirstBadRecord) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<double> energies;
  };
  // The cases show that gete checks the offset field only as an integer and otherwise ignores it,
  // reads an empty line as 0.0, takes an energy without a point as having four implied decimals
  // (12345 gives 1.2345), and drops blanks inside a field ("1 234.5" gives 1234.5).
  const Case cases[] = {
      {"empty file", "", {}},
      {"records", "       0          1.5000\n       1         -2.2500\n", {1.5, -2.25}},
      {"empty lines are records of 0.0", "       0          1.0000\n\n       2          3.0000\n\n", {1.0, 0.0, 3.0, 0.0}},
      {"offsets out of order, repeated, not from 0",
       "       7          1.0000\n       7          2.0000\n      -3          3.0000\n", {1.0, 2.0, 3.0}},
      {"offset with a point", "       0          1.0000\n     1.5          2.0000\n       2          3.0000\n", {1.0}},
      {"offset with a letter", "       0          1.0000\n       a          2.0000\n", {1.0}},
      {"implied decimals", "       0           12345\n       1              -5\n", {1.2345, -0.0005}},
      {"blanks inside the fields", "     1 2      1 234.5   \n", {1234.5}},
      {"asterisks", "       0          1.0000\n       1****************\n       2          3.0000\n", {1.0}},
      {"energy that does not convert", "       0          1.0000\n       1          1.2.30\n", {1.0}},
      {"text after column 24, no last line feed", "       0          1.0000 kcal\n       1          2.0000", {1.0, 2.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    writefile(f / "e.dat", c.content);
    double e[16];
    for (auto& x : e) x = kUntouched;
    // The return value is the count of good records, and record j lands in e[j], so e[0] is never
    // written.
    const int n = gete(f / "e.dat", e);
    ASSERT_EQ(n, static_cast<int>(c.energies.size()));
    for (int j = 0; j < n; ++j) EXPECT_EQ(e[j + 1], c.energies[j]) << j + 1;
    EXPECT_EQ(e[0], kUntouched);
    // A record that fails to read leaves its slot untouched, just like a slot past the end of the
    // file.
    EXPECT_EQ(e[n + 1], kUntouched);  // also the element of a record that failed
  }
}

TEST(EnergyFile, PuteThenGeteRoundsToFourDecimals) {
  Folder f;
  // Exact binary values (Python's decimal): 1.23456 lies above 1.23455,
  // 5e-05 just above the tie, 2.00005 just below it; -4e-05 gives 0.0000.
  const double e[6] = {0, 1.23456, 0.00005, -0.00004, 12345678.9, 2.00005};
  // With last = 4 pute writes e[1..5] under offsets 0..4, an 8-column offset and a 16-column
  // energy with four decimals.
  pute(f / "rt.dat", e, 4);
  EXPECT_EQ(readfile(f / "rt.dat"),
            "       0          1.2346\n"
            "       1          0.0001\n"
            "       2          0.0000\n"
            "       3   12345678.9000\n"
            "       4          2.0000\n");
  double back[8];
  for (auto& x : back) x = kUntouched;
  // Five records come back in back[1..5]; back[0], back[6] and back[7] keep the sentinel.
  ASSERT_EQ(gete(f / "rt.dat", back), 5);
  const double want[8] = {kUntouched, 1.2346, 0.0001, 0.0, 12345678.9, 2.0, kUntouched, kUntouched};
  for (int j = 0; j < 8; ++j) EXPECT_EQ(back[j], want[j]) << j;

  // An energy too wide for 16 columns is written as asterisks and ends the
  // reading there.
  const double wide[4] = {0, 3.5, 1e11, 4.5};
  pute(f / "wide.dat", wide, 2);
  EXPECT_EQ(readfile(f / "wide.dat"),
            "       0          3.5000\n"
            "       1****************\n"
            "       2          4.5000\n");
  EXPECT_EQ(gete(f / "wide.dat", back), 1);
}

TEST(EnergyFile, PuteLastZeroAndNegative) {
  Folder f;
  const double e[3] = {0, 1.5, 2.5};
  pute(f / "one.dat", e, 0);
  EXPECT_EQ(readfile(f / "one.dat"), "       0          1.5000\n");
  // A negative last still creates the file, but empty.
  pute(f / "none.dat", e, -1);
  EXPECT_TRUE(harness::exists(f / "none.dat"));
  EXPECT_EQ(readfile(f / "none.dat"), "");
}

TEST(EnergyFile, CannotBeOpened) {
  Folder f;
  // Changes the working directory, so the relative names below resolve inside the temporary
  // folder.
  InFolder here(f.dir);
  double e[3] = {kUntouched, kUntouched, kUntouched};
  int n = 0;
  // The message pads the name to 25 columns, and gete returns -2 without writing e.
  EXPECT_EQ(stdoutof([&] { n = gete(Text<25>("nosuch.dat"), e); }), "nosuch.dat               cannot be opened\n");
  EXPECT_EQ(n, -2);
  EXPECT_EQ(e[1], kUntouched);

  writefile("old.dat", "       0          9.0000\n");
  // pute will not open a file that already exists, so old.dat keeps its contents.
  EXPECT_EQ(stdoutof([&] { pute("old.dat", e, 1); }), "old.dat                  cannot be opened\n");
  EXPECT_EQ(readfile("old.dat"), "       0          9.0000\n");
}

TEST(EnergyFileDeathTest, MoreRecordsThanTheCapacity) {
  Folder f;
  const std::string three = "       0          1.0000\n       1          2.0000\n       2          3.0000\n";
  writefile(f / "three.dat", three);
  writefile(f / "threebad.dat", three + "       x          4.0000\n");
  writefile(f / "four.dat", three + "       3          4.0000\n");
  // Element 4 lies on a page that may not be touched.
  support::Guarded<double> e(3);
  EXPECT_EQ(gete(f / "three.dat", e.p, 3), 3);
  EXPECT_EQ(e.p[3], 3.0);
  EXPECT_EQ(gete(f / "threebad.dat", e.p, 3), 3);  // a line that does not read is no record
  EXPECT_EXIT(gete(f / "four.dat", e.p, 3), testing::ExitedWithCode(95),
              "severe \\(95\\): capacity exceeded, unit 1, file .*four.dat, line 4");
}

}  // namespace
