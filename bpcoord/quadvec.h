// Eight binary128 multiplications or additions at once with AVX-512: the
// same bits as GCC's operators, lane by lane. The algorithms are those of
// quadarith.h; the significand products use the 52-bit multiply-add
// instructions (IFMA). Lanes that the vector path does not cover (operands
// that are not normal, results outside the normal range) are redone one by
// one with the native operators.
//
// Only for processors with AVX-512 F, CD, DQ and IFMA: call
// quadvec::available() first. Callers compile their own vector functions with QV_TARGET.
// Elsewhere than on x86-64 only available() is defined, and it says no: the
// callers' vector code is compiled on x86-64 alone.
#pragma once

#include <cstdint>

#include "quadarith.h"

#if !defined(__x86_64__)
namespace quadvec {
inline bool available() { return false; }
}  // namespace quadvec
#else
#include <immintrin.h>

#define QV_TARGET __attribute__((target("avx512f,avx512cd,avx512ifma")))

// GCC 12 warns of an uninitialised value inside its own intrinsics (the
// value it names is a don't-care operand), wherever they are inlined: the
// warning is off in every file of vector code that includes this header.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace quadvec {

using quad::u128;
using quad::u64;

// Eight values, as the low and the high 64 bits of each.
struct Q8 {
  __m512i lo, hi;
};

inline bool available() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512cd") &&
         __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512ifma");
}

// The lanes of mask redone with op on the native operator.
[[gnu::noinline]] QV_TARGET inline Q8 redo(Q8 r, Q8 a, Q8 b, __mmask8 mask, int op) {
  alignas(64) u64 rl[8], rh[8], al[8], ah[8], bl[8], bh[8];
  _mm512_store_si512(rl, r.lo);
  _mm512_store_si512(rh, r.hi);
  _mm512_store_si512(al, a.lo);
  _mm512_store_si512(ah, a.hi);
  _mm512_store_si512(bl, b.lo);
  _mm512_store_si512(bh, b.hi);
  for (int i = 0; i < 8; ++i) {
    if (!((mask >> i) & 1)) continue;
    const u128 x = static_cast<u128>(ah[i]) << 64 | al[i], y = static_cast<u128>(bh[i]) << 64 | bl[i];
    const u128 z = op == 0 ? quad::nativemul(x, y) : quad::nativeadd(x, y);
    rl[i] = static_cast<u64>(z);
    rh[i] = static_cast<u64>(z >> 64);
  }
  return {_mm512_load_si512(rl), _mm512_load_si512(rh)};
}

QV_TARGET inline __m512i set1(u64 v) { return _mm512_set1_epi64(static_cast<long long>(v)); }
QV_TARGET inline __m512i expof(__m512i hi) { return _mm512_and_si512(_mm512_srli_epi64(hi, 48), set1(0x7fff)); }
// Lanes whose biased exponent is 1 .. 0x7ffe.
QV_TARGET inline __mmask8 normal(__m512i e) {
  return _mm512_cmplt_epu64_mask(_mm512_sub_epi64(e, set1(1)), set1(0x7ffe));
}
QV_TARGET inline __mmask8 iszero(Q8 x) {
  return _mm512_cmpeq_epi64_mask(_mm512_or_si512(_mm512_and_si512(x.hi, set1(~(u64{1} << 63))), x.lo),
                                 _mm512_setzero_si512());
}

[[gnu::always_inline]] QV_TARGET inline Q8 mul8(Q8 a, Q8 b) {
  const __m512i M52 = set1((u64{1} << 52) - 1), ONE = set1(1), Z = _mm512_setzero_si512();
  const __m512i ea = expof(a.hi), eb = expof(b.hi);
  const __m512i sign = _mm512_and_si512(_mm512_xor_si512(a.hi, b.hi), set1(u64{1} << 63));
  const __mmask8 both = normal(ea) & normal(eb);
  // Significands in 52-bit limbs: m = m2 2^104 + m1 2^52 + m0, hidden bit in m2.
  const __m512i a0 = _mm512_and_si512(a.lo, M52), b0 = _mm512_and_si512(b.lo, M52);
  const __m512i a1 = _mm512_and_si512(_mm512_or_si512(_mm512_srli_epi64(a.lo, 52), _mm512_slli_epi64(a.hi, 12)), M52);
  const __m512i b1 = _mm512_and_si512(_mm512_or_si512(_mm512_srli_epi64(b.lo, 52), _mm512_slli_epi64(b.hi, 12)), M52);
  const __m512i a2 = _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi64(a.hi, 40), set1(0xff)), set1(0x100));
  const __m512i b2 = _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi64(b.hi, 40), set1(0xff)), set1(0x100));
  // Columns of the exact product, 52 bits apart (a2 b2 < 2^18: no sixth).
  __m512i c0 = _mm512_madd52lo_epu64(Z, a0, b0);
  __m512i c1 = _mm512_madd52hi_epu64(Z, a0, b0);
  c1 = _mm512_madd52lo_epu64(c1, a0, b1);
  c1 = _mm512_madd52lo_epu64(c1, a1, b0);
  __m512i c2 = _mm512_madd52hi_epu64(Z, a0, b1);
  c2 = _mm512_madd52hi_epu64(c2, a1, b0);
  c2 = _mm512_madd52lo_epu64(c2, a0, b2);
  c2 = _mm512_madd52lo_epu64(c2, a1, b1);
  c2 = _mm512_madd52lo_epu64(c2, a2, b0);
  __m512i c3 = _mm512_madd52hi_epu64(Z, a0, b2);
  c3 = _mm512_madd52hi_epu64(c3, a1, b1);
  c3 = _mm512_madd52hi_epu64(c3, a2, b0);
  c3 = _mm512_madd52lo_epu64(c3, a1, b2);
  c3 = _mm512_madd52lo_epu64(c3, a2, b1);
  __m512i c4 = _mm512_madd52hi_epu64(Z, a1, b2);
  c4 = _mm512_madd52hi_epu64(c4, a2, b1);
  c4 = _mm512_madd52lo_epu64(c4, a2, b2);
  c1 = _mm512_add_epi64(c1, _mm512_srli_epi64(c0, 52));
  c2 = _mm512_add_epi64(c2, _mm512_srli_epi64(c1, 52));
  c1 = _mm512_and_si512(c1, M52);
  c3 = _mm512_add_epi64(c3, _mm512_srli_epi64(c2, 52));
  c2 = _mm512_and_si512(c2, M52);
  c4 = _mm512_add_epi64(c4, _mm512_srli_epi64(c3, 52));
  c3 = _mm512_and_si512(c3, M52);
  // P = c4 2^208 + c3 2^156 + c2 2^104 + ...; its leading bit at 224 + top.
  // Keep q = P >> (112 + top), 113 bits: low word and high word.
  const __m512i top = _mm512_srli_epi64(c4, 17);
  __m512i qlo = _mm512_or_si512(_mm512_srlv_epi64(c2, _mm512_add_epi64(top, set1(8))),
                                _mm512_sllv_epi64(c3, _mm512_sub_epi64(set1(44), top)));
  __m512i qhi = _mm512_or_si512(_mm512_srlv_epi64(c3, _mm512_add_epi64(top, set1(20))),
                                _mm512_sllv_epi64(c4, _mm512_sub_epi64(set1(32), top)));
  const __m512i gpos = _mm512_add_epi64(top, set1(7));  // the guard bit's place in c2
  const __mmask8 guard = _mm512_test_epi64_mask(_mm512_srlv_epi64(c2, gpos), ONE);
  const __m512i below = _mm512_and_si512(c2, _mm512_sub_epi64(_mm512_sllv_epi64(ONE, gpos), ONE));
  const __mmask8 sticky =
      _mm512_test_epi64_mask(_mm512_or_si512(_mm512_or_si512(c0, c1), below), _mm512_set1_epi64(-1));
  const __mmask8 up = guard & (sticky | _mm512_test_epi64_mask(qlo, ONE));
  qlo = _mm512_mask_add_epi64(qlo, up, qlo, ONE);
  qhi = _mm512_mask_add_epi64(qhi, up & _mm512_cmpeq_epi64_mask(qlo, Z), qhi, ONE);
  __m512i e = _mm512_add_epi64(_mm512_add_epi64(ea, eb), _mm512_sub_epi64(top, set1(quad::kBias)));
  // Rounded up to 2^113: then qlo is 0, and q becomes 2^112.
  const __mmask8 over = _mm512_test_epi64_mask(qhi, set1(u64{1} << 49));
  qhi = _mm512_mask_srli_epi64(qhi, over, qhi, 1);
  e = _mm512_mask_add_epi64(e, over, e, ONE);
  Q8 r;
  r.lo = qlo;
  r.hi =
      _mm512_or_si512(_mm512_or_si512(sign, _mm512_slli_epi64(e, 48)), _mm512_and_si512(qhi, set1((u64{1} << 48) - 1)));
  const __mmask8 done = both & normal(e);
  // A zero times a finite number: a zero of the product's sign.
  const __m512i inf = set1(0x7fff);
  const __mmask8 zero =
      (iszero(a) & _mm512_cmpneq_epi64_mask(eb, inf)) | (iszero(b) & _mm512_cmpneq_epi64_mask(ea, inf));
  r.lo = _mm512_mask_mov_epi64(r.lo, zero, Z);
  r.hi = _mm512_mask_mov_epi64(r.hi, zero, sign);
  const __mmask8 rest = static_cast<__mmask8>(~(done | zero));
  if (rest) r = redo(r, a, b, rest, 0);
  return r;
}

[[gnu::always_inline]] QV_TARGET inline Q8 add8(Q8 a, Q8 b) {
  const __m512i ONE = set1(1), Z = _mm512_setzero_si512(), SIGN = set1(u64{1} << 63);
  const __m512i FRAC = set1((u64{1} << 48) - 1), HID = set1(u64{1} << 48);
  const __m512i ex = expof(a.hi), ey = expof(b.hi);
  const __mmask8 both = normal(ex) & normal(ey);
  // big is the operand of the larger magnitude.
  const __m512i ma = _mm512_andnot_si512(SIGN, a.hi), mb = _mm512_andnot_si512(SIGN, b.hi);
  const __mmask8 swap =
      _mm512_cmplt_epu64_mask(ma, mb) | (_mm512_cmpeq_epi64_mask(ma, mb) & _mm512_cmplt_epu64_mask(a.lo, b.lo));
  const Q8 big{_mm512_mask_blend_epi64(swap, a.lo, b.lo), _mm512_mask_blend_epi64(swap, a.hi, b.hi)};
  const Q8 small{_mm512_mask_blend_epi64(swap, b.lo, a.lo), _mm512_mask_blend_epi64(swap, b.hi, a.hi)};
  const __m512i ea = expof(big.hi);
  const __m512i d = _mm512_min_epi64(_mm512_sub_epi64(ea, expof(small.hi)), set1(127));
  // Significands with three bits below the last place.
  const __m512i Ahi = _mm512_or_si512(_mm512_slli_epi64(_mm512_or_si512(_mm512_and_si512(big.hi, FRAC), HID), 3),
                                      _mm512_srli_epi64(big.lo, 61));
  const __m512i Alo = _mm512_slli_epi64(big.lo, 3);
  const __m512i Bh = _mm512_or_si512(_mm512_slli_epi64(_mm512_or_si512(_mm512_and_si512(small.hi, FRAC), HID), 3),
                                     _mm512_srli_epi64(small.lo, 61));
  const __m512i Bl = _mm512_slli_epi64(small.lo, 3);
  // B >> d (shift counts of 64 or more give 0), with a sticky bit for what
  // falls out.
  const __m512i d64 = _mm512_sub_epi64(d, set1(64));
  __m512i Blo =
      _mm512_or_si512(_mm512_or_si512(_mm512_srlv_epi64(Bl, d), _mm512_sllv_epi64(Bh, _mm512_sub_epi64(set1(64), d))),
                      _mm512_srlv_epi64(Bh, d64));
  const __m512i Bhi = _mm512_srlv_epi64(Bh, d);
  const __m512i ONES = _mm512_set1_epi64(-1);
  const __m512i lostlo = _mm512_andnot_si512(_mm512_sllv_epi64(ONES, d), Bl);
  const __m512i losthi = _mm512_andnot_si512(_mm512_sllv_epi64(ONES, _mm512_max_epi64(d64, Z)), Bh);
  Blo = _mm512_mask_or_epi64(Blo, _mm512_test_epi64_mask(_mm512_or_si512(lostlo, losthi), ONES), Blo, ONE);
  // A + B, or A - B where the signs differ.
  const __mmask8 differ = _mm512_test_epi64_mask(_mm512_xor_si512(a.hi, b.hi), SIGN);
  const __m512i slo = _mm512_add_epi64(Alo, Blo);
  const __m512i shi = _mm512_mask_add_epi64(_mm512_add_epi64(Ahi, Bhi), _mm512_cmplt_epu64_mask(slo, Alo),
                                            _mm512_add_epi64(Ahi, Bhi), ONE);
  const __m512i dlo = _mm512_sub_epi64(Alo, Blo);
  const __m512i dhi = _mm512_mask_sub_epi64(_mm512_sub_epi64(Ahi, Bhi), _mm512_cmplt_epu64_mask(Alo, Blo),
                                            _mm512_sub_epi64(Ahi, Bhi), ONE);
  __m512i Slo = _mm512_mask_blend_epi64(differ, slo, dlo);
  __m512i Shi = _mm512_mask_blend_epi64(differ, shi, dhi);
  const __mmask8 cancel = _mm512_cmpeq_epi64_mask(_mm512_or_si512(Slo, Shi), Z);
  // Leading bit p: 116 after a carry (one bit down, keeping the sticky
  // bit), else 115 or below (up to 115).
  const __mmask8 hizero = _mm512_cmpeq_epi64_mask(Shi, Z);
  const __m512i lz = _mm512_mask_add_epi64(_mm512_lzcnt_epi64(Shi), hizero, _mm512_lzcnt_epi64(Slo), set1(64));
  const __m512i p = _mm512_sub_epi64(set1(127), lz);
  const __mmask8 carry = _mm512_test_epi64_mask(Shi, set1(u64{1} << 52));
  const __m512i k = _mm512_mask_mov_epi64(_mm512_sub_epi64(set1(115), p), carry, Z);
  const __m512i k64 = _mm512_sub_epi64(k, set1(64));
  const __m512i uphi =
      _mm512_or_si512(_mm512_or_si512(_mm512_sllv_epi64(Shi, k), _mm512_srlv_epi64(Slo, _mm512_sub_epi64(set1(64), k))),
                      _mm512_sllv_epi64(Slo, k64));
  const __m512i uplo = _mm512_sllv_epi64(Slo, k);
  const __m512i dnlo = _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi64(Slo, 1), _mm512_slli_epi64(Shi, 63)),
                                       _mm512_and_si512(Slo, ONE));
  const __m512i dnhi = _mm512_srli_epi64(Shi, 1);
  Slo = _mm512_mask_blend_epi64(carry, uplo, dnlo);
  Shi = _mm512_mask_blend_epi64(carry, uphi, dnhi);
  __m512i e = _mm512_sub_epi64(_mm512_add_epi64(ea, p), set1(115));
  // Round to nearest, ties to even, on the three low bits.
  const __m512i low = _mm512_and_si512(Slo, set1(7));
  Slo = _mm512_or_si512(_mm512_srli_epi64(Slo, 3), _mm512_slli_epi64(Shi, 61));
  Shi = _mm512_srli_epi64(Shi, 3);
  const __mmask8 up = _mm512_cmpgt_epu64_mask(low, set1(4)) |
                      (_mm512_cmpeq_epi64_mask(low, set1(4)) & _mm512_test_epi64_mask(Slo, ONE));
  Slo = _mm512_mask_add_epi64(Slo, up, Slo, ONE);
  Shi = _mm512_mask_add_epi64(Shi, up & _mm512_cmpeq_epi64_mask(Slo, Z), Shi, ONE);
  const __mmask8 over = _mm512_test_epi64_mask(Shi, set1(u64{1} << 49));  // rounded up to 2^113
  Shi = _mm512_mask_srli_epi64(Shi, over, Shi, 1);
  e = _mm512_mask_add_epi64(e, over, e, ONE);
  Q8 r;
  r.lo = Slo;
  r.hi = _mm512_or_si512(_mm512_or_si512(_mm512_and_si512(big.hi, SIGN), _mm512_slli_epi64(e, 48)),
                         _mm512_and_si512(Shi, FRAC));
  // Exact cancellation gives +0.
  r.lo = _mm512_mask_mov_epi64(r.lo, cancel, Z);
  r.hi = _mm512_mask_mov_epi64(r.hi, cancel, Z);
  __mmask8 done = both & (normal(e) | cancel);
  // A zero operand: the other one (-0 only for -0 + -0).
  const __mmask8 za = iszero(a), zb = iszero(b);
  const __mmask8 zz = za & zb, zy = za & normal(ey), zx = zb & normal(ex);
  r.lo = _mm512_mask_mov_epi64(r.lo, zz, Z);
  r.hi = _mm512_mask_mov_epi64(r.hi, zz, _mm512_and_si512(a.hi, b.hi));
  r.lo = _mm512_mask_mov_epi64(r.lo, zy, b.lo);
  r.hi = _mm512_mask_mov_epi64(r.hi, zy, b.hi);
  r.lo = _mm512_mask_mov_epi64(r.lo, zx, a.lo);
  r.hi = _mm512_mask_mov_epi64(r.hi, zx, a.hi);
  done |= zz | zy | zx;
  const __mmask8 rest = static_cast<__mmask8>(~done);
  if (rest) r = redo(r, a, b, rest, 1);
  return r;
}

}  // namespace quadvec

#endif
