// Parameter files: gethp, puthp and dumphp.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "commonsubs.h"
#include "harness.h"
#include "support.h"

namespace {

using harness::Folder;
using harness::readfile;
using harness::writefile;
using support::InFolder;
using support::stdoutof;

// The six base-pair parameter fields that puthp and dumphp write in front of the step values: six
// eight-column fields of 0.00. RecordsAsRead shows gethp discards these fields, so their content
// never reaches the table.
const std::string kZeros6 = "    0.00    0.00    0.00    0.00    0.00    0.00";
const std::string kLine2 = "   0 ***local base-pair & step parameters***\n";
// puthp writes exactly this third header line. gethp reads it, and a file that ends before it ends
// the run with status 24.
const std::string kLine3 =
    "     title   title   title   title   title   title   title   title   title   title   title   title  \n";

// Shared by all tests. Each test refills them first with a marker, 7.0 or code 9, so any element
// gethp leaves alone still shows the marker.
HPTable gTable;
// gethp writes codes from index 1 up to the record count, so index 0 and every index past the
// count keep their marker.
basecode gCodes[16];

void filltable(HPTable& t, double v) {
  for (auto& r : t.row)
    for (auto& x : r) x = v;
}
void fillcodes(basecode v) {
  for (auto& c : gCodes) c = v;
}
using Row = std::array<double, 6>;
// Copies row i into an array so a whole row can be compared with one EXPECT_EQ.
Row rowof(const HPTable& t, int i) { return {t.row[i][0], t.row[i][1], t.row[i][2], t.row[i][3], t.row[i][4], t.row[i][5]}; }
void setrow(HPTable& t, int i, const Row& r) {
  for (int k = 0; k < 6; ++k) t.row[i][k] = r[k];
}

// Values are written with two decimals in eight columns. 0.125 is an exact binary tie and goes to
// even (0.12). 2.675 is stored just below its tie and gives 2.67. -0.004 prints without a minus
// sign. gethp then reads back the rounded values.
TEST(ParFile, PuthpThenGethpRoundsToTwoDecimals) {
  Folder f;
  static HPTable out;
  filltable(out, 0.0);
  setrow(out, 1, {0.125, 0.375, 2.675, -0.004, 1.005, 36.0});  // ties to even; below the tie; no "-0.00"
  setrow(out, 2, {-9999.99, 12345.678, 3.38, -1.2, 0.0, 0.5});
  setrow(out, 3, {1, 2, 3, 4, 5, 6});
  setrow(out, 4, {-1, -2, -3, -4, -5, -6});
  setrow(out, 5, {0.01, 0, 0, 0, 0, 0});
  setrow(out, 6, {0, 0, 0, 0, 0, -0.01});
  // puthp names record i from codes[i], for i from 1 to the count. Codes 1 to 4 give A-T, C-G, G-C
  // and T-A, while -1 and 0 both give X-X. Elements 0 and 7 are not used.
  const basecode codes[8] = {0, 1, 2, 3, 4, -1, 0, 1};
  puthp(f / "rt.par", out, 6, codes);
  EXPECT_EQ(readfile(f / "rt.par"),
            "   6 base-pairs\n" + kLine2 + kLine3 +                                       //
                "A-T " + kZeros6 + "    0.12    0.38    2.67    0.00    1.00   36.00\n" +  //
                "C-G " + kZeros6 + "-9999.9912345.68    3.38   -1.20    0.00    0.50\n" +  //
                "G-C " + kZeros6 + "    1.00    2.00    3.00    4.00    5.00    6.00\n" +  //
                "T-A " + kZeros6 + "   -1.00   -2.00   -3.00   -4.00   -5.00   -6.00\n" +  //
                "X-X " + kZeros6 + "    0.01    0.00    0.00    0.00    0.00    0.00\n" +  //
                "X-X " + kZeros6 + "    0.00    0.00    0.00    0.00    0.00   -0.01\n");

  // Markers, so a row or code that gethp does not set shows 7.0 or 9.
  filltable(gTable, 7.0);
  fillcodes(9);
  EXPECT_EQ(gethp(f / "rt.par", gTable, gCodes), 6);
  EXPECT_EQ(rowof(gTable, 1), (Row{0.12, 0.38, 2.67, 0.0, 1.0, 36.0}));
  EXPECT_EQ(rowof(gTable, 2), (Row{-9999.99, 12345.68, 3.38, -1.2, 0.0, 0.5}));
  EXPECT_EQ(rowof(gTable, 3), (Row{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(rowof(gTable, 4), (Row{-1, -2, -3, -4, -5, -6}));
  EXPECT_EQ(rowof(gTable, 6), (Row{0, 0, 0, 0, 0, -0.01}));
  const basecode want[8] = {9, 1, 2, 3, 4, -1, -1, 9};  // element 0 and 7 untouched
  for (int i = 0; i < 8; ++i) EXPECT_EQ(gCodes[i], want[i]) << i;
  // Rows 0 and 7 lie outside the six records, so they keep the marker.
  EXPECT_EQ(rowof(gTable, 0), (Row{7, 7, 7, 7, 7, 7}));
  EXPECT_EQ(rowof(gTable, 7), (Row{7, 7, 7, 7, 7, 7}));
}

TEST(ParFile, CountComesFromColumnsOneToFour) {
  // One record follows the header; it is read only when the count is 1.
  const std::string record = "T-A " + kZeros6 + "    0.00    0.00    0.00    0.00    0.00    5.00\n";
  struct Case {
    const char* name;
    const char* line1;
    int count;
  };
  const Case cases[] = {
      {"library form", "   1 base-pairs", 1},
      {"model form: columns 1-4 blank", "       147 base-pairs", 0},
      {"seven digits: the first digit", "   1234567 base-pairs", 1},
      {"negative", "  -3 base-pairs", -3},
      {"zero", "   0 base-pairs", 0},
      {"empty line", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    writefile(f / "h.par", std::string(c.line1) + "\n" + kLine2 + kLine3 + record);
    filltable(gTable, 7.0);
    fillcodes(9);
    EXPECT_EQ(gethp(f / "h.par", gTable, gCodes), c.count);
    // With count 1, the T-A record is read: code 4 and Twist 5.0.
    if (c.count == 1) {
      EXPECT_EQ(rowof(gTable, 1), (Row{0, 0, 0, 0, 0, 5.0}));
      EXPECT_EQ(gCodes[1], 4);
    } else {
      EXPECT_EQ(rowof(gTable, 1), (Row{7, 7, 7, 7, 7, 7}));
      EXPECT_EQ(gCodes[1], 9);
    }
    // Row 2 and code 2 lie past every count in the table, so they are never written.
    EXPECT_EQ(rowof(gTable, 2), (Row{7, 7, 7, 7, 7, 7}));
    EXPECT_EQ(gCodes[2], 9);
  }
}

// The codes show that, of the names written here, only A-T, C-G, G-C and T-A in columns 1-3 give
// codes. Lower case, a blank for the dash, letters side by side and X-X all give -1. A short line
// leaves its missing fields at 0.
TEST(ParFile, RecordsAsRead) {
  Folder f;
  writefile(f / "r.par",
            "   9 base-pairs\n" + kLine2 + kLine3 +
                "A-T " + kZeros6 + "    3.38   -1.20    3.30    0.50   -0.25   36.00\n" +
                "a-t " + kZeros6 + "    1.00\n" +  // lower case
                "A T " + kZeros6 + "    2.00\n" +  // blank for the dash
                "AT  " + kZeros6 + "    3.00\n" +  // letters side by side
                "X-X " + kZeros6 + "    4.00\n" +
                "T-A|" + kZeros6 + "    5.00\n" +  // the separator column is not looked at
                "C-G " + kZeros6 + "    3.38   -1.20\n" +  // short: Rise to Twist missing
                "G-C " + kZeros6 + "     338      36     36.  3.38E1   1 2.5      36\n" +
                "G-C    99.99  -12.50    1.00    2.00    3.00    4.00    0.00    0.00    0.00    0.00    0.00    9.00\n"
                "not a record: never read\n");
  filltable(gTable, 7.0);
  fillcodes(9);
  ASSERT_EQ(gethp(f / "r.par", gTable, gCodes), 9);
  // The last record, G-C, gives code 3 even though its base-pair parameter fields are not zero.
  const basecode codes[9] = {1, -1, -1, -1, -1, 4, 2, 3, 3};
  const Row rows[9] = {
      {3.38, -1.2, 3.3, 0.5, -0.25, 36.0},
      {1, 0, 0, 0, 0, 0},
      {2, 0, 0, 0, 0, 0},
      {3, 0, 0, 0, 0, 0},
      {4, 0, 0, 0, 0, 0},
      {5, 0, 0, 0, 0, 0},
      {3.38, -1.2, 0, 0, 0, 0},
      // Implied decimals without a point; with one, as written; an exponent;
      // blanks inside a field are ignored.
      {3.38, 0.36, 36.0, 33.8, 12.5, 0.36},
      {0, 0, 0, 0, 0, 9.0},  // base-pair parameters are discarded
  };
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(gCodes[i + 1], codes[i]);
    EXPECT_EQ(rowof(gTable, i + 1), rows[i]);
  }
  // Only the nine counted records are read, so index 10 keeps its marker.
  EXPECT_EQ(gCodes[10], 9);
}

TEST(ParFile, CannotBeOpened) {
  Folder f;
  InFolder here(f.dir);
  filltable(gTable, 7.0);
  fillcodes(9);
  int n = -5;
  // The name as passed, padded to 25 columns, then the words: 41 characters.
  const Text<25> name("missing.par");
  // The message is the name padded to 25 columns, then "cannot be opened". gethp then returns 0
  // and leaves the table and codes unchanged.
  EXPECT_EQ(stdoutof([&] { n = gethp(name, gTable, gCodes); }), "missing.par              cannot be opened\n");
  EXPECT_EQ(n, 0);
  EXPECT_EQ(rowof(gTable, 1), (Row{7, 7, 7, 7, 7, 7}));
  EXPECT_EQ(gCodes[1], 9);

  // puthp refuses a file that exists and leaves it as it was.
  writefile("old.par", "keep me\n");
  // This gives the same 25-column message as gethp.
  EXPECT_EQ(stdoutof([&] { puthp("old.par", gTable, 2, gCodes); }), "old.par                  cannot be opened\n");
  EXPECT_EQ(readfile("old.par"), "keep me\n");
}

// With a count of 0, puthp writes only the three header lines. Reading them back gives 0 and
// touches no row.
TEST(ParFile, PuthpWithNoRecords) {
  Folder f;
  filltable(gTable, 7.0);
  fillcodes(1);
  puthp(f / "z.par", gTable, 0, gCodes);
  EXPECT_EQ(readfile(f / "z.par"), "   0 base-pairs\n" + kLine2 + kLine3);
  EXPECT_EQ(gethp(f / "z.par", gTable, gCodes), 0);
  EXPECT_EQ(rowof(gTable, 1), (Row{7, 7, 7, 7, 7, 7}));
}

// dumphp appends one record to a channel that is already open; here channel 2 was opened with
// Mode::NEW.
TEST(ParFile, DumphpWritesOneRecord) {
  Folder f;
  ASSERT_EQ(opench(2, f / "d.par", Mode::NEW), 0);
  const double a[6] = {3.38, -1.2, 0, 0, 0, 36};
  // -0.001 prints without a sign. 123456.0 is too wide. 99999.99 just fits. -9999.995 rounds to
  // -10000.00, nine characters. 0.375 goes to 0.38 and 2.625 to 2.62, exact halves going to even.
  const double b[6] = {-0.001, 123456.0, 99999.99, -9999.995, 0.375, 2.625};
  // Codes 0 and -1 both name the record X-X, and code 2 names it C-G.
  dumphp(2, a, 0);
  dumphp(2, a, -1);
  dumphp(2, b, 2);
  closech(2);
  EXPECT_EQ(readfile(f / "d.par"),
            "X-X " + kZeros6 + "    3.38   -1.20    0.00    0.00    0.00   36.00\n" +
                "X-X " + kZeros6 + "    3.38   -1.20    0.00    0.00    0.00   36.00\n" +
                // Too wide for eight columns (also after the carry): asterisks.
                "C-G " + kZeros6 + "    0.00********99999.99********    0.38    2.62\n");
}

TEST(ParFile, HeaderTexts) {
  // The model form's header, as the model writer puts it together.
  EXPECT_EQ(std::string(kModelTitle), "  ***local base-pair & step parameters***");
  // The three column-title pieces joined together form the model header's third line.
  EXPECT_EQ(std::string(kColumnTitles1) + kColumnTitles2 + kColumnTitles3,
            "       Shear  Stretch  Stagger Buckle Prop-Tw Opening   Shift  Slide    Rise    Tilt    Roll   Twist");
}

// ---- run-ending failures ----

TEST(ParFileDeathTest, MissingLinesAndMalformedNumbers) {
  const std::string rec1 = "A-T " + kZeros6 + "    3.38   -1.20    3.30    0.50   -0.25   36.00\n";
  struct Case {
    const char* name;
    std::string content;
    int status;
  };
  // Status 24 marks a file that ends before a needed line. Status 64 marks a field that does not
  // convert. "12 base-pairs" fails with 64 because columns 1-4 hold "12 b".
  const Case cases[] = {
      {"empty file", "", 24},
      {"ends after line 1", "   0 base-pairs\n", 24},
      {"count 0, ends before line 3", "   0 base-pairs\n" + kLine2, 24},
      {"negative count, ends before line 3", "  -3 base-pairs\n" + kLine2, 24},
      {"ends before record 2", "   2 base-pairs\n" + kLine2 + kLine3 + rec1, 24},
      {"letter in a number field",
       "   1 base-pairs\n" + kLine2 + kLine3 + "A-T " + kZeros6 + "    3.38   -1.20    3.30    0.50   -0.25   3x.00\n",
       64},
      {"count written from column 1", "12 base-pairs\n" + kLine2 + kLine3 + rec1, 64},
      {"letter in columns 1-4 of line 2", "   0 base-pairs\nabcd title\n" + kLine3, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    writefile(f / "bad.par", c.content);
    // EXPECT_EXIT runs gethp in a child process and matches the status both in the exit code and
    // in the "severe (n)" message.
    EXPECT_EXIT(gethp(f / "bad.par", gTable, gCodes), testing::ExitedWithCode(c.status),
                "severe \\(" + std::to_string(c.status) + "\\)");
  }
}

// A value too wide for its field is written as asterisks, and reading those back ends the run with
// status 64.
TEST(ParFileDeathTest, AsterisksDoNotReadBack) {
  Folder f;
  filltable(gTable, 0.0);
  gTable.row[1][TWIST] = 123456.0;
  fillcodes(1);
  puthp(f / "wide.par", gTable, 1, gCodes);
  EXPECT_EQ(readfile(f / "wide.par"), "   1 base-pairs\n" + kLine2 + kLine3 + "A-T " + kZeros6 +
                                          "    0.00    0.00    0.00    0.00    0.00********\n");
  EXPECT_EXIT(gethp(f / "wide.par", gTable, gCodes), testing::ExitedWithCode(64), "severe \\(64\\)");
}

TEST(ParFileDeathTest, CountAboveTheCapacityEndsTheRunAtLineOne) {
  Folder f;
  const std::string rec = "A-T " + kZeros6 + "    3.38   -1.20    3.30    0.50   -0.25   36.00\n";
  writefile(f / "two.par", "   2 base-pairs\n" + kLine2 + kLine3 + rec + rec);
  writefile(f / "three.par", "   3 base-pairs\n" + kLine2 + kLine3 + rec + rec + rec);
  filltable(gTable, 0.0);
  // The fourth argument is the largest count gethp accepts. A count of 2 equals that limit and is
  // read.
  EXPECT_EQ(gethp(f / "two.par", gTable, gCodes, 2), 2);
  // Row 2 equals the limit and is still written.
  EXPECT_EQ(gTable.row[2][TWIST], 36.0);
  // Refused on its count.
  EXPECT_EXIT(gethp(f / "three.par", gTable, gCodes, 2), testing::ExitedWithCode(95), "severe \\(95\\): capacity exceeded, unit 1, file .*three.par, line 1\n");
}

TEST(ParFileDeathTest, PuthpBeyondTheTableEndsTheRun) {
  // More rows than the table holds: refused before any line is written.
  Folder f;
  EXPECT_EXIT(puthp(f / "big.par", gTable, kHPRows + 1, gCodes), testing::ExitedWithCode(95),
              "severe \\(95\\): capacity exceeded, unit 1, file .*big.par");
  // readfile gives an empty string, so no header line reached big.txt before the run ended.
  EXPECT_EQ(readfile(f / "big.par"), "");
}

}  // namespace
