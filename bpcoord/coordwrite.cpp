// bpcoord's coordinate writer: F20.5 fields formed from the exact binary
// value, as the record layer's fixed-point writer forms them.
//
// One at a time: a coordinate below 2^33 in magnitude is rounded to five
// decimals from its exact binary value in integer arithmetic (ties to even);
// larger ones, and values that are not finite, go to the record layer's
// writer.
//
// Eight at once (AVX-512 F, CD, DQ and IFMA; see quadvec::available): the
// same steps in the lanes of AVX-512 registers. |v| 10^5 is rounded exactly
// from the 113-bit significand (limbs of 52 bits times 5^5 with the 52-bit
// multiply instructions), split into two groups of eight decimal digits
// (divisions by 10^8 and 10^4 as exact multiplications by reciprocals), and
// the digits of each group formed side by side in the bytes of a lane. Values
// of 2^33 or more and values that are not finite are left to putcoord.
#include "coordwrite.h"

#include <cstdint>
#include <cstring>

#include "quadarith.h"
#include "quadvec.h"
#include "records_fields.h"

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

}  // namespace

void putcoord(char* out, const float128& v) {
  using quad::u128;
  u128 b;
  std::memcpy(&b, &v, sizeof b);
  const int e = quad::expof(b);
  if (e > quad::kBias + 32) {  // |v| >= 2^33, or not finite
    rec::putfixed(out, 20, 5, v);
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

#if defined(__x86_64__)
namespace {

using quad::u64;
using quadvec::set1;

#define CV_TARGET __attribute__((target("avx512f,avx512cd,avx512dq,avx512ifma")))

// x / 10^4 for x < 2^27: floor(x ceil(2^65 / 10^4) / 2^65).
// x / 10^8 for x < 2^50: floor(x ceil(2^78 / 10^8) / 2^78).
constexpr u64 kRecip4 = 3689348814741911ull;
constexpr u64 kRecip8 = 3022314549036573ull;

// Eight decimal digits of each lane x < 10^8, first digit in the lowest byte.
[[gnu::always_inline]] CV_TARGET inline __m512i eightdigits8(__m512i x) {
  const __m512i Z = _mm512_setzero_si512();
  const __m512i q = _mm512_srli_epi64(_mm512_madd52hi_epu64(Z, x, set1(kRecip4)), 13);
  const __m512i r = _mm512_sub_epi64(x, _mm512_madd52lo_epu64(Z, q, set1(10000)));
  __m512i m = _mm512_or_si512(q, _mm512_slli_epi64(r, 32));
  const __m512i hundreds =
      _mm512_and_si512(_mm512_srli_epi64(_mm512_mullo_epi64(m, set1(10486)), 20), set1(0x0000007F0000007Full));
  m = _mm512_or_si512(hundreds, _mm512_slli_epi64(_mm512_sub_epi64(m, _mm512_mullo_epi64(hundreds, set1(100))), 16));
  const __m512i tens =
      _mm512_and_si512(_mm512_srli_epi64(_mm512_mullo_epi64(m, set1(103)), 10), set1(0x000F000F000F000Full));
  m = _mm512_or_si512(tens, _mm512_slli_epi64(_mm512_sub_epi64(m, _mm512_mullo_epi64(tens, set1(10))), 8));
  return _mm512_add_epi64(m, set1(0x3030303030303030ull));
}

// Trailing zero bits of each lane (64 for a zero lane).
[[gnu::always_inline]] CV_TARGET inline __m512i tzcnt8(__m512i x) {
  const __m512i lowest = _mm512_and_si512(x, _mm512_sub_epi64(_mm512_setzero_si512(), x));
  return _mm512_mask_mov_epi64(_mm512_sub_epi64(set1(63), _mm512_lzcnt_epi64(lowest)),
                               _mm512_cmpeq_epi64_mask(x, _mm512_setzero_si512()), set1(64));
}

// P >> s for P = p2 2^104 + p1 2^52 + p0 and s = 74 .. 125 (p0 lies below).
[[gnu::always_inline]] CV_TARGET inline __m512i shifted(__m512i p1, __m512i p2, __m512i s) {
  return _mm512_or_si512(_mm512_or_si512(_mm512_srlv_epi64(p1, _mm512_sub_epi64(s, set1(52))),
                                         _mm512_sllv_epi64(p2, _mm512_sub_epi64(set1(104), s))),
                         _mm512_srlv_epi64(p2, _mm512_sub_epi64(s, set1(104))));
}

}  // namespace

CV_TARGET void putcoords8(char* const out[8], const float128 v[8]) {
  const __m512i Z = _mm512_setzero_si512(), ONE = set1(1), M52 = set1((u64{1} << 52) - 1);
  const __m512i z0 = _mm512_loadu_si512(v), z1 = _mm512_loadu_si512(v + 4);
  const __m512i lo = _mm512_permutex2var_epi64(z0, _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14), z1);
  const __m512i hi = _mm512_permutex2var_epi64(z0, _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15), z1);
  const __m512i e = quadvec::expof(hi);
  const __mmask8 large = _mm512_cmpgt_epi64_mask(e, set1(quad::kBias + 32));  // |v| >= 2^33 or not finite
  const __mmask8 tiny = _mm512_cmplt_epi64_mask(e, set1(quad::kBias - 18));   // |v| < 2^-18: rounds to 0

  // P = m 5^5 in limbs of 52 bits (P < 2^125); n = P >> r rounded, where
  // |v| 10^5 = P 2^-r, r = 75 .. 125. Shift counts below 0 or above 63 give 0.
  const __m512i m0 = _mm512_and_si512(lo, M52);
  const __m512i m1 = _mm512_and_si512(_mm512_or_si512(_mm512_srli_epi64(lo, 52), _mm512_slli_epi64(hi, 12)), M52);
  const __m512i m2 = _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi64(hi, 40), set1(0xff)), set1(0x100));
  const __m512i five5 = set1(3125);
  __m512i p0 = _mm512_madd52lo_epu64(Z, m0, five5);
  __m512i p1 = _mm512_madd52lo_epu64(_mm512_madd52hi_epu64(Z, m0, five5), m1, five5);
  __m512i p2 = _mm512_madd52lo_epu64(_mm512_madd52hi_epu64(Z, m1, five5), m2, five5);
  p1 = _mm512_add_epi64(p1, _mm512_srli_epi64(p0, 52));
  p0 = _mm512_and_si512(p0, M52);
  p2 = _mm512_add_epi64(p2, _mm512_srli_epi64(p1, 52));
  p1 = _mm512_and_si512(p1, M52);
  const __m512i r = _mm512_sub_epi64(set1(quad::kBias + 107), e);
  __m512i n = shifted(p1, p2, r);
  const __m512i r1 = _mm512_sub_epi64(r, ONE);
  const __mmask8 guard = _mm512_test_epi64_mask(shifted(p1, p2, r1), ONE);
  const __m512i below1 = _mm512_sub_epi64(_mm512_sllv_epi64(ONE, _mm512_sub_epi64(r1, set1(52))), ONE);
  const __m512i below2 =
      _mm512_sub_epi64(_mm512_sllv_epi64(ONE, _mm512_max_epi64(_mm512_sub_epi64(r1, set1(104)), Z)), ONE);
  const __m512i rest = _mm512_or_si512(p0, _mm512_or_si512(_mm512_and_si512(p1, below1), _mm512_and_si512(p2, below2)));
  const __mmask8 up = guard & (_mm512_test_epi64_mask(rest, rest) | _mm512_test_epi64_mask(n, ONE));
  n = _mm512_mask_add_epi64(n, up, n, ONE);
  n = _mm512_mask_mov_epi64(n, tiny, Z);

  // Sixteen digits: A the first eight, B the last eight (the point goes
  // after the third of B). Leading zeros of the integer part, z of the first
  // ten digits, become blanks; the last of them the sign if there is one.
  const __m512i a = _mm512_srli_epi64(_mm512_madd52hi_epu64(Z, n, set1(kRecip8)), 26);
  const __m512i b = _mm512_sub_epi64(n, _mm512_madd52lo_epu64(Z, a, set1(100000000)));
  __m512i A = eightdigits8(a), B = eightdigits8(b);
  const __m512i zeros = set1(0x3030303030303030ull), blanks = set1(0x2020202020202020ull);
  const __m512i xa = _mm512_xor_si512(A, zeros);
  const __m512i xb = _mm512_or_si512(_mm512_xor_si512(B, zeros), set1(u64{1} << 16));
  const __m512i z8 = _mm512_mask_add_epi64(tzcnt8(xa), _mm512_cmpeq_epi64_mask(xa, Z), tzcnt8(xb), set1(64));
  const __m512i bits = _mm512_andnot_si512(set1(7), z8);  // 8 z
  const __m512i blankA = _mm512_andnot_si512(_mm512_sllv_epi64(_mm512_set1_epi64(-1), bits), _mm512_set1_epi64(-1));
  const __m512i blankB = _mm512_andnot_si512(
      _mm512_sllv_epi64(_mm512_set1_epi64(-1), _mm512_max_epi64(_mm512_sub_epi64(bits, set1(64)), Z)),
      _mm512_set1_epi64(-1));
  A = _mm512_or_si512(_mm512_andnot_si512(blankA, A), _mm512_and_si512(blankA, blanks));
  B = _mm512_or_si512(_mm512_andnot_si512(blankB, B), _mm512_and_si512(blankB, blanks));
  // The sign: ' ' + 13 is '-', at byte z - 1 (of A, or of B past its eighth).
  const __mmask8 minus = _mm512_test_epi64_mask(hi, set1(u64{1} << 63)) & _mm512_test_epi64_mask(n, n);
  const __m512i at = _mm512_sub_epi64(bits, set1(8));
  A = _mm512_mask_add_epi64(A, minus, A, _mm512_sllv_epi64(set1(13), at));
  B = _mm512_mask_add_epi64(B, minus, B, _mm512_sllv_epi64(set1(13), _mm512_sub_epi64(at, set1(64))));

  // The field: three blanks, A, B's first three, the point, B's last five.
  const __m512i w1 = _mm512_or_si512(set1(0x202020), _mm512_slli_epi64(A, 24));
  const __m512i w2 = _mm512_or_si512(
      _mm512_or_si512(_mm512_srli_epi64(A, 40), _mm512_slli_epi64(_mm512_and_si512(B, set1(0xFFFFFF)), 24)),
      _mm512_or_si512(set1(u64{'.'} << 48), _mm512_and_si512(_mm512_slli_epi64(B, 32), set1(0xFF00000000000000ull))));
  const __m512i w3 = _mm512_srli_epi64(B, 32);
  alignas(64) u64 W1[8], W2[8], W3[8];
  _mm512_store_si512(W1, w1);
  _mm512_store_si512(W2, w2);
  _mm512_store_si512(W3, w3);
  for (int i = 0; i < 8; ++i) {
    std::memcpy(out[i], &W1[i], 8);
    std::memcpy(out[i] + 8, &W2[i], 8);
    std::memcpy(out[i] + 16, &W3[i], 4);
  }
  for (int i = 0; i < 8; ++i)
    if ((large >> i) & 1) putcoord(out[i], v[i]);
}
#endif
