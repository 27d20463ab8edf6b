// Layout texts parsed into fields, and the layouts that are refused.
#include <gtest/gtest.h>

#include <string>

#include "records.h"

namespace {

// The parser runs while compiling.
static_assert(rec::parse_layout("A3,1X,12F8.2").n == 14);
static_assert(rec::parse_layout("I8,$").open);
static_assert(rec::parse_layout("F8").error != nullptr);

// Fields written back as text: "A3 X1 F8.2 F8.2 ...", "$" last when open.
std::string describe(const rec::Layout& l) {
  std::string s;
  for (int i = 0; i < l.n; ++i) {
    const auto& f = l.f[i];
    if (!s.empty()) s += ' ';
    // Each Code value is its own letter's character, so the cast prints the code, as 'A' for an A
    // field.
    s += static_cast<char>(f.code);
    // A negative width marks a field written without one, so "A" prints "A" but "A1" prints "A1";
    // an X count is its width, so "1X" prints "X1".
    if (f.w >= 0) s += std::to_string(f.w);
    if (f.code == rec::Code::F || f.code == rec::Code::D) s += "." + std::to_string(f.d);
  }
  if (l.open) s += " $";
  return s;
}

// Repeat counts expand into separate fields, so "2F10.4" gives two F10.4 entries.
TEST(Layout, FieldsAfterRepeatCounts) {
  struct Case {
    const char* text;
    const char* fields;
  };
  const Case cases[] = {
      {"A", "A"},
      {"2A", "A A"},
      {"A,$", "A $"},
      {"A1", "A1"},
      {"A3,$", "A3 $"},
      {"A,I10,2A", "A I10 A A"},
      {"I8,F16.4", "I8 F16.4"},
      {"I8,2F10.4", "I8 F10.4 F10.4"},
      {"A3,1X,3F8.2", "A3 X1 F8.2 F8.2 F8.2"},
      {"A4,2A8", "A4 A8 A8"},
      {"A3,A1,2D8.2", "A3 A1 D8.2 D8.2"},
      {"A3,2F12.4,$", "A3 F12.4 F12.4 $"},
      {"A,3F20.5", "A F20.5 F20.5 F20.5"},
      {"10X,I4", "X10 I4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto l = rec::parse_layout(c.text);
    ASSERT_EQ(l.error, nullptr) << l.error;
    EXPECT_EQ(describe(l), c.fields);
  }
}

// errcol is a 1-based column. A missing part points just past the text read, as col 3 for "F8",
// while range errors point at the field's start, as col 1 for "I0".
TEST(Layout, Refused) {
  struct Case {
    const char* text;
    const char* error;
    int col;
  };
  const Case cases[] = {
      {"", "empty layout", 1},
      {"F8", "decimals missing (Fw.d)", 3},
      {"F8.", "decimals missing (Fw.d)", 4},
      {"F8.8", "decimals must be fewer than the width", 1},
      {"I", "width missing", 2},
      {"I0", "width out of range", 1},
      {"A0", "text width out of range", 1},
      {"X", "X needs a count of blanks (nX)", 1},
      {"0A", "repeat count must be 1 or more", 1},
      {"Q5", "unknown field code", 1},
      {"I8 F8.2", "comma expected between fields", 3},
      {"I8,", "field code missing", 4},
      {"$,I8", "$ must end the layout", 1},
      {"I8,$,A", "$ must end the layout", 4},
      {"49A", "too many fields", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto l = rec::parse_layout(c.text);
    ASSERT_NE(l.error, nullptr);
    EXPECT_STREQ(l.error, c.error);
    EXPECT_EQ(l.errcol, c.col);
  }
}

// Text<N> pads with blanks or cuts to N characters, compares texts of different lengths as if both
// were padded with blanks, and index gives a 1-based position, or 0 when the text is absent.
TEST(Text, FixedLengthRules) {
  Text<5> t;
  EXPECT_EQ(t.view(), std::string_view("\0\0\0\0\0", 5));  // zero characters at start
  t = "ab";
  EXPECT_EQ(t.view(), "ab   ");
  t = "abcdefg";
  EXPECT_EQ(t.view(), "abcde");
  EXPECT_TRUE(Text<3>("ab") == Text<6>("ab"));
  EXPECT_FALSE(Text<3>("ab") == Text<6>("ab  x"));
  const Text<20> line("  147 base-pairs");
  // Two blanks, "147" and one more blank fill positions 1 to 6, so the match starts at 7.
  EXPECT_EQ(line.index("base-pairs"), 7);
  EXPECT_EQ(line.index("title"), 0);
  // The sum is 2+3 characters long: "ab" followed by "c  ".
  EXPECT_EQ((Text<2>("ab") + Text<3>("c")).view(), "abc  ");
}

}  // namespace
