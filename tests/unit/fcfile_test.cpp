// Force-constant files: getfc and putfc.
#include <gtest/gtest.h>

#include <algorithm>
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

const std::string kBad1 = "ERROR: reading bp 1 in bpstep type in fc\n";
const std::string kBad2 = "ERROR: reading bp 2 in bpstep type in fc\n";
constexpr double kUntouched = 7.0;

// Step name of type t: letters in columns 1 and 3.
std::string stepname(int t) {
  return std::string(1, "ACGT"[(t - 1) / 4]) + "-" + "ACGT"[(t - 1) % 4];
}

// A data line: the name, then each text right-aligned in 12 columns.
std::string dataline(const std::string& name, const std::vector<std::string>& fields) {
  std::string s = name;
  for (const auto& x : fields) s += std::string(12 - x.size(), ' ') + x;
  return s + "\n";
}

// Element (t, j, m) of a block is written as lead, t, ".", j, m (j and m from
// 1), e.g. 5.23 for type 5, row 2, column 3.
std::string value(int t, int j, int m, const std::string& lead = "") {
  return lead + std::to_string(t) + "." + std::to_string(j) + std::to_string(m);
}
std::string blockline(int t, int j, const std::string& lead = "") {
  std::vector<std::string> fields;
  for (int m = 1; m <= 6; ++m) fields.push_back(value(t, j, m, lead));
  return dataline(stepname(t), fields);
}
std::string block(int t, const std::string& lead = "", int lines = 6) {
  std::string s;
  for (int j = 1; j <= lines; ++j) s += blockline(t, j, lead);
  return s;
}

FCTable gFC;
void fill(double v) {
  for (auto& a : gFC.f)
    for (auto& b : a)
      for (auto& c : b) c = v;
}
// Row j (from 1) of type t holds the values of block(t, lead), or kUntouched.
void expectrow(int t, int j, const std::string& lead = "", bool set = true) {
  for (int m = 1; m <= 6; ++m)
    EXPECT_EQ(gFC.f[t][j - 1][m - 1], set ? std::stod(value(t, j, m, lead)) : kUntouched)
        << "type " << t << " row " << j << " column " << m;
}

struct Read {
  int result;
  std::string out;
};
Read readfc(const std::string& content) {
  Folder f;
  writefile(f / "fc.dat", content);
  Read r{};
  r.out = stdoutof([&] { r.result = getfc(f / "fc.dat", gFC); });
  return r;
}

TEST(FcFile, ResultsAndMessages) {
  const std::string six = block(5);
  const std::string head3 = block(5, "", 3);
  const std::string tail3 = six.substr(head3.size());
  std::string fifteen;
  for (int t = 1; t <= 15; ++t) fifteen += block(t);
  struct Case {
    const char* name;
    std::string content;
    int result;
    std::string out;
  };
  const Case cases[] = {
      {"empty file", "", 0, ""},
      {"comment lines only", "# force constants\n#\n", 0, ""},
      {"blank line where a block would begin", block(1) + block(2) + "\n" + block(3), 0, kBad1},
      {"empty last line", block(1) + "\n", 0, kBad1},
      {"comment inside a block", head3 + "# note\n" + tail3, 0, kBad1},
      {"blank line inside a block", head3 + "\n" + tail3, 0, kBad1},
      {"lower-case name", dataline("a-a", {"1.0"}), 0, kBad1},
      {"lower case in column 3", dataline("A-a", {"1.0"}), -1, kBad2},
      {"two letters, column 3 blank", dataline("AC ", {"1.0"}), -1, kBad2},
      {"bad in both columns", dataline("x-x", {"1.0"}), 0, kBad1},
      {"ends inside a block, still counted", block(1) + block(2) + block(3, "", 5), 3, ""},
      {"fifteen blocks and five lines", fifteen + block(16, "", 5), 16, ""},
      {"seventeen blocks", fifteen + block(16) + block(4, "9"), 17, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fill(kUntouched);
    const Read r = readfc(c.content);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.out, c.out);
  }
}

TEST(FcFile, SixteenBlocksInAnyOrderWithComments) {
  std::string content = "# force constants\n# of the sixteen step types\n";
  for (int t = 16; t >= 1; --t) content += block(t) + (t % 2 ? "# between\n" : "");
  content += "# after the last block\n";
  fill(kUntouched);
  const Read r = readfc(content);
  EXPECT_EQ(r.result, 16);
  EXPECT_EQ(r.out, "");
  for (int t = 1; t <= 16; ++t)
    for (int j = 1; j <= 6; ++j) expectrow(t, j);
}

TEST(FcFile, RowsArePlacedByEachLinesOwnName) {
  // A repeated step type keeps its later block.
  std::string content;
  for (int t = 1; t <= 16; ++t) content += block(t);
  fill(kUntouched);
  EXPECT_EQ(readfc(content + block(4, "9")).result, 17);
  for (int j = 1; j <= 6; ++j) {
    expectrow(4, j, "9");
    expectrow(3, j);
  }

  // One block whose lines name six different step types: line j sets row j
  // of its own type and nothing else.
  const int types[6] = {2, 7, 12, 13, 1, 16};
  content.clear();
  for (int j = 1; j <= 6; ++j) content += blockline(types[j - 1], j);
  fill(kUntouched);
  EXPECT_EQ(readfc(content).result, 1);
  for (int j = 1; j <= 6; ++j) {
    expectrow(types[j - 1], j);
    expectrow(types[j - 1], j == 1 ? 2 : 1, "", false);
  }
}

TEST(FcFile, RowsStoredBeforeTheReadingStops) {
  // A comment inside block 2: its rows 1-3 are stored, rows 4-6 are not.
  fill(kUntouched);
  const std::string b = block(6);
  const std::string head = block(6, "", 3);
  EXPECT_EQ(readfc(block(9) + head + "# note\n" + b.substr(head.size())).result, 0);
  for (int j = 1; j <= 6; ++j) expectrow(9, j);
  for (int j = 1; j <= 6; ++j) expectrow(6, j, "", j <= 3);

  // The file ends after five lines of a block: row 6 keeps its value.
  fill(kUntouched);
  EXPECT_EQ(readfc(block(11, "", 5)).result, 1);
  for (int j = 1; j <= 6; ++j) expectrow(11, j, "", j <= 5);
}

TEST(FcFile, NumbersByTheirColumns) {
  // Row 1: implied decimals, blanks inside a field, an exponent, a blank
  // field. Row 2: a line that ends after its name gives zeros. Row 3: a
  // number that does not convert ends its line; the block goes on.
  const std::string content = dataline("G-T", {"25", "-3.25", "1 2.5", "1.5E1", "", "100000"}) +  //
                              "G-T\n" +                                                        //
                              dataline("G-T", {"1.0", "2.0", "abc", "4.0", "5.0", "6.0"}) +    //
                              dataline("G-T", {"4"}) + dataline("G-T", {"5"}) + dataline("G-T", {"6"});
  fill(kUntouched);
  const Read r = readfc(content);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.out, "");
  const double want[3][6] = {
      {0.0025, -3.25, 12.5, 15.0, 0.0, 10.0},
      {0, 0, 0, 0, 0, 0},
      {1.0, 2.0, kUntouched, kUntouched, kUntouched, kUntouched},
  };
  for (int j = 0; j < 3; ++j)
    for (int m = 0; m < 6; ++m) EXPECT_EQ(gFC.f[12][j][m], want[j][m]) << "row " << j + 1 << " column " << m + 1;
  EXPECT_EQ(gFC.f[12][5][0], 0.0006);
}

TEST(FcFile, CannotBeOpened) {
  Folder f;
  InFolder here(f.dir);
  fill(kUntouched);
  int n = -5;
  EXPECT_EQ(stdoutof([&] { n = getfc(Text<25>("nosuch.fc"), gFC); }), "nosuch.fc                cannot be opened\n");
  EXPECT_EQ(n, 0);
  EXPECT_EQ(gFC.f[1][0][0], kUntouched);

  writefile("old.fc", "# keep\n");
  EXPECT_EQ(stdoutof([&] { putfc("old.fc", gFC); }), "old.fc                   cannot be opened\n");
  EXPECT_EQ(readfile("old.fc"), "# keep\n");
}

TEST(FcFile, PutfcListingIsNotInputForGetfc) {
  Folder f;
  fill(0.0);
  const double first[6] = {1.5, -2.25, 0.00005, 123456.0, -0.00004, 99999.9999};
  for (int m = 0; m < 6; ++m) gFC.f[1][0][m] = first[m];
  gFC.f[16][5][5] = 3.0;
  putfc(f / "list.fc", gFC);
  const std::string text = readfile(f / "list.fc");
  const std::string zeros = "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000\n";
  EXPECT_EQ(text.substr(0, 22 + 6 * 69),
            "# FORCE CONSTANT DATA\n"
            "       1    1.5000   -2.2500    0.0001**********    0.000099999.9999\n"
            "       1" + zeros + "       1" + zeros + "       1" + zeros + "       1" + zeros + "       1" + zeros);
  EXPECT_EQ(text.substr(text.size() - 2 * 69),
            "      16" + zeros + "      16    0.0000    0.0000    0.0000    0.0000    0.0000    3.0000\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 112);
  EXPECT_EQ(text.size(), 16u * (22 + 6 * 69));

  // Its data lines begin with blanks.
  fill(kUntouched);
  Read r{};
  r.out = stdoutof([&] { r.result = getfc(f / "list.fc", gFC); });
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.out, kBad1);
}

}  // namespace
