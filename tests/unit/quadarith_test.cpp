// The inline binary128 addition, subtraction and multiplication against
// GCC's own operators (libgcc's soft-float, an independent implementation):
// the same bits for every operand pair, over values drawn to reach each path:
// far and near exponents, cancellation, exact ties, carries into the next
// binade, zeros, subnormals, infinities, NaN, overflow and underflow.
#include <gtest/gtest.h>

#include <cstdint>
#include "quadarith.h"
#include "quadtest.h"

namespace {

using quad::u128;
using quad::u64;

using quadtest::hex;
using quadtest::Rng;

__float128 make(bool neg, int e, u128 frac) {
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

void compare(__float128 x, __float128 y) {
  ASSERT_EQ(hex(quad::add(x, y)), hex(x + y)) << hex(x) << " + " << hex(y);
  ASSERT_EQ(hex(quad::sub(x, y)), hex(x - y)) << hex(x) << " - " << hex(y);
  ASSERT_EQ(hex(quad::mul(x, y)), hex(x * y)) << hex(x) << " * " << hex(y);
}

TEST(QuadArith, RandomNormalOperands) {
  Rng r{20260101};
  for (int i = 0; i < 400000; ++i) {
    const int ex = exponent(r, 0x3fff);
    const int ey = exponent(r, ex);
    compare(make(r.below(2), ex, frac(r)), make(r.below(2), ey, frac(r)));
    if (HasFatalFailure()) return;
  }
}

TEST(QuadArith, CancellationAndCarries) {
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

TEST(QuadArith, ExactTiesOfProducts) {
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

TEST(QuadArith, ZerosSubnormalsInfinitiesNaN) {
  const __float128 inf = __builtin_infq(), nan = __builtin_nanq("");
  const __float128 specials[] = {
      0.0Q, -0.0Q, inf, -inf, nan, -nan,
      0x1p-16494Q, -0x1p-16494Q,                   // least subnormal
      0x1.ffffffffffffffffffffffffffffp-16383Q,    // largest subnormal
      0x1p-16382Q, -0x1p-16382Q,                   // least normal
      0x1.ffffffffffffffffffffffffffffp+16383Q,    // largest finite
      -0x1.ffffffffffffffffffffffffffffp+16383Q,
      0x1p+16383Q, 0x1p-8191Q, 0x1p+8192Q, 1.0Q, -1.0Q, 3.0Q, 0.1Q, -2.5Q,
  };
  for (__float128 x : specials)
    for (__float128 y : specials) compare(x, y);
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

TEST(QuadArith, FastWrapperIsTheSameArithmetic) {
  const quad::Fast x = 0.3Q, y = -1.7Q;
  EXPECT_EQ(hex((x + y).value()), hex(0.3Q + -1.7Q));
  EXPECT_EQ(hex((x - y).value()), hex(0.3Q - -1.7Q));
  EXPECT_EQ(hex((x * y).value()), hex(0.3Q * -1.7Q));
  EXPECT_EQ(hex((-quad::Fast(0.0Q)).value()), hex(-0.0Q));
}

}  // namespace
