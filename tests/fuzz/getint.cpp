// The free-format integer read (getint, on the text before "base-pairs" in
// bpcoord's first line) against a reference read written from its rules:
// blanks and tabs skipped; nothing left is end of file (24); a comma or slash
// first assigns nothing; the value runs to the next blank, tab, comma or
// slash; characters other than digits, signs, a point and E or D are a syntax
// failure (59), as are two points, two exponent letters, an exponent letter
// with no digit before it, a sign anywhere but first or straight after the
// exponent letter, and a value that ends on a sign; an integer out of 32 bits
// is 64; a value with a point or exponent is cut toward zero (64 when it does
// not convert or does not fit).
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzzing.h"
#include "records.h"

namespace {

using fuzzing::check;

int reference(std::string_view t, std::int32_t& v) {
  std::size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  if (i == t.size()) return F_ENDFILE;
  if (t[i] == ',' || t[i] == '/') return 0;
  const std::size_t end = t.find_first_of(std::string_view(" \t,/", 4), i);
  const std::string val(t.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
  int points = 0, letters = 0;
  bool digitseen = false;
  for (std::size_t k = 0; k < val.size(); ++k) {
    const char c = val[k];
    const bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
    if (c >= '0' && c <= '9') {
      digitseen = true;
    } else if (c == '+' || c == '-') {
      const bool afterletter = k > 0 && (val[k - 1] == 'E' || val[k - 1] == 'e' || val[k - 1] == 'D' || val[k - 1] == 'd');
      if (k != 0 && !afterletter) return F_SYNTAX;
      if (k + 1 == val.size()) return F_SYNTAX;
    } else if (c == '.') {
      if (++points > 1) return F_SYNTAX;
    } else if (letter) {
      if (++letters > 1 || !digitseen) return F_SYNTAX;
    } else {
      return F_SYNTAX;
    }
  }
  if (points == 0 && letters == 0) {
    long long r;
    if (!fuzzing::refint(val, INT32_MIN, INT32_MAX, r)) return F_CONVERT;
    v = static_cast<std::int32_t>(r);
    return 0;
  }
  std::string text;
  if (!fuzzing::refreal(val, 0, text)) return F_CONVERT;
  const double r = std::trunc(std::strtod(text.c_str(), nullptr));
  if (!(r >= INT32_MIN && r <= INT32_MAX)) return F_CONVERT;
  v = static_cast<std::int32_t>(r);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // bpcoord hands getint at most 79 characters of one line.
  std::string_view text(reinterpret_cast<const char*>(data), size < 79 ? size : 79);
  text = text.substr(0, text.find('\n'));
  std::int32_t want = 4711, got = 4711, ended = 4711;
  const int status = reference(text, want);
  check(rec::getintfree(text, got) == status, "getintfree: status");
  check(got == want, "getintfree: value");
  const int end = fuzzing::run([&] { getint(text, ended); });
  check(end == (status == 0 ? -1 : status), "getint: end of the run");
  check(ended == want, "getint: value");
  return 0;
}
