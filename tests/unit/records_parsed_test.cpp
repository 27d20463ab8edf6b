// Input layouts are parsed once and found again by the address of their text.
#include <gtest/gtest.h>

#include <string>

#include "records.h"

namespace {

// The fields of a layout as text, for comparing two layouts.
std::string fields(const rec::Layout& l) {
  std::string s;
  for (int i = 0; i < l.n; ++i) s += l.f[i].code + std::to_string(l.f[i].w) + "." + std::to_string(l.f[i].d) + " ";
  return s + (l.open ? "$" : "");
}

// 640 distinct layout texts in static storage, more than the table has
// slots: I1 .. I64, A1,$ .. A64,$, 2I1 .. 2I64, 3A1 .. 3A64, and so on.
struct Texts {
  char t[640][8]{};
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
    }
  }
};
constexpr Texts kTexts;

TEST(ParsedLayouts, EveryTextGivesItsOwnLayout) {
  // More texts than slots: the last ones are parsed anew at each use.
  for (int round = 0; round < 2; ++round)
    for (const auto& t : kTexts.t) {
      const std::string_view s(t);
      SCOPED_TRACE(std::string(s));
      EXPECT_EQ(fields(rec::layoutof(t, static_cast<int>(s.size()))), fields(rec::parse_layout(s)));
    }
  // A text used again at once is not parsed again.
  const char* a = kTexts.t[5];
  EXPECT_EQ(&rec::layoutof(a, 2), &rec::layoutof(a, 2));
}

}  // namespace
