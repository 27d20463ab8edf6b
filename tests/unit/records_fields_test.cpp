// Number fields and whole records in caller's buffers.
//
// Expected texts and values were worked out independently of this code: the
// exact binary values and their correctly rounded decimal forms with Python's
// fractions and decimal modules (round half even), the nearest doubles with
// Python's float() and float.hex(), the nearest binary128 values by rounding the
// exact fraction to a 113-bit significand by hand in Python. They are written
// here as literals.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "energyfile.h"
#include "records.h"

namespace {

using rec::ScanError;

// Sentinel byte for unwritten columns. A field's output is expected never to contain it, so a
// column that still holds it inside the field was skipped, and a guard column that lost it was
// overwritten.
constexpr char kFill = '#';

// Runs a writer that should change exactly w columns at offset 8 of a buffer
// filled with a sentinel; returns those columns.
template <class Write>
std::string written(int w, Write write) {
  // 200 bytes leave room for the widest field tested here, F64.2, at offset 8 plus trailing guard
  // columns.
  char buf[200];
  std::memset(buf, kFill, sizeof buf);
  // Starting at offset 8 leaves eight guard columns in front, so a writer that steps backwards is
  // caught as well.
  write(buf + 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(buf[i], kFill) << "written before the field";
  // Checks every column after the field. The loop stops at the first changed byte, so one overrun
  // gives one failure instead of up to 192. Columns are reported from 1 within the field: the
  // first byte past an 8-column field is column 9.
  for (int i = 8 + w; i < static_cast<int>(sizeof buf); ++i) {
    EXPECT_EQ(buf[i], kFill) << "written past the field, column " << i - 8 + 1;
    if (buf[i] != kFill) break;
  }
  // Exactly w columns are returned whatever the writer did. Together with the guard checks,
  // equality with the expected text proves the writer changed nothing else.
  std::string s(buf + 8, static_cast<std::size_t>(w));
  EXPECT_EQ(s.find(kFill), std::string::npos) << "column not written";
  return s;
}

// %a prints the exact bits as a hexadecimal float, sign included. -0.0 and 0.0 therefore give
// different text, and the value checks tell signed zeros apart.
std::string hex(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%a", v);
  return b;
}
// The same exact text for binary128 values, made through f128::strfrom.
std::string hex(float128 v) {
  char b[80];
  f128::strfrom(b, sizeof b, "%a", v);
  return b;
}

// ---------------------------------------------------------------------------
// Fw.d output of doubles.

// A case of Fw.d output, of a double or of a binary128 value.
template <class T>
struct FixedCaseOf {
  // Shown by SCOPED_TRACE when a case fails.
  const char* name;
  // Field width and number of decimals, as in Fw.d.
  int w, d;
  T v;
  // The exact w columns expected, blanks included.
  const char* text;
};
using FixedCase = FixedCaseOf<double>;
using FixedQCase = FixedCaseOf<float128>;

// Runs each case through written(), so every case also checks that only its w columns change.
template <class T>
void checkfixed(const FixedCaseOf<T>* cases, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const FixedCaseOf<T>& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(written(c.w, [&](char* out) { rec::putfixed(out, c.w, c.d, c.v); }), c.text);
  }
}

// Each value lies exactly on a tie at the shown decimals, and the even last digit wins. 0x1p-3 is
// 0.125: between 0.12 and 0.13 the even 2 is kept. 0.375 goes up to 0.38 because 8 is even. With d
// = 0 the point is still written: 2.5 gives "2." and 3.5 gives "4.".
TEST(PutFixedDouble, TiesRoundToEven) {
  static const FixedCase cases[] = {
      {"0.125", 8, 2, 0x1p-3, "    0.12"},
      {"0.375", 8, 2, 0x1.8p-2, "    0.38"},
      {"2.625", 8, 2, 0x1.5p+1, "    2.62"},
      {"-2.625", 8, 2, -0x1.5p+1, "   -2.62"},
      {"2.5 in F4.0", 4, 0, 2.5, "  2."},
      {"3.5 in F4.0", 4, 0, 3.5, "  4."},
  };
  checkfixed(cases, std::size(cases));
}

// Decimal texts that look like ties but whose nearest double lies on one side. Rounding follows
// the exact binary value. The double for 2.675 is a little below it, so the result is 2.67. The
// double for 9999.995 is a little above, so it carries into 10000.00, which just fills F8.2.
TEST(PutFixedDouble, LookAlikeTiesFollowTheBinaryValue) {
  static const FixedCase cases[] = {
      {"0.145 lies below", 8, 2, 0x1.28f5c28f5c28fp-3, "    0.14"},
      {"2.675 lies below", 8, 2, 0x1.5666666666666p+1, "    2.67"},
      {"1.005 lies below", 8, 2, 0x1.0147ae147ae14p+0, "    1.00"},
      {"9999.995 lies above", 8, 2, 0x1.387ff5c28f5c3p+13, "10000.00"},
      {"0.005 lies above", 8, 2, 0x1.47ae147ae147bp-8, "    0.01"},
  };
  checkfixed(cases, std::size(cases));
}

// The width test comes after rounding. -9999.995 rounds to -10000.00, which needs nine columns, so
// F8.2 gets eight asterisks. The leading zero always counts: 0.125 in F3.2 is "0.12", four
// columns, so it gives "***". 1e60 in F64.2 takes 60 digits, ".00" and one blank.
TEST(PutFixedDouble, TooWideAfterRoundingGivesAsterisks) {
  static const FixedCase cases[] = {
      {"-9999.995 carries to nine columns", 8, 2, -0x1.387ff5c28f5c3p+13, "********"},
      {"99999.996 carries to nine columns", 8, 2, 0x1.869ffef9db22dp+16, "********"},
      {"123456.0", 8, 2, 123456.0, "********"},
      {"99999.99 fills F8.2", 8, 2, 0x1.869ffd70a3d71p+16, "99999.99"},
      {"-9999.99 fills F8.2", 8, 2, -0x1.387feb851eb85p+13, "-9999.99"},
      {"99999999999.9999 fills F16.4", 16, 4, 0x1.74876e7fffff9p+36, "99999999999.9999"},
      {"99999999999.99995 carries in F16.4", 16, 4, 0x1.74876e7fffffdp+36, "****************"},
      {"1e300 is far too wide", 8, 2, 1e300, "********"},
      {"0.12 needs four columns", 3, 2, 0.125, "***"},
      // 1e60 is 999999999999999949387135297074018866963645011013410073083904 exactly.
      {"1e60 in F64.2", 64, 2, 1e60,
       " 999999999999999949387135297074018866963645011013410073083904.00"},
  };
  checkfixed(cases, std::size(cases));
}

// A minus sign is written only if some printed digit is nonzero. -0.004 and -0.0 both give "0.00".
// The double for -0.005 lies beyond the tie, rounds to -0.01 and keeps its sign.
TEST(PutFixedDouble, DigitsAllZeroHaveNoSign) {
  static const FixedCase cases[] = {
      {"-0.004", 8, 2, -0x1.0624dd2f1a9fcp-8, "    0.00"},
      {"-0.0", 8, 2, -0.0, "    0.00"},
      {"-0.005 lies above the tie", 8, 2, -0x1.47ae147ae147bp-8, "   -0.01"},
      {"least negative subnormal", 8, 2, -0x1p-1074, "    0.00"},
      {"-0.4 in F3.0", 3, 0, -0.4, " 0."},
  };
  checkfixed(cases, std::size(cases));
}

// With a width of 8 (9 for a negative value) "Infinity" is written. Narrower fields take "Inf"
// while it fits, then asterisks. For example, -inf needs four columns for "-Inf", so F3.1 gets
// "***". NaN follows the same rule with its three letters.
TEST(PutFixedDouble, InfinityAndNaNTakeTheLongestFormThatFits) {
  const double inf = __builtin_inf(), nan = __builtin_nan("");
  const FixedCase cases[] = {
      {"inf F8.2", 8, 2, inf, "Infinity"},  {"inf F7.2", 7, 2, inf, "    Inf"},
      {"-inf F10.4", 10, 4, -inf, " -Infinity"}, {"-inf F8.2", 8, 2, -inf, "    -Inf"},
      {"-inf F3.1", 3, 1, -inf, "***"},     {"NaN F8.2", 8, 2, nan, "     NaN"},
      {"NaN F2.1", 2, 1, nan, "**"},
  };
  checkfixed(cases, std::size(cases));
}

// ---------------------------------------------------------------------------
// Fw.d output of binary128 values.

TEST(PutFixedQuad, TiesRoundToEven) {
  // Ties at five decimals: 1/64 = 0.015625 keeps the even 2, and 3/64 = 0.046875 goes up to the
  // even 8. Adding 12345678901234 keeps the fraction exact in binary128's 113 bits, so the tie is
  // still exact with all 20 columns filled.
  static const FixedQCase cases[] = {
      {"1/64 = 0.015625", 20, 5, F128(0x1p-6), "             0.01562"},
      {"3/64 = 0.046875", 20, 5, F128(0x1.8p-5), "             0.04688"},
      {"-3/64", 20, 5, -F128(0x1.8p-5), "            -0.04688"},
      {"12345678901234 + 1/64", 20, 5, F128(0x1.674e79c5fe408p+43), "12345678901234.01562"},
      {"12345678901234 + 3/64", 20, 5, F128(0x1.674e79c5fe418p+43), "12345678901234.04688"},
      // More decimals than the exact integer path takes.
      {"1/256 in F12.7", 12, 7, F128(0x1p-8), "   0.0039062"},
      {"3/256 in F12.7", 12, 7, F128(0x1.8p-7), "   0.0117188"},
      {"1/2048 in F12.10", 12, 10, F128(0x1p-11), "0.0004882812"},
  };
  checkfixed(cases, std::size(cases));
}

// As for doubles, the exact binary128 value decides. 1.000005 is stored a little below the tie, so
// it prints 1.00000. 1.234565 is stored a little above, so it prints 1.23457.
TEST(PutFixedQuad, LookAlikeTiesFollowTheBinaryValue) {
  static const FixedQCase cases[] = {
      {"1.000005 lies below", 20, 5, F128(0x1.000053e2d6238da3c21187e7c06ep+0), "             1.00000"},
      {"2.000005 lies below", 20, 5, F128(0x1.000029f16b11c6d1e108c3f3e037p+1), "             2.00000"},
      {"0.000015 lies below", 20, 5, F128(0x1.f75104d551d68c692f6e82949a56p-17), "             0.00001"},
      {"0.000035 lies above", 20, 5, F128(0x1.2599ed7c6fbd273d5bab21815a08p-15), "             0.00004"},
      {"1.234565 lies above", 20, 5, F128(0x1.3c0c73abc947064ece9a2c669058p+0), "             1.23457"},
      {"12345.678905 lies above", 20, 5, F128(0x1.81cd6e65bea0ba1f4b1ee2435697p+13), "         12345.67891"},
      // binary128 0.1 is 0.1000000000000000000000000000000000048148... exactly.
      {"0.1", 20, 5, F128(0x1.999999999999999999999999999ap-4), "             0.10000"},
      {"0.1 in F45.40", 45, 40, F128(0x1.999999999999999999999999999ap-4),
       "   0.1000000000000000000000000000000000048148"},
  };
  checkfixed(cases, std::size(cases));
}

// The minus sign counts toward the width. -99999999999999.99999 needs 21 columns and gets
// asterisks in F20.5, while one digit fewer fills it exactly. 2^130 is printed as its exact
// 40-digit integer and a point, right-aligned in 60 columns.
TEST(PutFixedQuad, WidthAndSign) {
  const float128 inf = f128::inf(), nan = f128::nan();
  const FixedQCase cases[] = {
      {"99999999999999.99999 fills F20.5", 20, 5, F128(0x1.6bcc41e8fffffffd60e94ee392e2p+46),
       "99999999999999.99999"},
      {"99999999999999.999995 lies above and carries", 20, 5, F128(0x1.6bcc41e8fffffffeb074a771c971p+46),
       "********************"},
      {"-9999999999999.99999 fills F20.5", 20, 5, -F128(0x1.2309ce53ffffffeb074a771c970fp+43),
       "-9999999999999.99999"},
      {"-99999999999999.99999 needs 21", 20, 5, -F128(0x1.6bcc41e8fffffffd60e94ee392e2p+46),
       "********************"},
      {"-9999999999999.999995 carries", 20, 5, -F128(0x1.2309ce53fffffff583a53b8e4b88p+43),
       "********************"},
      {"1e100", 20, 5, F128(1e100), "********************"},
      {"2^130 in F60.0", 60, 0, F128(0x1p130),
       "                   1361129467683753853853498429727072845824."},
      {"-0.000005 lies below", 20, 5, -F128(0x1.4f8b588e368f08461f9f01b866e4p-18), "             0.00000"},
      {"-0.0", 20, 5, -F128(0.0), "             0.00000"},
      {"least negative subnormal", 20, 5, -F128(0x1p-16494), "             0.00000"},
      {"-0.4 in F3.0", 3, 0, -F128(0.4), " 0."},
      {"inf", 20, 5, inf, "            Infinity"},
      {"-inf F5.1", 5, 1, -inf, " -Inf"},
      {"NaN", 20, 5, nan, "                 NaN"},
  };
  checkfixed(cases, std::size(cases));
}

// A small fixed-seed generator of 64-bit values for the sweeps below.
struct SplitMix {
  // State advanced by a fixed odd increment on each call; the returned value is a mix of the new
  // state.
  std::uint64_t seed;
  explicit SplitMix(std::uint64_t s) : seed(s) {}
  std::uint64_t operator()() {
    std::uint64_t z = (seed += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
};

// A field as the rules make it from printf's "%.<d>f" text: the point also
// without decimals, no minus sign before digits that are all zero, right-aligned,
// asterisks when too wide.
std::string asfield(std::string text, int d, int w) {
  // printf's "%.0f" writes no point, but an F field with no decimals always ends in one.
  if (d == 0) text += '.';
  // The search covers the point too, but only the digits 1 to 9 can match, so only a nonzero digit
  // keeps the sign.
  if (text[0] == '-' && text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
  return static_cast<int>(text.size()) > w ? std::string(w, '*') : std::string(w - text.size(), ' ') + text;
}

// The exact integer path (d <= 6) against glibc's printf of binary128, an
// independent exact converter, on values of every kind of magnitude: short
// dyadic fractions (many ties), random 113-bit significands, subnormals.
TEST(PutFixedQuad, AgreesWithPrintf) {
  // A seed fixed to this sweep, so a reported mismatch can be reproduced.
  SplitMix next(0x9e3779b97f4a7c15ull);
  // One format per decimal count 0 to 6, indexed by d = next() % 7.
  static const char* const fmt[7] = {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f", "%.5f", "%.6f"};
  // The largest values here are below 2^120, at most 37 integer digits. With sign, point and six
  // decimals they take at most 45 columns, so this sweep compares digits, not asterisks.
  constexpr int w = 48;
  int mismatches = 0;
  // At most five mismatches are reported; the sweep stops there to keep the output short.
  for (int i = 0; i < 60000 && mismatches < 5; ++i) {
    const int d = static_cast<int>(next() % 7);
    float128 v;
    const std::uint64_t kind = next() % 3;
    if (kind == 0) {  // k / 2^j
      // Up to 1999999 / 2^23: dyadic fractions, many of which fall exactly on a tie at d decimals.
      v = static_cast<float128>(next() % 2000000) / static_cast<float128>(1ull << (next() % 24));
    } else {
      unsigned __int128 bits = (static_cast<unsigned __int128>(next()) << 64) | next();
      // Kind 1 takes exponent fields 16343 to 16502, values from 2^-40 up to below 2^120. Kind 2
      // takes fields 0 to 2: subnormals and the two lowest normal binades.
      const unsigned bexp = kind == 1 ? 16383 - 40 + static_cast<unsigned>(next() % 160)  // 2^-40 .. 2^120
                                      : static_cast<unsigned>(next() % 3);                 // subnormal and least normal
      // The mask clears bits 112 to 127, the sign bit among them. Since bexp is below 2^15 the
      // value is positive here, and the sign is chosen just below.
      bits = (bits & ~(static_cast<unsigned __int128>(0xffff) << 112)) | (static_cast<unsigned __int128>(bexp) << 112);
      // Copies the bits into the float128 without any conversion.
      std::memcpy(&v, &bits, sizeof v);
    }
    if (next() & 1) v = -v;

    char p[256];
    const int n = f128::strfrom(p, sizeof p, fmt[d], v);
    const std::string want = asfield(std::string(p, static_cast<std::size_t>(n)), d, w);

    // No terminator is needed: putfixed writes exactly w columns, and got takes exactly w bytes.
    char out[w];
    rec::putfixed(out, w, d, v);
    const std::string got(out, w);
    if (got != want) {
      ++mismatches;
      ADD_FAILURE() << hex(v) << " d=" << d << "\n got  " << got << "\n want " << want;
    }
  }
}

// The exact integer path for doubles (d <= 16) against glibc's printf, which
// is exact for doubles: dyadic fractions (many ties), random significands over
// a wide range of magnitudes, subnormals, values near the field's capacity.
TEST(PutFixedDouble, AgreesWithPrintf) {
  // A different seed from the binary128 sweep, so the two sweeps draw different values.
  SplitMix next(0x2545f4914f6cdd1dull);
  // Values near 10^24 with 16 decimals need up to 42 columns. This sweep therefore also checks the
  // asterisk rule against asfield.
  constexpr int w = 40;
  int mismatches = 0;
  for (int i = 0; i < 100000 && mismatches < 5; ++i) {
    const int d = static_cast<int>(next() % 17);
    double v;
    const std::uint64_t kind = next() % 4;
    if (kind == 0) {  // k / 2^j
      v = static_cast<double>(next() % 20000000) / static_cast<double>(1ull << (next() % 30));
    } else if (kind == 3) {  // around 10^k, k = 0 .. 24
      // 53 random bits scaled into [0, 1), then multiplied by 10^k.
      v = std::ldexp(static_cast<double>(next() >> 11), -53) * std::pow(10.0, static_cast<double>(next() % 25));
    } else {
      std::uint64_t bits = next();
      // Kind 1 takes exponent fields 963 to 1102, that is 2^-60 to 2^80. Kind 2 takes subnormals
      // and the two lowest normal binades.
      const std::uint64_t bexp = kind == 1 ? 1023 - 60 + next() % 140  // 2^-60 .. 2^80
                                           : next() % 3;                 // subnormal and least normal
      // Only the exponent field is replaced; the sign bit keeps its random value and may be
      // flipped again below.
      bits = (bits & ~(std::uint64_t{0x7ff} << 52)) | (bexp << 52);
      std::memcpy(&v, &bits, sizeof v);
    }
    if (next() & 1) v = -v;

    char p[512];
    const int n = std::snprintf(p, sizeof p, "%.*f", d, v);
    const std::string want = asfield(std::string(p, static_cast<std::size_t>(n)), d, w);

    char out[w];
    rec::putfixed(out, w, d, v);
    const std::string got(out, w);
    if (got != want) {
      ++mismatches;
      ADD_FAILURE() << std::hexfloat << v << " d=" << d << "\n got  " << got << "\n want " << want;
    }
  }
}

// ---------------------------------------------------------------------------
// Iw output.

// A case of Iw output of a 32- or 64-bit value.
template <class I>
struct PutIntCase {
  // Field width, value, and the exact w columns expected.
  int w;
  I v;
  const char* text;
};

// N is deduced from the array, so a call passes the case array directly.
template <class I, std::size_t N>
void checkputint(const PutIntCase<I> (&cases)[N]) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(written(c.w, [&](char* out) { rec::putint(out, c.w, c.v); }), c.text);
  }
}

// The minus sign takes a column. -10000000 needs nine, so I8 gets asterisks. INT32_MIN needs 11,
// so it fits I11 but not I10. In I1, -1 needs two columns and becomes "*".
TEST(PutInt, RightAlignedOrAsterisks) {
  static const PutIntCase<std::int32_t> cases[] = {
      {8, 0, "       0"},           {8, 147, "     147"},          {8, -12, "     -12"},
      {8, 99999999, "99999999"},    {8, 123456789, "********"},   {8, -9999999, "-9999999"},
      {8, -10000000, "********"},   {11, INT32_MIN, "-2147483648"}, {10, INT32_MIN, "**********"},
      {10, INT32_MAX, "2147483647"}, {1, 7, "7"},                 {1, -1, "*"},
  };
  checkputint(cases);
}

// Values past the 32-bit range. INT64_MIN needs 20 columns, and I64 pads INT64_MAX with 45 blanks.
TEST(PutInt, SixtyFourBitValues) {
  static const PutIntCase<std::int64_t> cases[] = {
      {10, 5000000000, "5000000000"},
      {9, 5000000000, "*********"},
      {11, -4999999999, "-4999999999"},
      {20, INT64_MIN, "-9223372036854775808"},
      {19, INT64_MIN, "*******************"},
      {19, INT64_MAX, "9223372036854775807"},
      {64, INT64_MAX, "                                             9223372036854775807"},
  };
  checkputint(cases);
}

// The compiled form of the output fields in use, against printf: the bytes
// the programs write. Values of every kind a field meets: ties at its
// decimals (k / 2^j), values just beside a tie, values near and past its
// capacity, tiny values and zeros of both signs.
template <rec::LayoutText L, int W, int D>
void compiledagrees(std::uint64_t seed) {
  // Each layout gets its own seed from the caller, so the four sweeps draw different values.
  SplitMix next(seed);
  int mismatches = 0;
  for (int i = 0; i < 40000 && mismatches < 5; ++i) {
    double v;
    switch (next() % 5) {
      case 0:
        // Up to 199999999 / 2^27: dyadic values, many exactly on a tie at D decimals.
        v = static_cast<double>(next() % 200000000) / static_cast<double>(1ull << (next() % 28));
        break;
      case 1: {  // the nearest double to a tie at D decimals, and its neighbours
        // (k + 0.5) / 10^D is the decimal tie, rounded to the nearest double. That double is kept
        // half the time; otherwise its neighbour towards +-1e300 is taken, one step to either
        // side.
        const double tie = (static_cast<double>(next() % 2000000) + 0.5) / std::pow(10.0, D);
        v = std::nextafter(tie, (next() & 1) ? 1e300 : -1e300);
        if (next() & 1) v = tie;
        break;
      }
      case 2:  // up to a digit beyond the field
        // Eg. for F8.2: up to 10^6, six integer digits, a point and two decimals. That is nine
        // columns, one past the field, so asterisks are exercised.
        v = std::ldexp(static_cast<double>(next() >> 11), -53) * std::pow(10.0, static_cast<double>(next() % (W - D + 1)));
        break;
      case 3:
        // Exponents down to about -1150, reaching subnormals and values that may underflow to
        // zero.
        v = std::ldexp(static_cast<double>(next() >> 11), -53 - static_cast<int>(next() % 1100));
        break;
      default:
        // Zero, which the sign flip below also turns into -0.0.
        v = 0.0;
        break;
    }
    if (next() & 1) v = -v;
    char p[512];
    const int n = std::snprintf(p, sizeof p, "%.*f", D, v);
    // The compiled form ends the record with a newline, so the expected record is W + 1
    // characters.
    const std::string want = asfield(std::string(p, static_cast<std::size_t>(n)), D, W) + "\n";
    // Extra columns after the record, filled with the sentinel, show whether formatrec writes past
    // the length it returns.
    char out[W + 8];
    std::memset(out, kFill, sizeof out);
    const int len = formatrec<L>(out, v);
    const std::string got(out, static_cast<std::size_t>(len));
    // Three checks: the returned length, the text, and the untouched byte just after it.
    if (len != W + 1 || got != want || out[len] != kFill) {
      ++mismatches;
      ADD_FAILURE() << std::hexfloat << v << "\n got  [" << got << "]\n want [" << want << "]";
    }
  }
}

TEST(CompiledFields, AgreeWithPrintf) {
  // Each template argument pair must match its layout text: W and D are the width and decimals of
  // that text's single field.
  compiledagrees<"F8.2", 8, 2>(11);
  compiledagrees<"F10.4", 10, 4>(12);
  compiledagrees<"F12.4", 12, 4>(13);
  compiledagrees<"F16.4", 16, 4>(14);
}

TEST(CompiledFields, EnergyRecordAgreesWithPrintf) {
  // Offsets of every width up to I8's capacity and past it, with energies.
  SplitMix next(15);
  int mismatches = 0;
  for (int i = 0; i < 40000 && mismatches < 5; ++i) {
    // The quotient ranges from one digit up to nine. Nine digits, or a negated value of eight, no
    // longer fit I8, and the quarter of values negated below also cover the sign column.
    auto k = static_cast<std::int32_t>(next() % 1000000000) / static_cast<std::int32_t>(1 + next() % 100000);
    if (next() % 4 == 0) k = -k;
    // Energies from -100000.0000 up to 99999.9999 in steps of 0.0001. The widest, -100000.0000,
    // takes 12 of the 16 columns.
    const double e = static_cast<double>(next() % 2000000000) / 10000.0 - 100000.0;
    char p[64];
    const int n = std::snprintf(p, sizeof p, "%.4f", e);
    std::string want = std::to_string(k);
    // The I8 field by hand: right-aligned, or eight asterisks past eight characters.
    want = want.size() > 8 ? std::string(8, '*') : std::string(8 - want.size(), ' ') + want;
    want += asfield(std::string(p, static_cast<std::size_t>(n)), 4, 16) + "\n";
    char out[32];
    // The expected text above models kEnergyRecord as I8, then F16.4, then a newline; formatrec
    // returns the record's length.
    const std::string got(out, static_cast<std::size_t>(formatrec<kEnergyRecord>(out, k, e)));
    if (got != want) {
      ++mismatches;
      ADD_FAILURE() << k << " " << std::hexfloat << e << "\n got  [" << got << "]\n want [" << want << "]";
    }
  }
}

TEST(CompiledFields, CoordinatesAgreeWithPrintf) {
  // F20.5 of binary128 values, as coordinate lines are written.
  SplitMix next(16);
  int mismatches = 0;
  for (int i = 0; i < 20000 && mismatches < 5; ++i) {
    // Up to 4e12 / 2^39: at most 13 integer digits, so F20.5 always fits. The dyadic fractions
    // often fall on a tie at five decimals.
    float128 v = static_cast<float128>(next() % 4000000000000ull) / static_cast<float128>(1ull << (next() % 40));
    if (next() & 1) v = -v;
    char p[128];
    const int n = f128::strfrom(p, sizeof p, "%.5f", v);
    const std::string want = "CA     " + asfield(std::string(p, static_cast<std::size_t>(n)), 5, 20) + "\n";
    char out[32];
    // The text item "CA     " goes out as given, seven columns, followed by the F20.5 field.
    const std::string got(out, static_cast<std::size_t>(formatrec<"A,F20.5">(out, "CA     ", v)));
    if (got != want) {
      ++mismatches;
      ADD_FAILURE() << hex(v) << "\n got  [" << got << "]\n want [" << want << "]";
    }
  }
}

// ---------------------------------------------------------------------------
// Fw.d / Dw.d input into doubles.

struct RealCase {
  // The field's columns, read as if they were the whole field.
  const char* cols;
  // Decimals implied when the field has no point.
  int d;
  // The status the read must return.
  ScanError err;
  double v;  // expected value; on failure the item must keep its old value
};

constexpr double kOld = 0x1.5p+7;  // 168.0, held by the item before the read

// Values are compared as bit texts, so a wrong sign of zero fails. On any error the item must
// still hold kOld.
void checkreal(const RealCase* cases, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const RealCase& c = cases[i];
    SCOPED_TRACE(std::string("\"") + c.cols + "\" d=" + std::to_string(c.d));
    double v = kOld;
    EXPECT_EQ(rec::getrealfield(c.cols, c.d, v), c.err);
    EXPECT_EQ(hex(v), hex(c.err == ScanError::none ? c.v : kOld));
  }
}

// Without a point, the last d digits are decimals: "338" with d = 2 is 3.38, "12345" is 123.45,
// "0005" is 0.05. A written point overrides d, so "3.3825" keeps four decimals. Blanks inside the
// field are skipped, as in "3 . 3 8 ".
TEST(GetRealFieldDouble, PointAndImpliedDecimals) {
  static const RealCase cases[] = {
      {"    3.38", 2, ScanError::none, 0x1.b0a3d70a3d70ap+1},
      {"     338", 2, ScanError::none, 0x1.b0a3d70a3d70ap+1},
      {"  3.3825", 2, ScanError::none, 0x1.b0f5c28f5c28fp+1},
      {"  1.2345", 2, ScanError::none, 0x1.3c083126e978dp+0},
      {"   12345", 2, ScanError::none, 0x1.edccccccccccdp+6},  // 123.45
      {"       12345", 4, ScanError::none, 0x1.3c083126e978dp+0},
      {"    0005", 2, ScanError::none, 0x1.999999999999ap-5},  // 0.05
      {"3 . 3 8 ", 2, ScanError::none, 0x1.b0a3d70a3d70ap+1},
      {"   +3.38", 2, ScanError::none, 0x1.b0a3d70a3d70ap+1},
      {"   -12.5", 2, ScanError::none, -12.5},
      {"     .5", 2, ScanError::none, 0.5},
      {"      5.", 2, ScanError::none, 5.0},
      {"      5.", 0, ScanError::none, 5.0},
  };
  checkreal(cases, std::size(cases));
}

// The implied decimals apply before the exponent: "338E1" with d = 2 is 3.38 times 10, that is
// 33.8. D and d act as exponent letters like E. A sign after digits with no letter before it is
// not taken as an exponent.
TEST(GetRealFieldDouble, Exponents) {
  static const RealCase cases[] = {
      {"  3.38E1", 2, ScanError::none, 0x1.0e66666666666p+5},  // 33.8
      {"  3.38e1", 2, ScanError::none, 0x1.0e66666666666p+5},
      {"  3.38D1", 2, ScanError::none, 0x1.0e66666666666p+5},
      {"  3.38d1", 2, ScanError::none, 0x1.0e66666666666p+5},
      {" 3.38E+1", 2, ScanError::none, 0x1.0e66666666666p+5},
      {"   338E1", 2, ScanError::none, 0x1.0e66666666666p+5},  // implied decimals, then the exponent
      {"  338E-1", 2, ScanError::none, 0x1.5a1cac083126fp-2},  // 0.338
      {" 3.38 E 1", 2, ScanError::none, 0x1.0e66666666666p+5},
      {"     1E", 2, ScanError::bad_exponent, 0},
      {"    1E+", 2, ScanError::bad_exponent, 0},
      {"   1E5.0", 2, ScanError::bad_char, 0},
      {"    1+5", 2, ScanError::bad_char, 0},  // exponent without its letter
      {"    1Q5", 2, ScanError::bad_char, 0},
      {"  1E1E1", 2, ScanError::bad_char, 0},
  };
  checkreal(cases, std::size(cases));
}

// Tab and carriage return are bad characters in a numeric field. A point with no digit, or an
// exponent with no mantissa, gives no_digits.
TEST(GetRealFieldDouble, MalformedLeavesTheItem) {
  static const RealCase cases[] = {
      {"  3.38.1", 2, ScanError::bad_char, 0},
      {"    3.3x", 2, ScanError::bad_char, 0},
      {"   --1.0", 2, ScanError::bad_char, 0},
      {"   1.0- ", 2, ScanError::bad_char, 0},
      {"  1.0\r", 2, ScanError::bad_char, 0},
      {"\t1.0", 2, ScanError::bad_char, 0},
      {"       .", 2, ScanError::no_digits, 0},
      {"      E5", 2, ScanError::no_digits, 0},
      {"     -.E5", 2, ScanError::no_digits, 0},
  };
  checkreal(cases, std::size(cases));
}

// An empty, blank or sign-only field reads as positive zero. A written zero keeps its sign, and an
// exponent on zero never overflows.
TEST(GetRealFieldDouble, EmptySignOnlyAndSignedZero) {
  static const RealCase cases[] = {
      {"", 2, ScanError::none, 0.0},
      {"        ", 2, ScanError::none, 0.0},
      {"       -", 2, ScanError::none, 0.0},
      {"   +    ", 2, ScanError::none, 0.0},
      {"   -0.00", 2, ScanError::none, -0.0},
      {"      -0", 2, ScanError::none, -0.0},
      {"    0.00", 2, ScanError::none, 0.0},
      {"-0E99999999999999", 2, ScanError::none, -0.0},
  };
  checkreal(cases, std::size(cases));
}

// Overflow is an error, but underflow is not: it rounds to a subnormal or to zero. Half the least
// subnormal is about 2.47E-324, so 2.5E-324 rounds up and 2.4E-324 rounds to zero. In the last
// case the digits beyond the seventeenth still decide: 9007199254740992.999... is just below the
// tie 2^53 + 1, so the value rounds down to 2^53.
TEST(GetRealFieldDouble, RangeLimits) {
  static const RealCase cases[] = {
      {"1.7976931348623157E308", 0, ScanError::none, 0x1.fffffffffffffp+1023},
      {"1.8E308", 0, ScanError::overflow, 0},
      {"-1E309", 0, ScanError::overflow, 0},
      {"1E99999999999999999999", 0, ScanError::overflow, 0},
      {"1E-310", 0, ScanError::none, 0x0.012688b70e62bp-1022},
      {"4.9E-324", 0, ScanError::none, 0x1p-1074},
      {"2.5E-324", 0, ScanError::none, 0x1p-1074},  // just above half the least subnormal
      {"2.4E-324", 0, ScanError::none, 0.0},         // just below it
      {"-1E-400", 0, ScanError::none, -0.0},
      {"1E-99999999999999999999", 0, ScanError::none, 0.0},
      // 2^53 + 1 lies halfway between 2^53 and 2^53 + 2: even wins; a hair
      // above goes up.
      {"9007199254740993", 0, ScanError::none, 0x1p+53},
      {"9007199254740993.0000000001", 0, ScanError::none, 0x1.0000000000001p+53},
      {"9007199254740992999999999999999999999999999999999999999999999999E-48", 0, ScanError::none,
       0x1p+53},
  };
  checkreal(cases, std::size(cases));
}

// ---------------------------------------------------------------------------
// Fw.d / Dw.d input into binary128, never through a double.

struct QuadCase {
  // As RealCase, with a binary128 expected value.
  const char* cols;
  int d;
  ScanError err;
  float128 v;
};

// The same 168.0, as binary128, kept by an item whose read fails.
constexpr float128 kOldQ = F128(0x1.5p+7);

void checkquad(const QuadCase* cases, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const QuadCase& c = cases[i];
    SCOPED_TRACE(std::string("\"") + c.cols + "\" d=" + std::to_string(c.d));
    float128 v = kOldQ;
    EXPECT_EQ(rec::getrealfield(c.cols, c.d, v), c.err);
    EXPECT_EQ(hex(v), hex(c.err == ScanError::none ? c.v : kOldQ));
  }
}

// "10" with d = 2 is 0.10 and must give the same bits as "0.1". Each expected value has all 113
// bits of the decimal's nearest binary128, not of a widened double.
TEST(GetRealFieldQuad, CorrectlyRoundedInBinary128) {
  static const QuadCase cases[] = {
      {"     0.1", 2, ScanError::none, F128(0x1.999999999999999999999999999ap-4)},
      {"      10", 2, ScanError::none, F128(0x1.999999999999999999999999999ap-4)},
      {"    3.38", 2, ScanError::none, F128(0x1.b0a3d70a3d70a3d70a3d70a3d70ap+1)},
      {"     338", 2, ScanError::none, F128(0x1.b0a3d70a3d70a3d70a3d70a3d70ap+1)},
      {"   -0.10", 2, ScanError::none, -F128(0x1.999999999999999999999999999ap-4)},
      {"   34.29", 2, ScanError::none, F128(0x1.1251eb851eb851eb851eb851eb85p+5)},
      {"  3.38D1", 2, ScanError::none, F128(0x1.0e66666666666666666666666666p+5)},
      {"   -12.5", 2, ScanError::none, -F128(0x1.9p+3)},
      {"   -0.00", 2, ScanError::none, -F128(0.0)},
      {"       -", 2, ScanError::none, F128(0.0)},
      // 35 significant digits, beyond an exact integer.
      {"1.2345678901234567890123456789012345", 2, ScanError::none, F128(0x1.3c0ca428c59fb71a7be16b6b6d5bp+0)},
      // Power of ten beyond 10^48.
      {"1E-49", 0, ScanError::none, F128(0x1.2b50c6ec4f31355bbbce0026f349p-163)},
  };
  checkquad(cases, std::size(cases));
  // The double nearest 0.1 is another number.
  float128 v = 0;
  // Reading 0.1 must give a result other than the widened double 0.1, which shows the value was
  // not formed through a double.
  ASSERT_EQ(rec::getrealfield("0.1", 2, v), ScanError::none);
  EXPECT_NE(hex(v), hex(static_cast<float128>(0.1)));
}

TEST(GetRealFieldQuad, HalfwayCases) {
  // 2076918743413931051412198531688039 * 10 lies halfway between two binary128
  // neighbours (its 114-bit half is odd): even wins, a hair below goes down.
  // 2^113 + 1 lies halfway between 2^113 and 2^113 + 2.
  static const QuadCase cases[] = {
      {"2076918743413931051412198531688039E1", 0, ScanError::none, F128(0x1.0000000000000000000000000002p+114)},
      {"20769187434139310514121985316880389", 0, ScanError::none, F128(0x1.0000000000000000000000000001p+114)},
      {"10384593717069655257060992658440193", 0, ScanError::none, F128(0x1p+113)},
      {"10384593717069655257060992658440193.000001", 0, ScanError::none,
       F128(0x1.0000000000000000000000000001p+113)},
  };
  checkquad(cases, std::size(cases));
}

// The largest binary128 is about 1.19E4932, so 1E4932 fits and 1.2E4932 overflows. 1E-4970 lies
// below half the least subnormal and becomes a zero that keeps the minus sign.
TEST(GetRealFieldQuad, RangeLimits) {
  static const QuadCase cases[] = {
      {"1E4932", 0, ScanError::none, F128(0x1.ae596552b8fded99d037e3d04b75p+16383)},
      {"1.2E4932", 0, ScanError::overflow, 0},
      {"-1E5000", 0, ScanError::overflow, 0},
      {"1E99999999999999999999", 0, ScanError::overflow, 0},
      {"1E-4950", 0, ScanError::none, F128(0x1.5f2591f86806p-16444)},  // subnormal
      {"-1E-4970", 0, ScanError::none, -F128(0.0)},
      {"1E-99999999999999999999", 0, ScanError::none, F128(0.0)},
      {"3.3x", 2, ScanError::bad_char, 0},
      {"E5", 0, ScanError::no_digits, 0},
  };
  checkquad(cases, std::size(cases));
}

// ---------------------------------------------------------------------------
// Iw input.

// A case of Iw input into a 32- or 64-bit item.
template <class I>
struct IntCase {
  // The field's columns, the status expected, and the value expected on success.
  const char* cols;
  ScanError err;
  I v;
};

template <class I, std::size_t N>
void checkint(const IntCase<I> (&cases)[N]) {
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.cols + "\"");
    // 4711 is kept on failure, so these checks can see that the field reader itself leaves a
    // failing item alone.
    I v = 4711;
    EXPECT_EQ(rec::getintfield(c.cols, v), c.err);
    EXPECT_EQ(v, c.err == ScanError::none ? c.v : 4711);  // scan, not the field reader, zeroes a failing item
  }
}

TEST(GetIntField, BlanksSignsAndRange) {
  static const IntCase<std::int32_t> cases[] = {
      {"     -12", ScanError::none, -12},
      {"   12 40", ScanError::none, 1240},
      {" 1 2    ", ScanError::none, 12},
      {"        ", ScanError::none, 0},
      {"", ScanError::none, 0},
      {"       -", ScanError::none, 0},
      {"+", ScanError::none, 0},
      {" +     7", ScanError::none, 7},
      {"2147483647", ScanError::none, INT32_MAX},
      {"-2147483648", ScanError::none, INT32_MIN},
      {"2147483648", ScanError::overflow, 0},
      {"-2147483649", ScanError::overflow, 0},
      {"99999999999999999999999", ScanError::overflow, 0},
      {"     1.5", ScanError::bad_char, 0},
      {"     abc", ScanError::bad_char, 0},
      {"    1-2 ", ScanError::bad_char, 0},
      {"     +-1", ScanError::bad_char, 0},
      {"   1E2  ", ScanError::bad_char, 0},
      {"\t5", ScanError::bad_char, 0},
  };
  checkint(cases);
}

// Leading zeros do not count toward overflow: "+000" before INT64_MAX still reads. 2^64 and longer
// strings overflow instead of wrapping.
TEST(GetIntField, SixtyFourBitRange) {
  static const IntCase<std::int64_t> cases[] = {
      {"  5000000000", ScanError::none, 5000000000},
      {" 5 000 000 000", ScanError::none, 5000000000},
      {"-9223372036854775808", ScanError::none, INT64_MIN},
      {"9223372036854775807", ScanError::none, INT64_MAX},
      {"+0009223372036854775807", ScanError::none, INT64_MAX},
      {"9223372036854775808", ScanError::overflow, 0},
      {"-9223372036854775809", ScanError::overflow, 0},
      {"18446744073709551616", ScanError::overflow, 0},
      {"99999999999999999999999", ScanError::overflow, 0},
      {"", ScanError::none, 0},
      {"      -", ScanError::none, 0},
      {"  1.5", ScanError::bad_char, 0},
  };
  checkint(cases);
}

// ---------------------------------------------------------------------------
// Free-format integer read.

TEST(GetIntFree, ValuesStatusesAndNullValues) {
  constexpr std::int32_t kKept = 4711;
  // One case: input text, expected status, and expected value.
  static const struct {
    const char* text;
    // 0 on success, otherwise one of the F_ status codes.
    int status;
    std::int32_t v;  // kKept: nothing assigned
  } cases[] = {
      {"147  ", 0, 147},
      {"\t 42\t", 0, 42},
      {"      1234 base-pairs", 0, 1234},
      {"42,7", 0, 42},
      {"42/", 0, 42},
      {"+7", 0, 7},
      {"-2147483648", 0, INT32_MIN},
      {"147.9", 0, 147},
      {"-2.5", 0, -2},
      {"-0.5", 0, 0},
      {"1.5E2", 0, 150},
      {"1.5d2", 0, 150},
      {"25e-1", 0, 2},
      {"2147483647.9", 0, INT32_MAX},
      {"-2147483648.9", 0, INT32_MIN},
      {",5", 0, kKept},
      {"  ,5", 0, kKept},
      {"/", 0, kKept},
      {"", F_ENDFILE, kKept},
      {"   ", F_ENDFILE, kKept},
      {" \t ", F_ENDFILE, kKept},
      {"abc", F_SYNTAX, kKept},
      {"12a", F_SYNTAX, kKept},
      {"1+2", F_SYNTAX, kKept},
      {"1..2", F_SYNTAX, kKept},
      {"--1", F_SYNTAX, kKept},
      {"1E2E3", F_SYNTAX, kKept},
      {"E5", F_SYNTAX, kKept},
      {"1E+", F_SYNTAX, kKept},
      {"5-", F_SYNTAX, kKept},
      {"99999999999", F_CONVERT, kKept},
      {"2147483648", F_CONVERT, kKept},
      {"2147483648.0", F_CONVERT, kKept},
      {"1E10", F_CONVERT, kKept},
      {"1E400", F_CONVERT, kKept},
      {".", F_CONVERT, kKept},
      {"1E", F_CONVERT, kKept},
  };
  // Each case shows the following rules. Reading stops at a blank, comma or slash, and a real
  // value is cut toward zero ("-2.5" gives -2, "25e-1" gives 2). A leading comma or slash is a
  // null value: status 0 and no change to the item. Blank input means end of file. A cut value
  // outside 32 bits, such as 2147483648.0, fails to convert.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    std::int32_t v = kKept;
    EXPECT_EQ(rec::getintfree(c.text, v), c.status);
    EXPECT_EQ(v, c.v);
  }
}

// ---------------------------------------------------------------------------
// Whole records.

template <int N>
rec::Item item(Text<N>& t) {
  // A text item carries its capacity N, which an A field without width takes as its length.
  return {t.c, N, rec::Kind::text};
}
// Numeric items carry no length; their field width comes from the layout.
rec::Item item(std::int32_t& v) { return {&v, 0, rec::Kind::i32}; }
rec::Item item(double& v) { return {&v, 0, rec::Kind::f64}; }
rec::Item item(float128& v) { return {&v, 0, rec::Kind::f128}; }
// A literal used only as an output item; its length is the string's length.
rec::Item item(const char* s) { return {const_cast<char*>(s), static_cast<int>(std::strlen(s)), rec::Kind::ctext}; }

std::string formatted(const rec::Layout& l, const rec::Item* items) {
  // The layout must have parsed without error.
  EXPECT_EQ(l.error, nullptr);
  // reclen gives the record's length from the layout and items, so written() also checks that
  // format fills exactly that many columns.
  const int n = rec::reclen(l, items);
  return written(n, [&](char* out) { rec::format(out, l, items); });
}

TEST(FormatRecord, WritesExactlyTheRecord) {
  {
    Text<3> name("A-T");
    double v[12] = {0, 0, 0, 0, 0, 0, -0.5, 1.25, 3.38, 0.125, -0.004, 36.0};
    rec::Item it[13] = {item(name)};
    for (int i = 0; i < 12; ++i) it[i + 1] = item(v[i]);
    // 3 + 1 + 12 x 8 = 100 columns. 0.125 rounds to 0.12 (tie to even), and -0.004 loses its sign
    // as 0.00.
    EXPECT_EQ(formatted(rec::parse_layout("A3,1X,12F8.2"), it),
              "A-T     0.00    0.00    0.00    0.00    0.00    0.00"
              "   -0.50    1.25    3.38    0.12    0.00   36.00");
  }
  {
    std::int32_t n = 147;
    const rec::Item it[] = {item(" read "), item(n)};
    // A with no width takes the whole text item: " read " is six columns.
    EXPECT_EQ(formatted(rec::parse_layout("A,I8"), it), " read      147");
  }
  {
    std::int32_t pos = 0;
    double e = 1234.5;
    const rec::Item it[] = {item(pos), item(e)};
    EXPECT_EQ(formatted(rec::parse_layout("I8,F16.4"), it), "       0       1234.5000");
  }
  {
    Text<7> name("CA");
    float128 x = F128(0x1.8p+0), y = -F128(0x1.2p+1), z = F128(0x1.b0a3d70a3d70a3d70a3d70a3d70ap+1);
    const rec::Item it[] = {item(name), item(x), item(y), item(z)};
    EXPECT_EQ(formatted(rec::parse_layout("A,3F20.5"), it),
              "CA                  1.50000            -2.25000             3.38000");
  }
  {
    std::int32_t n = 123456789;
    const rec::Item it[] = {item(n), item("end")};
    // An integer too wide for I8 fills the field with asterisks; 2X adds two blanks before "end".
    EXPECT_EQ(formatted(rec::parse_layout("I8,2X,A3"), it), "********  end");
  }
}

TEST(ScanRecord, ShortLineReadsAsBlanks) {
  Text<3> name("xxx");
  std::int32_t n = 99;
  Text<25> rest("not blank");
  rec::Item it[] = {item(name), item(n), item(rest)};
  int col = -1;
  // Columns past the end of the line read as blanks. The I8 field therefore gets 0, and A25 gets
  // 25 blanks even though the item held text before.
  EXPECT_EQ(rec::scan("G-C", rec::parse_layout("A3,I8,A25"), it, col), 0);
  EXPECT_EQ(name, "G-C");
  EXPECT_EQ(n, 0);
  EXPECT_EQ(rest.view(), std::string(25, ' '));

  double e = 7.5;
  std::int32_t pos = 99;
  rec::Item it2[] = {item(pos), item(e)};
  // The F16.4 field lies wholly past the line's end and reads as positive zero.
  EXPECT_EQ(rec::scan("      12", rec::parse_layout("I8,F16.4"), it2, col), 0);
  EXPECT_EQ(pos, 12);
  EXPECT_EQ(hex(e), hex(0.0));
}

TEST(ScanRecord, FieldColumns) {
  std::int32_t a = 0;
  rec::Item ia[] = {item(a)};
  int col = -1;
  EXPECT_EQ(rec::scan("   12 40", rec::parse_layout("I8"), ia, col), 0);
  EXPECT_EQ(a, 1240);
  // An integer field reads only its columns; the rest of the line is ignored.
  EXPECT_EQ(rec::scan(" 1234567xyz", rec::parse_layout("I8"), ia, col), 0);
  EXPECT_EQ(a, 1234567);
  // Only the first eight columns belong to I8, so "123456789" reads 12345678.
  EXPECT_EQ(rec::scan("123456789", rec::parse_layout("I8"), ia, col), 0);
  EXPECT_EQ(a, 12345678);

  // A takes as many characters as the item holds; Aw goes left-aligned into a
  // longer item.
  Text<25> name;
  rec::Item in[] = {item(name)};
  // Without a width, A takes the item's 25 characters and the rest of the line is not read.
  EXPECT_EQ(rec::scan("a-name-of-more-than-25-characters", rec::parse_layout("A"), in, col), 0);
  EXPECT_EQ(name.view(), "a-name-of-more-than-25-ch");
  // A3 into a 25-character item: three characters, then blanks to its end.
  EXPECT_EQ(rec::scan("ABCDEF", rec::parse_layout("A3"), in, col), 0);
  EXPECT_EQ(name.view(), "ABC                      ");
}

TEST(ScanRecord, CarriageReturnIsAnOrdinaryCharacter) {
  Text<3> name;
  Text<1> sep("x");
  rec::Item it[] = {item(name), item(sep)};
  int col = -1;
  // In an A field a carriage return is an ordinary character, so it is stored.
  EXPECT_EQ(rec::scan("A-T\r", rec::parse_layout("A3,A1"), it, col), 0);
  EXPECT_EQ(sep.c[0], '\r');

  std::int32_t n = 5;
  rec::Item in[] = {item(n)};
  // The carriage return is in column 9, outside I8, so it is never read.
  EXPECT_EQ(rec::scan("      12\r", rec::parse_layout("I8"), in, col), 0);  // past the field
  EXPECT_EQ(n, 12);
  // I9 includes the carriage return, a bad character. The status is F_CONVERT, col is the field's
  // first column, 1, and scan sets the integer to 0.
  EXPECT_EQ(rec::scan("      12\r", rec::parse_layout("I9"), in, col), F_CONVERT);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(n, 0);
}

TEST(ScanRecord, FailingFieldStopsTheRead) {
  {
    std::int32_t a = 1, b = 2, d = 4;
    double c = 3.0;
    rec::Item it[] = {item(a), item(b), item(c), item(d)};
    int col = -1;
    // The second field fails on "abc". col is 9, where that field begins. Fields after it are not
    // read.
    EXPECT_EQ(rec::scan("       5     abc    1.25       7", rec::parse_layout("I8,I8,F8.2,I8"), it, col),
              F_CONVERT);
    EXPECT_EQ(col, 9);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 0);  // a failing I field reads as 0
    EXPECT_EQ(c, 3.0);
    EXPECT_EQ(d, 4);
  }
  {
    std::int32_t a = 1, d = 4;
    double b = 2.0, c = 3.0;
    rec::Item it[] = {item(a), item(b), item(c), item(d)};
    int col = -1;
    EXPECT_EQ(rec::scan("       5    1.25    3.3x       7", rec::parse_layout("I8,F8.2,F8.2,I8"), it, col),
              F_CONVERT);
    EXPECT_EQ(col, 17);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 1.25);
    EXPECT_EQ(c, 3.0);  // a failing F field keeps its value
    EXPECT_EQ(d, 4);
  }
}

TEST(ScanRecord, ParameterRecordIntoBinary128) {
  Text<3> name;
  Text<1> sep;
  float128 v[12];
  for (auto& x : v) x = kOldQ;
  rec::Item it[14] = {item(name), item(sep)};
  for (int i = 0; i < 12; ++i) it[i + 2] = item(v[i]);
  const char* line =
      "C-G    0.00    0.00    0.00    0.00    0.00    0.00"
      "   -0.10    0.47    3.38   -1.25     338   34.29";
  int col = -1;
  // D8.2 reads straight into binary128. The A1 separator takes the blank column between name and
  // numbers, and "338" with its implied two decimals gives the same bits as "3.38".
  ASSERT_EQ(rec::scan(line, rec::parse_layout("A3,A1,12D8.2"), it, col), 0);
  EXPECT_EQ(name, "C-G");
  EXPECT_EQ(sep, " ");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(hex(v[i]), hex(F128(0.0)));
  EXPECT_EQ(hex(v[6]), hex(-F128(0x1.999999999999999999999999999ap-4)));
  EXPECT_EQ(hex(v[7]), hex(F128(0x1.e147ae147ae147ae147ae147ae14p-2)));
  EXPECT_EQ(hex(v[8]), hex(F128(0x1.b0a3d70a3d70a3d70a3d70a3d70ap+1)));
  EXPECT_EQ(hex(v[9]), hex(-F128(0x1.4p+0)));
  EXPECT_EQ(hex(v[10]), hex(F128(0x1.b0a3d70a3d70a3d70a3d70a3d70ap+1)));
  EXPECT_EQ(hex(v[11]), hex(F128(0x1.1251eb851eb851eb851eb851eb85p+5)));
}

}  // namespace
