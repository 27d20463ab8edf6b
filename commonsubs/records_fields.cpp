// Numbers to and from fixed columns, in caller's buffers: the parts of the
// field writers and readers that are not inline. No allocation, no I/O.
//
// Output rounds the exact binary value (ties to even) before the width is
// decided, since a carry can add a digit. Input scans a field into sign,
// significant digits and a decimal exponent first, then converts that in one
// correctly rounded step.

#include "records_fields.h"

#include <stdlib.h>  // strtod

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "float128.h"  // strto, strfrom

namespace rec {

namespace {

// ---------------------------------------------------------------------------
// Output helpers.

void stars(char* out, int w) { std::memset(out, '*', static_cast<std::size_t>(w)); }

// Right-aligns text of n characters in w columns; asterisks when n > w.
void rightalign(char* out, int w, const char* text, int n) {
  if (n > w) {
    stars(out, w);
    return;
  }
  std::memset(out, ' ', static_cast<std::size_t>(w - n));
  std::memcpy(out + (w - n), text, static_cast<std::size_t>(n));
}

// Infinity and NaN: the longest form that fits, else asterisks.
void putspecial(char* out, int w, bool nan, bool neg) {
  if (nan) {
    rightalign(out, w, "NaN", 3);
  } else if (neg) {
    if (w >= 9) rightalign(out, w, "-Infinity", 9);
    else rightalign(out, w, "-Inf", 4);
  } else {
    if (w >= 8) rightalign(out, w, "Infinity", 8);
    else rightalign(out, w, "Inf", 3);
  }
}

// Fixed-point text as the converters write it: drops a minus sign whose
// digits are all zero, then right-aligns.
void putfixedtext(char* out, int w, const char* text, int n) {
  if (n > 0 && text[0] == '-') {
    bool zero = true;
    for (int i = 1; i < n; ++i)
      if (text[i] >= '1' && text[i] <= '9') {
        zero = false;
        break;
      }
    if (zero) {
      ++text;
      --n;
    }
  }
  rightalign(out, w, text, n);
}

// Largest text the fixed-point writers form: a wider one cannot fit any field
// (w <= kMaxNumericWidth), so longer results are asterisks without being formed.
constexpr int kFixedBuf = 2 * kMaxNumericWidth + 8;

// "%.<d>f" for every d a field can carry.
struct FixedFormats {
  char f[kMaxNumericWidth][6]{};
  constexpr FixedFormats() {
    for (int d = 0; d < kMaxNumericWidth; ++d) {
      char* p = f[d];
      *p++ = '%';
      *p++ = '.';
      if (d >= 10) *p++ = static_cast<char>('0' + d / 10);
      *p++ = static_cast<char>('0' + d % 10);
      *p++ = 'f';
      *p = '\0';
    }
  }
};
constexpr FixedFormats kFixedFormats;

// Digits of n, least significant first, into buf; returns the count.
int revdigits(u128 n, char* buf) {
  int k = 0;
  while (n > UINT64_MAX) {
    // Nineteen digits at a time while the value needs 128 bits.
    constexpr std::uint64_t kChunk = 10'000'000'000'000'000'000ull;
    std::uint64_t low = static_cast<std::uint64_t>(n % kChunk);
    n /= kChunk;
    for (int i = 0; i < 19; ++i) {
      buf[k++] = static_cast<char>('0' + low % 10);
      low /= 10;
    }
  }
  std::uint64_t m = static_cast<std::uint64_t>(n);
  do {
    buf[k++] = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  return k;
}

// Exact Fw.d of the value m 2^e with its sign, without printf. False when the
// digits need more than 128 bits (the caller then takes the general path).
bool fixedexact(char* out, int w, int d, bool neg, u128 m, int e) {
  u128 n;
  if (!roundexact(m, e, d, n)) return false;
  const bool minus = neg && n != 0;
  if (n >> 64 == 0) {
    putfixeddigits(out, w, d, static_cast<std::uint64_t>(n), minus);
    return true;
  }
  // Twenty digits or more, so more than d + 1: [-] integer part . d decimals.
  char rev[48];
  const int k = revdigits(n, rev);
  char text[48];
  char* o = text;
  if (minus) *o++ = '-';
  for (int i = k - 1; i >= d; --i) *o++ = rev[i];
  *o++ = '.';
  for (int i = d - 1; i >= 0; --i) *o++ = rev[i];
  rightalign(out, w, text, static_cast<int>(o - text));
  return true;
}

// ---------------------------------------------------------------------------
// Input: a numeric field scanned into sign, digits and decimal exponent.

// Significant digits kept; any further nonzero digit is carried as one sticky
// digit. Fields are at most kMaxNumericWidth columns, so nothing is dropped in
// practice.
constexpr int kKeepDigits = 2 * kMaxNumericWidth;
// Exponent digits saturate here; far beyond any finite value of either type.
constexpr long long kExpLimit = 1'000'000'000;

struct Decimal {
  bool neg = false;
  int ndig = 0;               // significant digits in dig, no leading or trailing zeros
  char dig[kKeepDigits + 1];  // the digits as characters
  long long exp10 = 0;        // value = digits * 10^exp10
};

bool isdig(int c) { return c >= '0' && c <= '9'; }
bool isexpletter(int c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// Scans a real field: blanks ignored, optional sign, digits with at most one
// point, optional exponent (E or D, either case, optionally signed integer).
// Without a point the last d digits are decimals. Empty or a lone sign gives
// zero digits.
ScanError scanreal(std::string_view s, int d, Decimal& x) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  auto next = [&]() -> int {
    while (i < n && s[i] == ' ') ++i;
    return i < n ? static_cast<unsigned char>(s[i++]) : -1;
  };
  x.neg = false;
  x.ndig = 0;
  int c = next();
  if (c == '+' || c == '-') {
    x.neg = c == '-';
    c = next();
  }
  bool point = false, anydigit = false, sticky = false;
  long long frac = 0;     // digits after the point
  long long dropped = 0;  // significant digits beyond kKeepDigits
  for (;; c = next()) {
    if (isdig(c)) {
      anydigit = true;
      if (point) ++frac;
      if (x.ndig == 0 && c == '0') continue;  // leading zero
      if (x.ndig < kKeepDigits) {
        x.dig[x.ndig++] = static_cast<char>(c);
      } else {
        ++dropped;
        if (c != '0') sticky = true;
      }
    } else if (c == '.') {
      if (point) return ScanError::bad_char;
      point = true;
    } else {
      break;
    }
  }
  long long ex = 0;
  bool hasexp = false;
  if (isexpletter(c)) {
    hasexp = true;
    c = next();
    bool eneg = false;
    if (c == '+' || c == '-') {
      eneg = c == '-';
      c = next();
    }
    bool edigit = false;
    for (; isdig(c); c = next()) {
      edigit = true;
      if (ex < kExpLimit) ex = ex * 10 + (c - '0');
    }
    if (!edigit) return c == -1 ? ScanError::bad_exponent : ScanError::bad_char;
    if (eneg) ex = -ex;
  }
  if (c != -1) return ScanError::bad_char;
  if (!anydigit) {
    if (point || hasexp) return ScanError::no_digits;
    x.neg = false;  // empty, or a lone sign: zero
    x.exp10 = 0;
    return ScanError::none;
  }
  long long e10 = ex - (point ? frac : d) + dropped;
  if (sticky) {
    x.dig[x.ndig++] = '1';
    --e10;
  } else {
    while (x.ndig > 0 && x.dig[x.ndig - 1] == '0') {
      --x.ndig;
      ++e10;
    }
  }
  x.exp10 = e10;
  return ScanError::none;
}

// Normalised text "[-]digits" "e" exponent for the library converters.
int decimaltext(const Decimal& x, char* buf) {
  char* p = buf;
  if (x.neg) *p++ = '-';
  std::memcpy(p, x.dig, static_cast<std::size_t>(x.ndig));
  p += x.ndig;
  *p++ = 'e';
  p = std::to_chars(p, p + 24, x.exp10).ptr;
  *p = '\0';
  return static_cast<int>(p - buf);
}
constexpr int kTextBuf = kKeepDigits + 1 + 32;

// Position of the leading digit: the value lies in [10^(lead-1), 10^lead).
long long leadpos(const Decimal& x) { return x.ndig + x.exp10; }

ScanError todouble(const Decimal& x, double& v) {
  if (x.ndig == 0) {
    v = x.neg ? -0.0 : 0.0;
    return ScanError::none;
  }
  const long long lead = leadpos(x);
  if (lead > 310) return ScanError::overflow;  // >= 1e310
  if (lead < -330) {                           // < 1e-330: below half the least subnormal
    v = x.neg ? -0.0 : 0.0;
    return ScanError::none;
  }
  char buf[kTextBuf];
  const int n = decimaltext(x, buf);
  double r;
  const auto res = std::from_chars(buf, buf + n, r);
  if (res.ec == std::errc()) {
    v = r;
    return ScanError::none;
  }
  // Out of range: overflow, or an underflow to zero that from_chars also
  // reports so; the C converter tells them apart (text has no point, so the
  // locale does not enter).
  r = std::strtod(buf, nullptr);
  if (std::isinf(r)) return ScanError::overflow;
  v = r;
  return ScanError::none;
}

// 10^0 .. 10^48, each exact in binary128 (5^48 < 2^113).
struct Pow10Q {
  float128 p[49]{};
  constexpr Pow10Q() {
    float128 t = 1;
    for (int k = 0; k <= 48; ++k) {
      p[k] = t;
      t *= 10;
    }
  }
};
constexpr Pow10Q kPow10Q;

ScanError tofloat128(const Decimal& x, float128& v) {
  if (x.ndig == 0) {
    v = x.neg ? -static_cast<float128>(0) : static_cast<float128>(0);
    return ScanError::none;
  }
  const long long lead = leadpos(x);
  if (lead > 4935) return ScanError::overflow;
  if (lead < -4980) {
    v = x.neg ? -static_cast<float128>(0) : static_cast<float128>(0);
    return ScanError::none;
  }
  if (x.ndig <= 34 && x.exp10 >= -48 && x.exp10 <= 48) {
    // Exact integer (< 10^34 < 2^113) and exact power of ten: one correctly
    // rounded operation.
    u128 m = 0;
    for (int i = 0; i < x.ndig; ++i) m = m * 10 + static_cast<unsigned>(x.dig[i] - '0');
    float128 r = static_cast<float128>(m);
    if (x.exp10 >= 0) r *= kPow10Q.p[x.exp10];
    else r /= kPow10Q.p[-x.exp10];
    v = x.neg ? -r : r;
    return ScanError::none;
  }
  char buf[kTextBuf];
  decimaltext(x, buf);
  const float128 r = f128::strto(buf, nullptr);
  if (__builtin_isinf(r)) return ScanError::overflow;
  v = r;
  return ScanError::none;
}

}  // namespace

// ---------------------------------------------------------------------------

void putfixedwide(char* out, int w, int d, double v) {
  if (!std::isfinite(v)) {
    putspecial(out, w, std::isnan(v), std::signbit(v));
    return;
  }
  if (d <= 16) {
    std::uint64_t m;
    int e;
    bool neg;
    splitdouble(v, m, e, neg);
    if (fixedexact(out, w, d, neg, m, e)) return;
  }
  char buf[kFixedBuf];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, d);
  if (r.ec != std::errc() || r.ptr == buf + sizeof buf) {  // longer than any field
    stars(out, w);
    return;
  }
  char* end = r.ptr;
  if (d == 0) *end++ = '.';  // the point is written also without decimals
  putfixedtext(out, w, buf, static_cast<int>(end - buf));
}

void putfixed(char* out, int w, int d, float128 v) {
  if (__builtin_isnan(v) || __builtin_isinf(v)) {
    putspecial(out, w, __builtin_isnan(v), v < 0);
    return;
  }
  u128 bits;
  static_assert(sizeof bits == sizeof v);
  std::memcpy(&bits, &v, sizeof v);
  if (d <= 6) {
    const int bexp = static_cast<int>((bits >> 112) & 0x7fff);
    const u128 frac = bits & ((static_cast<u128>(1) << 112) - 1);
    const u128 m = bexp == 0 ? frac : frac | (static_cast<u128>(1) << 112);
    const int e = (bexp == 0 ? 1 : bexp) - 16383 - 112;
    if (fixedexact(out, w, d, (bits >> 127) != 0, m, e)) return;
  }
  // Values of 10^kMaxNumericWidth or more need more columns than any field has.
  constexpr float128 kTooWide = kPow10Q.p[48] * kPow10Q.p[kMaxNumericWidth - 48];
  const float128 mag = v < 0 ? -v : v;
  if (!(mag < kTooWide)) {
    stars(out, w);
    return;
  }
  // printf's decimal separator is the locale's; no program sets a locale, so
  // it is the point of the C locale.
  char buf[kFixedBuf];
  int n = f128::strfrom(buf, sizeof buf, kFixedFormats.f[d], v);
  if (n < 0 || n + 1 >= static_cast<int>(sizeof buf)) {
    stars(out, w);
    return;
  }
  if (d == 0) buf[n++] = '.';
  putfixedtext(out, w, buf, n);
}

namespace {
// An optional sign and digits, blanks ignored (empty or a sign only is 0),
// within the range of I.
template <class I>
ScanError getinteger(std::string_view cols, I& v) {
  constexpr std::uint64_t kMax = std::numeric_limits<I>::max();
  const std::uint64_t limit = kMax + 1;  // the magnitude of the least value
  const std::size_t n = cols.size();
  std::size_t i = 0;
  auto next = [&]() -> int {
    while (i < n && cols[i] == ' ') ++i;
    return i < n ? static_cast<unsigned char>(cols[i++]) : -1;
  };
  int c = next();
  bool neg = false;
  if (c == '+' || c == '-') {
    neg = c == '-';
    c = next();
  }
  std::uint64_t mag = 0;
  bool big = false;
  for (; isdig(c); c = next()) {
    if (big) continue;
    if (mag > limit / 10) {
      big = true;  // ten times it passes the limit
    } else {
      mag = mag * 10 + static_cast<unsigned>(c - '0');
      big = mag > limit;
    }
  }
  if (c != -1) return ScanError::bad_char;
  if (big || (!neg && mag > kMax)) return ScanError::overflow;
  v = static_cast<I>(neg ? 0 - mag : mag);
  return ScanError::none;
}
}  // namespace

ScanError getintfield(std::string_view cols, std::int32_t& v) { return getinteger(cols, v); }
ScanError getintfield(std::string_view cols, std::int64_t& v) { return getinteger(cols, v); }

ScanError getrealfield(std::string_view cols, int d, double& v) {
  Decimal x;
  const ScanError e = scanreal(cols, d, x);
  if (e != ScanError::none) return e;
  return todouble(x, v);
}

ScanError getrealfield(std::string_view cols, int d, float128& v) {
  Decimal x;
  const ScanError e = scanreal(cols, d, x);
  if (e != ScanError::none) return e;
  return tofloat128(x, v);
}

}  // namespace rec
