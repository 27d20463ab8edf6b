// Sequence files: getseq and putseq.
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

constexpr basecode kUntouched = 9;

TEST(SeqFile, GetseqLinesToCodes) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {"empty file", "", {}},
      {"upper case", "A\nC\nG\nT\n", {1, 2, 3, 4}},
      {"lower case", "a\nc\ng\nt\n", {-1, -1, -1, -1}},
      {"only column 1 counts", "ACGT\nTA\n", {1, 4}},
      {"blank first, N, #, digit", " A\nN\n#\n5\nU\n", {-1, -1, -1, -1, -1}},
      {"empty lines in the middle", "A\n\n\nC\n", {1, -1, -1, 2}},
      {"empty last line", "A\nC\n\n", {1, 2, -1}},
      {"carriage returns", "A\r\nC\r\n\r\nG\r\n", {1, 2, -1, 3}},
      {"last line without a line feed", "A\nG", {1, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    writefile(f / "s.seq", c.content);
    basecode seq[10];
    for (auto& s : seq) s = kUntouched;
    const int n = getseq(f / "s.seq", seq);
    ASSERT_EQ(n, static_cast<int>(c.codes.size()));
    for (int i = 0; i < n; ++i) EXPECT_EQ(seq[i + 1], c.codes[i]) << i + 1;
    EXPECT_EQ(seq[0], kUntouched);
    EXPECT_EQ(seq[n + 1], kUntouched);  // positions after n keep what they held
  }
}

TEST(SeqFile, CannotBeOpened) {
  Folder f;
  InFolder here(f.dir);
  basecode seq[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
  int n = -5;
  EXPECT_EQ(stdoutof([&] { n = getseq(Text<25>("nosuch.seq"), seq); }), "nosuch.seq               cannot be opened\n");
  EXPECT_EQ(n, 0);
  EXPECT_EQ(seq[1], kUntouched);

  // putseq refuses a name that exists: no "writing seq:" line, file unchanged.
  writefile("old.seq", "G\n");
  EXPECT_EQ(stdoutof([&] { putseq("old.seq", seq, 3); }), "old.seq                  cannot be opened\n");
  EXPECT_EQ(readfile("old.seq"), "G\n");
}

TEST(SeqFile, PutseqWritesLettersAndReadsBack) {
  Folder f;
  const basecode codes[8] = {0, 1, 2, 3, 4, -1, 0, 5};
  EXPECT_EQ(stdoutof([&] { putseq(f / "p.seq", codes, 7); }), "writing seq:      7\n");
  EXPECT_EQ(readfile(f / "p.seq"), "A\nC\nG\nT\nX\nX\nX\n");
  basecode back[9];
  for (auto& b : back) b = kUntouched;
  ASSERT_EQ(getseq(f / "p.seq", back), 7);
  const basecode want[9] = {kUntouched, 1, 2, 3, 4, -1, -1, -1, kUntouched};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(back[i], want[i]) << i;

  EXPECT_EQ(stdoutof([&] { putseq(f / "none.seq", codes, 0); }), "writing seq:      0\n");
  EXPECT_TRUE(harness::exists(f / "none.seq"));
  EXPECT_EQ(readfile(f / "none.seq"), "");
}

TEST(SeqFile, PutseqCountTooWideForSixColumns) {
  Folder f;
  static basecode codes[1'000'001];
  for (auto& c : codes) c = 4;
  EXPECT_EQ(stdoutof([&] { putseq(f / "m.seq", codes, 1'000'000); }), "writing seq: ******\n");
  const std::string text = readfile(f / "m.seq");
  EXPECT_EQ(text.size(), 2'000'000u);
  EXPECT_EQ(text.substr(text.size() - 4), "T\nT\n");
}

TEST(SeqFileDeathTest, MoreLinesThanTheCapacity) {
  Folder f;
  writefile(f / "three.seq", "A\nC\nG\n");
  writefile(f / "four.seq", "A\nC\nG\nT\n");
  // Position 4 lies on a page that may not be touched: a store past
  // seq[3] crashes instead of exiting with 95.
  support::Guarded<basecode> seq(3);
  EXPECT_EQ(getseq(f / "three.seq", seq.p, 3), 3);
  EXPECT_EQ(seq.p[3], 3);
  EXPECT_EXIT(getseq(f / "four.seq", seq.p, 3), testing::ExitedWithCode(95),
              "severe \\(95\\): capacity exceeded, unit 1, file .*four.seq, line 4");
}

}  // namespace
