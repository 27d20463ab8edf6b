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

#include "coordvec.h"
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

namespace {

// The eight decimal digits of x < 10^8, first digit first, as the bytes of a
// word in memory order: x split into halves of four digits, each into pairs,
// each pair into digits, all lanes of the word at once.
inline std::uint64_t eightdigits(std::uint32_t x) {
  std::uint64_t m = (x / 10000) | (static_cast<std::uint64_t>(x % 10000) << 32);
  const std::uint64_t hundreds = ((m * 10486) >> 20) & 0x0000007F0000007Full;  // lane / 100, lanes < 10^4
  m = hundreds | ((m - hundreds * 100) << 16);
  const std::uint64_t tens = ((m * 103) >> 10) & 0x000F000F000F000Full;  // lane / 10, lanes < 100
  m = tens | ((m - tens * 10) << 8);
  return m + 0x3030303030303030ull;
}

// F20.5 of the value at v, read from memory as its bits.
void putcoordat(char* out, const __float128* v) {
  using quad::u128;
  u128 b;
  std::memcpy(&b, v, sizeof b);
  const int e = quad::expof(b);
  if (e > quad::kBias + 32) {  // |v| >= 2^33, or not finite
    rec::putfixed(out, 20, 5, *v);
    return;
  }
  std::uint64_t n = 0;          // |v| 10^5, rounded
  if (e >= quad::kBias - 18) {  // else |v| < 2^-18 < 0.000005, rounding to 0
    // |v| 10^5 = m 5^5 2^-r with m the 113-bit significand, r = 75 .. 125:
    // m 5^5 is hi 2^64 + lo, and n is hi >> (r - 64) rounded.
    const u128 m = (b & quad::kFrac) | quad::kHidden;
    const u128 low = static_cast<u128>(static_cast<std::uint64_t>(m)) * 3125;
    const std::uint64_t lo = static_cast<std::uint64_t>(low);
    const std::uint64_t hi = static_cast<std::uint64_t>(m >> 64) * 3125 + static_cast<std::uint64_t>(low >> 64);
    const int s = quad::kBias + 43 - e;  // 11 .. 61
    const std::uint64_t q = hi >> s;
    const std::uint64_t guard = (hi >> (s - 1)) & 1;
    const std::uint64_t sticky = ((hi & ((std::uint64_t{1} << (s - 1)) - 1)) | lo) != 0;
    n = q + (guard & (sticky | (q & 1)));
  }
  // n < 2^33 10^5 < 10^15: sixteen digits, the first always 0, the point
  // after the eleventh. Leading zeros of the integer part (z of the first
  // ten digits) become blanks, the last of them the sign if there is one.
  std::uint64_t high = eightdigits(static_cast<std::uint32_t>(n / 100000000));
  std::uint64_t low = eightdigits(static_cast<std::uint32_t>(n % 100000000));
  constexpr std::uint64_t kZeros = 0x3030303030303030ull, kBlanks = 0x2020202020202020ull;
  const std::uint64_t xh = high ^ kZeros, xl = (low ^ kZeros) | (std::uint64_t{1} << 16);
  const int z = (xh != 0 ? __builtin_ctzll(xh) : 64 + __builtin_ctzll(xl)) >> 3;  // 1 .. 10
  const u128 blank = (static_cast<u128>(1) << (8 * z)) - 1;
  high = (high & ~static_cast<std::uint64_t>(blank)) | (kBlanks & static_cast<std::uint64_t>(blank));
  low = (low & ~static_cast<std::uint64_t>(blank >> 64)) | (kBlanks & static_cast<std::uint64_t>(blank >> 64));
  std::memset(out, ' ', 3);
  std::memcpy(out + 3, &high, 8);
  std::memcpy(out + 11, &low, 3);
  out[14] = '.';
  std::memcpy(out + 15, reinterpret_cast<const char*>(&low) + 3, 5);
  out[2 + z] = (b >> 127) != 0 && n != 0 ? '-' : ' ';  // no sign on all-zero digits
}

}  // namespace

void putcoord(char* out, __float128 v) { putcoordat(out, &v); }

void putpoints(const Frame& f) {
  __float128 P[6][3];  // the four points, then room for a second group of eight
  framepointsfast(f, P);
  Text<67> line[4];
  for (int i = 0; i < 4; ++i) std::memcpy(line[i].c, kPointNames[i], 7);
  if (vectorsinuse()) {
    char scratch[20];
    char* const first[8] = {line[0].c + 7,  line[0].c + 27, line[0].c + 47, line[1].c + 7,
                            line[1].c + 27, line[1].c + 47, line[2].c + 7,  line[2].c + 27};
    char* const second[8] = {line[2].c + 47, line[3].c + 7, line[3].c + 27, line[3].c + 47,
                             scratch,        scratch,       scratch,        scratch};
    for (int k = 0; k < 3; ++k) P[4][k] = P[5][k] = 0;
    putcoords8(first, &P[0][0]);
    putcoords8(second, &P[0][0] + 8);
  } else {
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k) putcoordat(line[i].c + 7 + 20 * k, &P[i][k]);
  }
  for (int i = 0; i < 4; ++i) putrec<"A">(kStdout, line[i]);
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
