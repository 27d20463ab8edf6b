// Eight-lane form of the general step update. Of the 18 sums of the update
// (9 elements of the mid-step frame TM, 9 of the new axes), sums 0 to 15 sit
// in the lanes of two vectors, sum s in lane s % 8 of vector s / 8; each term
// of each sum is one lane of one product vector. Sums 16 and 17 share their
// products and additions with the three sums of the origin's displacement DR,
// which need TM first. The order of every sum is the one of chain.cpp:
// ((0 + t0) + t1) + t2.
#include "chainvec.h"

#include <cstring>

#include "quadvec.h"

#if defined(__x86_64__)

namespace {

using quad::u128;
using quad::u64;
using quadvec::Q8;

// The old axis element of term k of sum s: XYZ(k,i) for TM(i,j), XYZ(k,j)
// for the new axis element (i,j), as an index 3k + i or 3k + j.
constexpr int termx(int k, int s) { return s < 9 ? 3 * k + s / 3 : 3 * k + (s - 9) % 3; }

// Indices of the old axis elements in the lanes of the product rows.
struct TermIndex {
  alignas(64) long long m[7][8];
  constexpr TermIndex() : m{} {
    for (int k = 0; k < 3; ++k) {
      for (int s = 0; s < 16; ++s) m[2 * k + s / 8][s % 8] = termx(k, s);
      m[6][1 + 2 * k] = termx(k, 16);
      m[6][2 + 2 * k] = termx(k, 17);
    }
  }
};
constexpr TermIndex kTerm;

// The nine values of a 3 x 3 array of binary128: values 0 to 7 in the
// lanes of all, value 8 in every lane of last.
struct Nine {
  Q8 all, last;
};

[[gnu::always_inline]] QV_TARGET inline Nine loadnine(const float128* v) {
  const __m512i z0 = _mm512_loadu_si512(v), z1 = _mm512_loadu_si512(v + 4);
  const __m512i even = _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14), odd = _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15);
  u64 w[2];
  std::memcpy(w, v + 8, sizeof w);
  return {{_mm512_permutex2var_epi64(z0, even, z1), _mm512_permutex2var_epi64(z0, odd, z1)},
          {quadvec::set1(w[0]), quadvec::set1(w[1])}};
}

// The three values of R in lanes 0 to 2 (the other lanes zero).
[[gnu::always_inline]] QV_TARGET inline Q8 loadthree(const float128* v) {
  const __m512i z = _mm512_maskz_loadu_epi64(0x3f, v);
  return {_mm512_permutexvar_epi64(_mm512_setr_epi64(0, 2, 4, 6, 6, 6, 6, 6), z),
          _mm512_permutexvar_epi64(_mm512_setr_epi64(1, 3, 5, 7, 7, 7, 7, 7), z)};
}

// Lanes picked by index: 0 to 7 from n.all, 8 and above value 8.
[[gnu::always_inline]] QV_TARGET inline Q8 pick(const Nine& n, __m512i idx) {
  return {_mm512_permutex2var_epi64(n.all.lo, idx, n.last.lo), _mm512_permutex2var_epi64(n.all.hi, idx, n.last.hi)};
}

// Lanes picked by index from the sixteen lanes of a and b.
[[gnu::always_inline]] QV_TARGET inline Q8 pick2(Q8 a, __m512i idx, Q8 b) {
  return {_mm512_permutex2var_epi64(a.lo, idx, b.lo), _mm512_permutex2var_epi64(a.hi, idx, b.hi)};
}

[[gnu::always_inline]] QV_TARGET inline Q8 row(const RotationLanes& lanes, int r) {
  return {_mm512_load_si512(lanes.lo[r]), _mm512_load_si512(lanes.hi[r])};
}

// 0 + x: x, except that -0 becomes +0; lanes that are neither normal nor
// zero take the full addition.
[[gnu::always_inline]] QV_TARGET inline Q8 plus0(Q8 x) {
  const __mmask8 zero = quadvec::iszero(x);
  const __mmask8 other = static_cast<__mmask8>(~(zero | quadvec::normal(quadvec::expof(x.hi))));
  if (other) return quadvec::add8({_mm512_setzero_si512(), _mm512_setzero_si512()}, x);
  x.hi = _mm512_mask_mov_epi64(x.hi, zero, _mm512_setzero_si512());
  return x;
}

// Values of lanes first .. first + count - 1 of v into consecutive binary128s.
QV_TARGET void storelanes(float128* to, Q8 v, int first, int count) {
  alignas(64) u64 lo[8], hi[8];
  _mm512_store_si512(lo, v.lo);
  _mm512_store_si512(hi, v.hi);
  for (int i = 0; i < count; ++i) to[i] = quad::frombits(static_cast<u128>(hi[first + i]) << 64 | lo[first + i]);
}

}  // namespace

void rotationlanes(const StepRotation& rot, RotationLanes& lanes) {
  auto put = [&](int row, int lane, float128 f) {
    lanes.lo[row][lane] = static_cast<u64>(quad::bitsof(f));
    lanes.hi[row][lane] = static_cast<u64>(quad::bitsof(f) >> 64);
  };
  // Factor of term k of sum s.
  auto factor = [&](int k, int s) { return s < 9 ? rot.MM[k][s % 3] : rot.MT[(s - 9) / 3][k]; };
  put(6, 0, 0);
  put(6, 7, 0);
  for (int k = 0; k < 3; ++k) {
    for (int s = 0; s < 16; ++s) put(2 * k + s / 8, s % 8, factor(k, s));
    put(6, 1 + 2 * k, factor(k, 16));
    put(6, 2 + 2 * k, factor(k, 17));
  }
}

QV_TARGET void applyrotationvec(Frame& f, const RotationLanes& lanes, const StepParams& p) {
  const Nine X = loadnine(&f.XYZ[0][0]);
  Q8 sum[2];
  for (int v = 0; v < 2; ++v)
    for (int k = 0; k < 3; ++k) {
      const Q8 term = quadvec::mul8(pick(X, _mm512_load_si512(kTerm.m[2 * k + v])), row(lanes, 2 * k + v));
      sum[v] = k == 0 ? plus0(term) : quadvec::add8(sum[v], term);
    }
  // TM(s) is lane s of sum[0] for s < 8, and lane 0 of sum[1] for s = 8.

  // DR(i) = ((0 + TM(i,1) Shift) + TM(i,2) Slide) + TM(i,3) Rise. Products:
  // q lane s = TM(s) times parameter s % 3, for s < 8; w lane 0 = TM(8)
  // Rise, lanes 1 to 6 the terms of sums 16 and 17.
  const Q8 lengths = loadthree(&p.Shift);  // Shift, Slide, Rise
  const __m512i col = _mm512_setr_epi64(0, 1, 2, 0, 1, 2, 0, 1);
  const Q8 q =
      quadvec::mul8(sum[0], {_mm512_permutexvar_epi64(col, lengths.lo), _mm512_permutexvar_epi64(col, lengths.hi)});
  Q8 wa = pick(X, _mm512_load_si512(kTerm.m[6])), wb = row(lanes, 6);
  wa.lo = _mm512_mask_mov_epi64(wa.lo, 1, sum[1].lo);
  wa.hi = _mm512_mask_mov_epi64(wa.hi, 1, sum[1].hi);
  wb.lo = _mm512_mask_permutexvar_epi64(wb.lo, 1, _mm512_set1_epi64(2), lengths.lo);
  wb.hi = _mm512_mask_permutexvar_epi64(wb.hi, 1, _mm512_set1_epi64(2), lengths.hi);
  const Q8 w = quadvec::mul8(wa, wb);
  // Lanes 0 to 2: DR(1) to DR(3); lanes 3 and 4: sums 16 and 17.
  const Q8 t0 = pick2(q, _mm512_setr_epi64(0, 3, 6, 9, 10, 0, 0, 0), w);
  const Q8 t1 = pick2(q, _mm512_setr_epi64(1, 4, 7, 11, 12, 0, 0, 0), w);
  const Q8 t2 = pick2(q, _mm512_setr_epi64(2, 5, 8, 13, 14, 0, 0, 0), w);
  const Q8 last = quadvec::add8(quadvec::add8(plus0(t0), t1), t2);

  storelanes(&f.XYZ[0][0], sum[1], 1, 7);
  storelanes(&f.XYZ[0][0] + 7, last, 3, 2);
  storelanes(f.R, quadvec::add8(loadthree(f.R), last), 0, 3);
}

QV_TARGET void framepointsvec(const Frame& f, float128 P[4][3]) {
  // Tips: lane 3i + k holds R(k) + XYZ(i,k), for 3i + k = 0 to 7.
  const Nine X = loadnine(&f.XYZ[0][0]);
  const Q8 R = loadthree(f.R);
  const __m512i col = _mm512_setr_epi64(0, 1, 2, 0, 1, 2, 0, 1);
  const Q8 r{_mm512_permutexvar_epi64(col, R.lo), _mm512_permutexvar_epi64(col, R.hi)};
  const Q8 tips = quadvec::add8(r, X.all);
  for (int k = 0; k < 3; ++k) P[0][k] = f.R[k];
  storelanes(&P[1][0], tips, 0, 8);
  P[3][2] = quad::add(f.R[2], f.XYZ[2][2]);
}

#endif
