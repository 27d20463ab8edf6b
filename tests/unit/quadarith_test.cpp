// The inline binary128 addition, subtraction and multiplication, and their
// eight-lane AVX-512 forms, against GCC's own operators (libgcc's soft-float,
// an independent implementation): the same bits for every operand pair, over
// values drawn to reach each path: far and near exponents, cancellation,
// exact ties, carries into the next binade, zeros, subnormals, infinities,
// NaN, overflow and underflow. The inline square root against glibc's.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "float128.h"
#include "quadarith.h"
#include "quadtest.h"
#include "quadvec.h"

namespace {

using quad::u128;
using quad::u64;

using quadtest::hex;
using quadtest::Rng;

float128 make(bool neg, int e, u128 frac) {
  return quad::frombits((neg ? quad::kSign : 0) | (static_cast<u128>(e) << 112) | (frac & quad::kFrac));
}

// A significand of a few set bits, so that sums and products come out exact
// or exactly halfway far more often than random bits do.
u128 sparse(Rng& r) {
  u128 f = 0;
  for (int k = r.below(4); k >= 0; --k) f |= static_cast<u128>(1) << r.below(112);
  if (r.below(2)) f |= quad::kFrac >> r.below(112);  // a run of ones: carries
  return f;
}

u128 frac(Rng& r) { return r.below(2) ? r.wide() : sparse(r); }

// Exponents near the middle, near each other, or at the ends of the range.
int exponent(Rng& r, int near) {
  switch (r.below(8)) {
    case 0:
      return 1 + r.below(0x7ffe);
    case 1:
      return r.below(2) ? 1 + r.below(120) : 0x7ffe - r.below(120);
    default: {
      const int e = near + r.below(260) - 130;
      return e < 1 ? 1 : e > 0x7ffe ? 0x7ffe : e;
    }
  }
}

#if defined(__x86_64__)
QV_TARGET void vectorops(const float128* x, const float128* y, float128* sum, float128* product) {
  alignas(64) u64 xl[8], xh[8], yl[8], yh[8];
  for (int i = 0; i < 8; ++i) {
    xl[i] = static_cast<u64>(quad::bitsof(x[i]));
    xh[i] = static_cast<u64>(quad::bitsof(x[i]) >> 64);
    yl[i] = static_cast<u64>(quad::bitsof(y[i]));
    yh[i] = static_cast<u64>(quad::bitsof(y[i]) >> 64);
  }
  const quadvec::Q8 a{_mm512_load_si512(xl), _mm512_load_si512(xh)}, b{_mm512_load_si512(yl), _mm512_load_si512(yh)};
  const quadvec::Q8 s = quadvec::add8(a, b), p = quadvec::mul8(a, b);
  alignas(64) u64 sl[8], sh[8], pl[8], ph[8];
  _mm512_store_si512(sl, s.lo);
  _mm512_store_si512(sh, s.hi);
  _mm512_store_si512(pl, p.lo);
  _mm512_store_si512(ph, p.hi);
  for (int i = 0; i < 8; ++i) {
    sum[i] = quad::frombits(static_cast<u128>(sh[i]) << 64 | sl[i]);
    product[i] = quad::frombits(static_cast<u128>(ph[i]) << 64 | pl[i]);
  }
}
#endif

// Checks each pair at once on the scalar paths, and in batches of eight on
// the vector paths where the processor has them.
class QuadArith : public testing::Test {
 protected:
  void compare(float128 x, float128 y) {
    ASSERT_EQ(hex(quad::add(x, y)), hex(x + y)) << hex(x) << " + " << hex(y);
    ASSERT_EQ(hex(quad::sub(x, y)), hex(x - y)) << hex(x) << " - " << hex(y);
    ASSERT_EQ(hex(quad::mul(x, y)), hex(x * y)) << hex(x) << " * " << hex(y);
    xs[n] = x;
    ys[n] = y;
    if (++n == 8) flush();
  }
  void flush() {
    static const bool vector = quadvec::available();
    if (!vector) {
      static bool told = false;
      if (!told) std::printf("note: this processor lacks AVX-512 IFMA; the eight-lane forms are not checked\n");
      told = true;
      n = 0;
      return;
    }
#if defined(__x86_64__)
    for (; n > 0 && n < 8; ++n) xs[n] = ys[n] = 1;
    float128 sum[8], product[8];
    vectorops(xs, ys, sum, product);
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(hex(sum[i]), hex(xs[i] + ys[i])) << "lane " << i << ": " << hex(xs[i]) << " + " << hex(ys[i]);
      ASSERT_EQ(hex(product[i]), hex(xs[i] * ys[i])) << "lane " << i << ": " << hex(xs[i]) << " * " << hex(ys[i]);
    }
#endif
    n = 0;
  }
  void TearDown() override { flush(); }
  float128 xs[8], ys[8];
  int n = 0;
};

TEST_F(QuadArith, RandomNormalOperands) {
  Rng r{20260101};
  for (int i = 0; i < 400000; ++i) {
    const int ex = exponent(r, 0x3fff);
    const int ey = exponent(r, ex);
    compare(make(r.below(2), ex, frac(r)), make(r.below(2), ey, frac(r)));
    if (HasFatalFailure()) return;
  }
}

TEST_F(QuadArith, CancellationAndCarries) {
  // y within a few units in the last place of +-x, or a neighbour binade.
  Rng r{77};
  for (int i = 0; i < 200000; ++i) {
    const int e = 1 + r.below(0x7ffe);
    const u128 f = frac(r);
    const u128 delta = static_cast<u128>(r.below(9)) - 4;
    const int ey = e + (r.below(4) == 0 ? r.below(3) - 1 : 0);
    compare(make(r.below(2), e, f), make(r.below(2), ey < 1 ? 1 : ey > 0x7ffe ? 0x7ffe : ey, f + delta));
    if (HasFatalFailure()) return;
  }
}

TEST_F(QuadArith, ExactTiesOfProducts) {
  // (1 + 2^-k)(1 + 2^-j) and the like: products whose discarded bits are
  // exactly one half, for both normalisations.
  for (int k = 1; k <= 112; ++k) {
    for (int j = 1; j <= 112; ++j) {
      const u128 fa = static_cast<u128>(1) << (112 - k);
      const u128 fb = (static_cast<u128>(1) << (112 - j)) | (j > 1 ? static_cast<u128>(1) << (111 - j + 1) : 0);
      for (int top : {0x3fff, 0x3fff - 40}) {
        compare(make(false, top, fa), make(true, 0x3fff, fb));
        compare(make(false, top, quad::kFrac ^ fa), make(false, 0x3fff, quad::kFrac ^ fb));
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST_F(QuadArith, ZerosSubnormalsInfinitiesNaN) {
  const float128 inf = f128::inf(), nan = f128::nan();
  const float128 specials[] = {
      F128(0.0),
      -F128(0.0),
      inf,
      -inf,
      nan,
      -nan,
      F128(0x1p-16494),
      -F128(0x1p-16494),                              // least subnormal
      F128(0x1.ffffffffffffffffffffffffffffp-16383),  // largest subnormal
      F128(0x1p-16382),
      -F128(0x1p-16382),                              // least normal
      F128(0x1.ffffffffffffffffffffffffffffp+16383),  // largest finite
      -F128(0x1.ffffffffffffffffffffffffffffp+16383),
      F128(0x1p+16383),
      F128(0x1p-8191),
      F128(0x1p+8192),
      F128(1.0),
      -F128(1.0),
      F128(3.0),
      F128(0.1),
      -F128(2.5),
  };
  for (float128 x : specials)
    for (float128 y : specials) compare(x, y);
  // Products and sums whose results leave the normal range: overflow to
  // infinity, underflow into subnormals (with their coarser rounding).
  Rng r{5};
  for (int i = 0; i < 100000; ++i) {
    const bool low = r.below(2);
    const int ex = low ? 1 + r.below(8300) : 0x7ffe - r.below(8300);
    const int ey = low ? 0x3fff - (ex - 1) - r.below(120) + 60 : 0x3fff + (0x7ffe - ex) + r.below(120) - 60;
    compare(make(r.below(2), ex, frac(r)), make(r.below(2), ey < 1 ? 1 : ey > 0x7ffe ? 0x7ffe : ey, frac(r)));
    if (HasFatalFailure()) return;
  }
}

// The square root against glibc's, which rounds correctly, and
// exact squares against their roots.
void comparesqrt(float128 x) {
  ASSERT_EQ(hex(quad::sqrt(x)), hex(f128::sqrt(x))) << "sqrt " << hex(x);
}

TEST(QuadSqrt, RandomValuesOfEveryExponent) {
  Rng r{31};
  for (int i = 0; i < 1000000; ++i) {
    ASSERT_NO_FATAL_FAILURE(comparesqrt(make(false, 1 + r.below(0x7ffe), frac(r))));
  }
}

TEST(QuadSqrt, ExactSquaresAndRootsNearHalfwayPoints) {
  // y with at most 56 significant bits squares exactly: its root is y, and
  // the values one unit either side round to y or a neighbour. y + half a
  // unit, squared and rounded, lies next to a halfway point of the roots:
  // the rounding decision sees a remainder within a few units of the root.
  Rng r{32};
  for (int i = 0; i < 300000; ++i) {
    const int e = 0x3fff + r.below(16000) - 8000;
    const float128 y = make(false, e, r.wide() & (quad::kFrac ^ (quad::kFrac >> 56)));
    const float128 x = y * y;
    ASSERT_EQ(hex(quad::sqrt(x)), hex(y)) << "sqrt " << hex(x);
    for (int d = -2; d <= 2; ++d) ASSERT_NO_FATAL_FAILURE(comparesqrt(quad::frombits(quad::bitsof(x) + d)));
    const float128 z = make(false, e, frac(r));
    const float128 half = z + make(false, e - 113, 0);  // z and the point halfway to its neighbour
    const float128 mid = (quad::frombits(quad::bitsof(z) + 1) + z) / 2;
    for (float128 w : {half, mid}) {
      const u128 b = quad::bitsof(static_cast<float128>(w * w));
      for (int d = -2; d <= 2; ++d) ASSERT_NO_FATAL_FAILURE(comparesqrt(quad::frombits(b + d)));
    }
  }
}

TEST(QuadSqrt, EdgesOfTheRangeAndValuesLeftToTheLibrary) {
  const float128 inf = f128::inf(), nan = f128::nan();
  for (float128 x : {F128(0.0), -F128(0.0), inf, -inf, nan, -nan, -F128(1.0), -F128(0x1p-16382), F128(0x1p-16494),
                       F128(0x1.ffffffffffffffffffffffffffffp-16383), F128(0x1p-16382), F128(0x1.ffffffffffffffffffffffffffffp-16382),
                       F128(0x1.ffffffffffffffffffffffffffffp+16383), F128(0x1p+16383), F128(1.0), F128(2.0), F128(4.0), F128(0.5), F128(0.25), F128(3.0),
                       F128(0x1.ffffffffffffffffffffffffffffp+0), F128(0x1.ffffffffffffffffffffffffffffp+1),
                       F128(0x1.0000000000000000000000000001p+0), F128(0x1.0000000000000000000000000001p+1)})
    ASSERT_NO_FATAL_FAILURE(comparesqrt(x));
}

TEST_F(QuadArith, FastWrapperIsTheSameArithmetic) {
  const quad::Fast x = F128(0.3), y = -F128(1.7);
  EXPECT_EQ(hex((x + y).value()), hex(F128(0.3) + -F128(1.7)));
  EXPECT_EQ(hex((x - y).value()), hex(F128(0.3) - -F128(1.7)));
  EXPECT_EQ(hex((x * y).value()), hex(F128(0.3) * -F128(1.7)));
  EXPECT_EQ(hex((-quad::Fast(F128(0.0))).value()), hex(-F128(0.0)));
}

}  // namespace
