// Fast forms of bpcoord's two record layouts.
//
// Reading: the record is taken as one 100-column text, and each field's eight
// columns look up the value they gave before; a field met for the first time
// is converted by the record layer's own field reader. Model files repeat a
// handful of rows, so nearly every field is found.
//
// Writing: a coordinate below 2^33 in magnitude is rounded to five decimals
// from its exact binary value in integer arithmetic (ties to even); larger
// ones, and values that are not finite, go to the record layer's writer.
#include "steplines.h"

#include <cstring>
#include <string_view>

#include "memo.h"
#include "quadarith.h"
#include "records.h"
#include "records_fields.h"

namespace {

// Values of the field texts met so far, found by their eight characters.
Memo<std::uint64_t, __float128, 12> FIELDS;

Text<100> LINE;
constexpr const char* kPointNames[4] = {"CA     ", "H1     ", "H2     ", "H3     "};

}  // namespace

bool stepfield(const char* cols, __float128& v) {
  std::uint64_t key;
  std::memcpy(&key, cols, sizeof key);
  if (const __float128* kept = FIELDS.find(key, key)) {
    v = *kept;
    return true;
  }
  __float128 x;
  if (rec::getrealfield(std::string_view(cols, 8), 2, x) != rec::ScanError::none) return false;
  FIELDS.keep(key, key) = x;
  v = x;
  return true;
}

void getstep(int ch, std::int64_t line, StepParams& p) {
  getrec(ch, ENDRUN, "A100", LINE);
  __float128 DUM;
  __float128* const step[6] = {&p.Shift, &p.Slide, &p.Rise, &p.Tilt, &p.Roll, &p.Twist};
  for (int k = 0; k < 12; ++k) {
    const int col = 5 + 8 * k;
    if (!stepfield(LINE.c + col - 1, k < 6 ? DUM : *step[k - 6])) failrun(F_CONVERT, ch, line, col);
  }
}

void putcoord(char* out, __float128 v) {
  using quad::u128;
  const u128 b = quad::bitsof(v);
  const int e = quad::expof(b);
  if (e > quad::kBias + 32) {  // |v| >= 2^33, or not finite
    rec::putfixed(out, 20, 5, v);
    return;
  }
  std::uint64_t n = 0;  // |v| 10^5, rounded
  if (e >= quad::kBias - 18) {  // else |v| < 2^-18 < 0.000005, rounding to 0
    // |v| 10^5 = m 5^5 2^-r with m the 113-bit significand.
    const u128 m5 = ((b & quad::kFrac) | quad::kHidden) * 3125;
    const int r = quad::kBias + 107 - e;  // 75 .. 125
    u128 q = m5 >> r;
    const u128 rem = m5 & ((static_cast<u128>(1) << r) - 1);
    const u128 half = static_cast<u128>(1) << (r - 1);
    if (rem > half || (rem == half && (q & 1) != 0)) ++q;
    n = static_cast<std::uint64_t>(q);  // below 2^33 10^5
  }
  const bool minus = (b >> 127) != 0 && n != 0;  // no sign on all-zero digits
  char* o = out + 20;
  for (int i = 0; i < 5; ++i) {
    *--o = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  *--o = '.';
  do {
    *--o = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  if (minus) *--o = '-';
  while (o > out) *--o = ' ';
}

void putpoints(const Frame& f) {
  __float128 P[4][3];
  framepointsfast(f, P);
  char line[67];
  for (int i = 0; i < 4; ++i) {
    std::memcpy(line, kPointNames[i], 7);
    for (int k = 0; k < 3; ++k) putcoord(line + 7 + 20 * k, P[i][k]);
    putrec(kStdout, "A", std::string_view(line, sizeof line));
  }
}

void getstepplain(int ch, StepParams& p) {
  Text<3> BPNAME;
  Text<80> JUNK;
  __float128 DUM;
  getrec(ch, ENDRUN, "A3,A1,12D8.2", BPNAME, JUNK, DUM, DUM, DUM, DUM, DUM, DUM, p.Shift, p.Slide, p.Rise, p.Tilt,
         p.Roll, p.Twist);
}

void putpointsplain(const Frame& f) {
  __float128 P[4][3];
  framepoints(f, P);
  for (int i = 0; i < 4; ++i) putrec(kStdout, "A,3F20.5", Text<7>(kPointNames[i]), P[i][0], P[i][1], P[i][2]);
}
