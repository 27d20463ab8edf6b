// The plans of layout texts are made once and found again by the addresses of
// the text and of its items' slots.
#include <gtest/gtest.h>

#include <string>

#include "records.h"

namespace {

// The steps of a plan as text, for comparing two plans.
std::string fields(const rec::Plan& p) {
  std::string s;
  for (int i = 0; i < p.n; ++i) {
    const rec::Step& f = p.s[i];
    s += static_cast<char>(f.code) + std::to_string(f.w) + "." + std::to_string(f.d) + " item " +
         std::to_string(f.item) + " at " + std::to_string(f.off) + ", ";
  }
  return s + (p.open ? "$" : "") + (p.error ? p.error : "");
}

// 640 distinct layout texts in static storage, more than the table has
// slots: I1 .. I64, A1,$ .. A64,$, 2I1 .. 2I64, 3A1 .. 3A64, and so on; with
// the items each reads: as many 32-bit integers, or texts as long as the field.
struct Texts {
  char t[640][8]{};
  rec::Slot slots[640][9]{};
  int n[640]{};
  constexpr Texts() {
    const char* forms[10] = {"I", "A", "2I", "3A", "4I", "5A", "6I", "7A", "8I", "9A"};
    for (int k = 0; k < 640; ++k) {
      char* p = t[k];
      for (const char* f = forms[k / 64]; *f; ++f) *p++ = *f;
      const int w = k % 64 + 1;
      if (w >= 10) *p++ = static_cast<char>('0' + w / 10);
      *p++ = static_cast<char>('0' + w % 10);
      if (k / 64 % 2 == 1) {
        *p++ = ',';
        *p++ = '$';
      }
      n[k] = k / 64 < 2 ? 1 : k / 64;
      for (int i = 0; i < n[k]; ++i) slots[k][i] = k / 64 % 2 == 0 ? rec::Slot{rec::Kind::i32, 0} : rec::Slot{rec::Kind::text, w};
    }
  }
};
constexpr Texts kTexts;

TEST(ParsedLayouts, EveryTextGivesItsOwnPlan) {
  // More texts than slots: the last ones are planned anew at each use.
  for (int round = 0; round < 2; ++round)
    for (int k = 0; k < 640; ++k) {
      const std::string_view s(kTexts.t[k]);
      SCOPED_TRACE(std::string(s));
      const rec::Plan& p = rec::planof(kTexts.t[k], static_cast<int>(s.size()), kTexts.slots[k], kTexts.n[k], false);
      EXPECT_EQ(p.error, nullptr);
      EXPECT_EQ(fields(p), fields(rec::makeplan(rec::parse_layout(s), kTexts.slots[k], kTexts.n[k], false)));
    }
  // A text used again at once is not planned again.
  const char* a = kTexts.t[5];
  EXPECT_EQ(&rec::planof(a, 2, kTexts.slots[5], 1, false), &rec::planof(a, 2, kTexts.slots[5], 1, false));
}

TEST(ParsedLayouts, OneTextWithOtherItemsGivesAnotherPlan) {
  // One literal "A" may serve items of several lengths.
  static const char text[] = "A";
  static const rec::Slot three[] = {{rec::Kind::text, 3}};
  static const rec::Slot five[] = {{rec::Kind::text, 5}};
  EXPECT_EQ(rec::planof(text, 1, three, 1, true).len, 3);
  EXPECT_EQ(rec::planof(text, 1, five, 1, true).len, 5);
  EXPECT_EQ(rec::planof(text, 1, three, 1, true).len, 3);
}

}  // namespace
