// Layout texts ("A3,1X,12F8.2") parsed into field descriptors. Pure and
// constexpr: the same parser checks layouts while compiling and serves the
// run-time tests. No I/O here.
#pragma once

#include <string_view>

namespace rec {

// Field codes, by the letter that names them in a layout.
enum class Code : char { A = 'A', I = 'I', F = 'F', D = 'D', X = 'X' };

// One field after repeat counts are expanded.
//   A: w = -1 for A (the item's own length), else Aw
//   I: Iw           F, D: Fw.d, Dw.d
//   X: w blanks (nX is one field of n blanks)
struct Field {
  Code code = Code::X;
  int w = 0;
  int d = 0;
};

inline constexpr int kMaxFields = 48;
inline constexpr int kMaxNumericWidth = 64;
inline constexpr int kMaxTextWidth = 4096;

struct Layout {
  Field f[kMaxFields]{};
  int n = 0;                     // fields
  bool open = false;             // ends with $
  const char* error = nullptr;   // why the text is no layout
  int errcol = 0;                // 1-based column of the fault
  constexpr int datafields() const {
    int k = 0;
    for (int i = 0; i < n; ++i) k += f[i].code != Code::X;
    return k;
  }
};

namespace layout_detail {
constexpr bool isdigit(char c) { return c >= '0' && c <= '9'; }

// Reads an unsigned number at s[i]; -1 when there is no digit, -2 when too large.
constexpr int number(std::string_view s, std::size_t& i) {
  if (i >= s.size() || !isdigit(s[i])) return -1;
  long v = 0;
  while (i < s.size() && isdigit(s[i])) {
    v = v * 10 + (s[i] - '0');
    if (v > 1'000'000) return -2;
    ++i;
  }
  return static_cast<int>(v);
}

constexpr Layout fail(Layout l, const char* why, std::size_t col) {
  l.error = why;
  l.errcol = static_cast<int>(col) + 1;
  return l;
}
}  // namespace layout_detail

constexpr Layout parse_layout(std::string_view s) {
  using namespace layout_detail;
  Layout l;
  if (s.empty()) return fail(l, "empty layout", 0);
  std::size_t i = 0;
  for (;;) {
    const std::size_t start = i;
    if (i < s.size() && s[i] == '$') {
      ++i;
      if (i != s.size()) return fail(l, "$ must end the layout", start);
      l.open = true;
      return l;
    }
    int repeat = 1;
    if (i < s.size() && isdigit(s[i])) {
      repeat = number(s, i);
      if (repeat <= 0) return fail(l, "repeat count must be 1 or more", start);
    }
    if (i >= s.size()) return fail(l, "field code missing", i);
    const char letter = s[i];
    const std::size_t codecol = i;
    ++i;
    Field f{static_cast<Code>(letter), 0, 0};
    switch (letter) {
      case 'X':
        if (start == codecol) return fail(l, "X needs a count of blanks (nX)", codecol);
        if (repeat > kMaxTextWidth) return fail(l, "too many blanks", start);
        f.w = repeat;
        repeat = 1;
        break;
      case 'A':
        f.w = number(s, i);
        if (f.w == 0 || f.w == -2 || f.w > kMaxTextWidth) return fail(l, "text width out of range", codecol);
        break;
      case 'I':
        f.w = number(s, i);
        if (f.w == -1) return fail(l, "width missing", i);
        if (f.w < 1 || f.w > kMaxNumericWidth) return fail(l, "width out of range", codecol);
        break;
      case 'F':
      case 'D':
        f.w = number(s, i);
        if (f.w == -1) return fail(l, "width missing", i);
        if (f.w < 1 || f.w > kMaxNumericWidth) return fail(l, "width out of range", codecol);
        if (i >= s.size() || s[i] != '.') return fail(l, "decimals missing (Fw.d)", i);
        ++i;
        f.d = number(s, i);
        if (f.d == -1) return fail(l, "decimals missing (Fw.d)", i);
        if (f.d < 0 || f.d >= f.w) return fail(l, "decimals must be fewer than the width", codecol);
        break;
      default:
        return fail(l, "unknown field code", codecol);
    }
    for (int r = 0; r < repeat; ++r) {
      if (l.n == kMaxFields) return fail(l, "too many fields", start);
      l.f[l.n++] = f;
    }
    if (i == s.size()) return l;
    if (s[i] != ',') return fail(l, "comma expected between fields", i);
    ++i;
    if (i == s.size()) return fail(l, "field code missing", i);
  }
}

}  // namespace rec
