// bpcoord's fast record forms against the record layer's general path: the
// same values from every field text, the same failures at the same columns,
// the same bytes for every coordinate and point line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "chain.h"
#include "coordwrite.h"
#include "harness.h"
#include "quadarith.h"
#include "quadtest.h"
#include "quadvec.h"
#include "records.h"
#include "records_fields.h"
#include "steplines.h"
#include "support.h"

namespace {

using Q = float128;

using quadtest::hex;
using quadtest::Rng;

std::string coord(Q v) {
  char out[22];
  out[0] = out[21] = '#';  // sentinels: exactly 20 columns written
  putcoord(out + 1, v);
  return std::string(out, 22);
}
std::string general(Q v) {
  char out[22];
  out[0] = out[21] = '#';
  rec::putfixed(out + 1, 20, 5, v);
  return std::string(out, 22);
}

// Each value through putcoord, and in groups of eight through the eight-lane
// writer where the processor has it, against the record layer's writer.
void checkcoords(const std::vector<Q>& values) {
  for (Q v : values) ASSERT_EQ(coord(v), general(v)) << hex(v);
  if (!quadvec::available()) {
    std::printf("note: this processor lacks AVX-512 IFMA; the eight-lane writer is not checked\n");
    return;
  }
#if defined(__x86_64__)
  for (std::size_t i = 0; i + 8 <= values.size(); i += 8) {
    char fields[8][22];
    char* out[8];
    for (int k = 0; k < 8; ++k) {
      fields[k][0] = fields[k][21] = '#';
      out[k] = fields[k] + 1;
    }
    putcoords8(out, values.data() + i);
    for (int k = 0; k < 8; ++k) ASSERT_EQ(std::string(fields[k], 22), general(values[i + k])) << hex(values[i + k]);
  }
#endif
}

TEST(StepLines, CoordinatesAsTheRecordLayerWritesThem) {
  const Q inf = f128::inf();
  std::vector<Q> values = {F128(0.0),
                           -F128(0.0),
                           F128(1.0),
                           -F128(1.0),
                           F128(0x1p-6),
                           -F128(0x1p-6),
                           F128(0x3p-6),
                           F128(0x1p-16494),
                           -F128(0x1p-16494),
                           F128(0x1p-18),
                           -F128(0x1p-18),
                           F128(0x1p-19),
                           F128(0x1.fffffffffffffffffffffffffffp+32),
                           F128(0x1p33),
                           -F128(0x1p33),
                           F128(99999999999999.99999),
                           -F128(9999999999999.99999),
                           F128(1e14),
                           -F128(1e13),
                           F128(1e300),
                           inf,
                           -inf,
                           f128::nan(),
                           F128(33.8),
                           -F128(0.000005),
                           F128(0.000005),
                           F128(0.000015),
                           -F128(99999999.999995)};
  Rng r{9};
  for (int i = 0; i < 300000; ++i) {
    Q v;
    switch (r.below(4)) {
      case 0:  // odd multiples of 1/64: exactly halfway between two five-decimal values
        v = static_cast<Q>(2 * static_cast<long>(r.next() % 50000000) + 1) / 64;
        break;
      case 1:  // random bits over the exponents of interest
        v = quad::frombits((r.wide() & quad::kFrac) | static_cast<quad::u128>(quad::kBias - 30 + r.below(80)) << 112);
        break;
      case 2:  // every count of integer digits
        v = static_cast<Q>(static_cast<long>(r.next() % 1000000000000000ull)) / 100000 / (1ull << r.below(50));
        break;
      default:  // just off a multiple of 10^-5
        v = static_cast<Q>(static_cast<long>(r.next() % 10000000000ull)) / 100000 + (r.below(3) - 1) * F128(0x1p-90);
    }
    values.push_back(r.below(2) ? -v : v);
  }
  checkcoords(values);
  // And against glibc's printf, exact on its own: the digits with the sign
  // dropped where they are all zero.
  for (Q v : {F128(0x1p-6), -F128(0x1p-6), F128(1.234565), -F128(0.000004), F128(12345.678905), F128(8589934591.999995)}) {
    char p[64];
    f128::strfrom(p, sizeof p, "%.5f", v);
    std::string s = p;
    if (s.find_first_of("123456789") == std::string::npos && s[0] == '-') s.erase(0, 1);
    EXPECT_EQ(coord(v), "#" + std::string(20 - s.size(), ' ') + s + "#");
  }
}

TEST(StepLines, FieldsAsTheRecordLayerReadsThem) {
  // Random eight-column texts, most of them numbers, some not; each read
  // twice (the second time from the table of texts met), and more distinct
  // texts than the table keeps at a time.
  const char* const alphabet[] = {"0123456789", "0123456789", "0123456789 ", " ", ".", "+-", "EeDd", "x,/"};
  Rng r{3};
  for (int i = 0; i < 200000; ++i) {
    char cols[8];
    for (char& c : cols) {
      const char* a = alphabet[r.below(i % 3 == 0 ? 8 : 4)];
      c = a[r.below(static_cast<int>(std::strlen(a)))];
    }
    Q want = -1, got = -1, again = -1;
    const bool ok = rec::getrealfield(std::string_view(cols, 8), 2, want) == rec::ScanError::none;
    ASSERT_EQ(stepfield(cols, got), ok) << std::string(cols, 8);
    ASSERT_EQ(stepfield(cols, again), ok) << std::string(cols, 8);
    if (ok) {
      ASSERT_EQ(hex(got), hex(want)) << std::string(cols, 8);
      ASSERT_EQ(hex(again), hex(want)) << std::string(cols, 8);
    }
  }
}

// A parameter file of records with varied fields, some repeated.
std::string records(int n) {
  const char* const fields[] = {"    0.00", "   35.40", "  -0.49 ", "    3.20", "     338", "  3.38E1",
                                "        ", "  -7.161", "   -0.00", "1.2345D2", "     +.5", "  0.0001"};
  std::string s;
  Rng r{11};
  for (int i = 0; i < n; ++i) {
    s += i % 2 ? "A-T " : "G-C\t";
    for (int k = 0; k < 12; ++k) s += fields[r.below(12)];
    if (i % 7 == 3)
      s.resize(s.size() - 8 * r.below(6));  // short: missing fields read as 0
    else if (i % 5 == 0)
      s += "trailing text";  // past column 100: ignored
    s += "\n";
  }
  return s;
}

TEST(StepLines, RecordsReadAsTheGeneralLayoutReadsThem) {
  harness::Folder f;
  harness::writefile(f / "m.par", records(500));
  StepParams fast[500], slow[500];
  ASSERT_EQ(opench(1, f / "m.par", Mode::OLD), 0);
  for (int i = 0; i < 500; ++i) getstep(1, i + 1, fast[i]);
  closech(1);
  ASSERT_EQ(opench(1, f / "m.par", Mode::OLD), 0);
  for (auto& p : slow) getstepplain(1, p);
  closech(1);
  for (int i = 0; i < 500; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(hex(fast[i].Shift), hex(slow[i].Shift));
    EXPECT_EQ(hex(fast[i].Slide), hex(slow[i].Slide));
    EXPECT_EQ(hex(fast[i].Rise), hex(slow[i].Rise));
    EXPECT_EQ(hex(fast[i].Tilt), hex(slow[i].Tilt));
    EXPECT_EQ(hex(fast[i].Roll), hex(slow[i].Roll));
    EXPECT_EQ(hex(fast[i].Twist), hex(slow[i].Twist));
  }
}

TEST(StepLines, PointLinesAsTheGeneralLayoutWritesThem) {
  Frame f;
  startframe(f);
  const StepParams steps[] = {{0, 0, 0, 0, 0, 0},
                              {F128(0.5), -1, F128(3.3), 4, 6, 32},
                              {0, 0, F128(3.38), 0, 0, 180},
                              {F128(1e9), F128(2e9), F128(3e9), 0, 0, 0},
                              {F128(1e5), 0, 0, 0, 0, 0}};
  for (const StepParams& p : steps) {
    stepupdate(f, p);
    for (bool vectors : {false, true}) {
      SCOPED_TRACE(usevectors(vectors) ? "eight lanes" : "one lane");
      EXPECT_EQ(support::stdoutof([&] { putpoints(f); }), support::stdoutof([&] { putpointsplain(f); }));
    }
  }
  usevectors(true);
}

TEST(StepLinesDeathTest, MalformedFieldEndsTheRunAtItsColumn) {
  harness::Folder f;
  // Line 2 holds a letter in its Shear column (5-12), line 3 in its Twist
  // column (93-100).
  const std::string good =
      "A-T     0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00    3.38    0.00    0.00   36.00\n";
  std::string shear = good, twist = good;
  shear[10] = 'x';
  twist[96] = 'y';
  harness::writefile(f / "m.par", good + shear + twist);
  auto readto = [&](int lines) {
    opench(1, f / "m.par", Mode::OLD);
    StepParams p;
    for (int i = 1; i <= lines; ++i) getstep(1, i, p);
    std::exit(0);
  };
  EXPECT_EXIT(readto(2), testing::ExitedWithCode(64),
              "severe \\(64\\): input conversion error, unit 1, file .*m.par, line 2, column 5\n");
  EXPECT_EXIT(readto(4), testing::ExitedWithCode(64), "line 2, column 5\n");
  harness::writefile(f / "m.par", good + good + twist);
  EXPECT_EXIT(readto(3), testing::ExitedWithCode(64), "line 3, column 93\n");
  EXPECT_EXIT(readto(4), testing::ExitedWithCode(64), "line 3, column 93\n");
  harness::writefile(f / "m.par", good);
  EXPECT_EXIT(readto(2), testing::ExitedWithCode(24),
              "severe \\(24\\): end-of-file during read, unit 1, file .*m.par, line 2\n");
}

TEST(StepLinesDeathTest, RefusedStandardOutputEndsTheRunWith38) {
  auto write = [] {
    const int fd = ::open("/dev/full", O_WRONLY);
    ::dup2(fd, 1);
    Frame f;
    startframe(f);
    for (int i = 0; i < 10000; ++i) putpoints(f);  // more than one buffer
    endrun();
  };
  EXPECT_EXIT(write(), testing::ExitedWithCode(38), "severe \\(38\\): error during write");
}

}  // namespace
