// Deformation energy and the scan over many windows.
#include "energy.h"

#if defined(__x86_64__)
#define DNA_X86 1
#include <immintrin.h>
#endif

namespace {

// Step i of a window: its step type, and in d the deformed step minus that
// type's equilibrium step; 0 when either base is no A, C, G or T (no table is
// read then).
// Inlined, so that the plain energy() stays as fast as a single loop.
[[gnu::always_inline]] inline int stepdeviation(const basecode* win, int i, const HPTable& def,
                                                const HPTable& eq, double* d) {
  const int b1 = win[i - 1];
  const int b2 = win[i];
  if (!isbase(b1) || !isbase(b2)) return 0;
  const int t = steptype(b1, b2);
  for (int k = 0; k < kStepParams; ++k) d[k] = def.row[i][k] - eq.row[t][k];
  return t;
}

}  // namespace

double energy(const basecode* win, const FCTable& fc, const HPTable& def, const HPTable& eq,
              int n) {
  double e = 0.0;
  if (n < 2) return 0.0;
  for (int i = 2; i <= n; ++i) {
    double d[kStepParams];
    const int t = stepdeviation(win, i, def, eq, d);
    if (t == 0) return kBadWindowEnergy;
    for (int k = 0; k < kStepParams; ++k)
      for (int m = 0; m < kStepParams; ++m) e = e + ((0.5 * fc.f[t][k][m]) * d[k]) * d[m];
  }
  return e;
}

double diagenergy(const basecode* win, const FCTable& fc, const HPTable& def, const HPTable& eq,
                  int n) {
  double e = 0.0;
  if (n < 2) return 0.0;
  for (int i = 2; i <= n; ++i) {
    double d[kStepParams];
    const int t = stepdeviation(win, i, def, eq, d);
    if (t == 0) return kBadWindowEnergy;
    for (int k = 0; k < kStepParams; ++k) e = e + (d[k] * d[k]) * (0.5 * fc.f[t][k][k]);
  }
  return e;
}

// ---------------------------------------------------------------------------
// The scan.

void scanprep(ScanTerms& st, const FCTable& fc, const HPTable& def, const HPTable& eq, int n) {
  st.n = n;
  for (int i = 2; i <= n; ++i) {
    for (int t = 1; t <= kStepTypes; ++t) {
      double d[kStepParams];
      for (int k = 0; k < kStepParams; ++k) d[k] = def.row[i][k] - eq.row[t][k];
      for (int k = 0; k < kStepParams; ++k)
        for (int m = 0; m < kStepParams; ++m)
          st.term[i][kStepParams * k + m][t - 1] = ((0.5 * fc.f[t][k][m]) * d[k]) * d[m];
    }
  }
  if (n < 2) return;
  // The sliding kernels run iterations 2 .. n + lanes - 1 (see slidepass).
  const int blocks = (n + kSlideLanes - 2 + kSlideSteps - 1) / kSlideSteps;
  for (int b = 0; b < blocks; ++b)
    for (int t = 0; t < kStepTypes; ++t)
      for (int j = 0; j < kScanTerms; ++j)
        for (int c = 0; c < kSlideWidth; ++c) {
          const int i = 2 + kSlideSteps * b + kSlideSteps - 1 - c;
          st.slide[b][t][j][c] = i >= 2 && i <= n ? st.term[i][j][t] : -0.0;
        }
}

namespace {

// Windows per pass of a kernel: the step types of one pass sit in a buffer on
// the stack.
constexpr int kPass = 4096;
// Zero bytes after the last step type, so that the windows of a partial group
// past the last one read defined values.
constexpr int kTypePad = 64;

// A code as a safe step-type digit 0..3: A 0, C 1, G 2, T 3. Other codes are
// pulled into that range; their windows are overwritten afterwards (markbad).
inline int safedigit(int b) { return (b < 1 ? 1 : b > 4 ? 4 : b) - 1; }

// ty[x] = step type - 1 of the step that ends at s[x + 2], for x = 0 .. len-1,
// then kTypePad zeros.
void steptypes(const basecode* s, int len, unsigned char* ty) {
  int prev = safedigit(s[1]);
  for (int x = 0; x < len; ++x) {
    const int cur = safedigit(s[x + 2]);
    ty[x] = static_cast<unsigned char>(4 * prev + cur);
    prev = cur;
  }
  for (int x = len; x < len + kTypePad; ++x) ty[x] = 0;
}

// In the kernels below, window w (from 0) of a pass takes at step i the step
// type ty[w + i - 2].

// W windows side by side, scalar sums.
template <int W>
void portableblock(const ScanTerms& st, const unsigned char* ty, double* out) {
  double e[W];
#pragma GCC unroll 8
  for (int w = 0; w < W; ++w) e[w] = 0.0;
  for (int i = 2; i <= st.n; ++i) {
    const double* p[W];
#pragma GCC unroll 8
    for (int w = 0; w < W; ++w) p[w] = &st.term[i][0][ty[w + i - 2]];
    for (int j = 0; j < kScanTerms; ++j)
#pragma GCC unroll 8
      for (int w = 0; w < W; ++w) e[w] = e[w] + p[w][kStepTypes * j];
  }
#pragma GCC unroll 8
  for (int w = 0; w < W; ++w) out[w] = e[w];
}

void portablepass(const ScanTerms& st, const unsigned char* ty, int count, double* out) {
  int w = 0;
  for (; count - w >= 8; w += 8) portableblock<8>(st, ty + w, out + w);
  for (; w < count; ++w) portableblock<1>(st, ty + w, out + w);
}

#ifdef DNA_X86
#define DNA_AVX512 __attribute__((target("avx512f")))

// 8*G windows side by side, eight per zmm register. For one window step and
// one term the 16 step types' values sit in two registers (types 1..8, 9..16);
// vpermt2pd picks each lane's own type. Each lane adds its terms in energy()'s
// order. Only the first `lanes` results of the last register are stored.
template <int G>
DNA_AVX512 void avx512block(const ScanTerms& st, const unsigned char* ty, double* out, int lanes) {
  __m512d acc[G];
#pragma GCC unroll 16
  for (int g = 0; g < G; ++g) acc[g] = _mm512_setzero_pd();
  for (int i = 2; i <= st.n; ++i) {
    __m512i idx[G];
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g)
      idx[g] = _mm512_maskz_cvtepu8_epi64(  // (maskz: GCC 12 warns on the plain form)
          0xff, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ty + 8 * g + i - 2)));
    const double* row = &st.term[i][0][0];
    for (int j = 0; j < kScanTerms; ++j) {
      const __m512d lo = _mm512_load_pd(row + kStepTypes * j);
      const __m512d hi = _mm512_load_pd(row + kStepTypes * j + 8);
#pragma GCC unroll 16
      for (int g = 0; g < G; ++g)
        acc[g] = _mm512_add_pd(acc[g], _mm512_permutex2var_pd(lo, idx[g], hi));
    }
  }
#pragma GCC unroll 16
  for (int g = 0; g < G - 1; ++g) _mm512_storeu_pd(out + 8 * g, acc[g]);
  _mm512_mask_storeu_pd(out + 8 * (G - 1), static_cast<__mmask8>((1u << lanes) - 1), acc[G - 1]);
}

// Registers of sums in flight: enough to hide the add latency and to share
// each pair of table registers among 64 windows; 8 sums, 8 index registers and
// the table pair fit in the 32 zmm registers without spilling.
constexpr int kAvx512Groups = 8;

DNA_AVX512 void avx512pass(const ScanTerms& st, const unsigned char* ty, int count, double* out) {
  int w = 0;
  for (; count - w >= 8 * kAvx512Groups; w += 8 * kAvx512Groups)
    avx512block<kAvx512Groups>(st, ty + w, out + w, 8);
  for (; count - w > 0; w += 8) avx512block<1>(st, ty + w, out + w, count - w < 8 ? count - w : 8);
}

bool hasavx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f");
}

bool hasavx() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx");
}
#else
bool hasavx512() { return false; }
bool hasavx() { return false; }
#endif

// The sliding kernels. V neighbouring windows share a vector, lane l holding
// window w + l; at iteration r lane l takes its step i = r - l, the step that
// ends at base pair w + r for every lane, so all lanes have one step type and
// need no lookup: one unaligned load from ScanTerms::slide (latest step first)
// gives each lane its own term. Where a lane's step lies outside 2..n the table
// holds -0.0, and x + -0.0 is x for every x. So each lane adds its window's
// terms, step after step, in energy()'s order.
// Iterations run 2 .. n + V - 1 in blocks of kSlideSteps: a block's part of the
// table (16 types x 36 terms, one line each) serves every window of a sub-pass
// before the next block is read, the sums waiting in memory in between.
typedef double vec2 __attribute__((vector_size(16)));
typedef double vec4 __attribute__((vector_size(32)));

// Windows of a sub-pass: their sums (4 KB) and a block's table part (36 KB)
// share the level-1 cache.
constexpr int kSub = 512;

// Vectors in flight: eight independent sums hide the add latency, and eight
// accumulators and their eight table pointers fit in the registers of every
// target.
constexpr int kSlideGroups = 8;

template <class Vec>
[[gnu::always_inline]] inline void slidepass(const ScanTerms& st, const unsigned char* ty,
                                             int count, double* out) {
  constexpr int V = sizeof(Vec) / sizeof(double);
  constexpr int G = kSlideGroups;
  constexpr int B = kSlideSteps;
  static_assert(V <= kSlideLanes && G * V + B <= kTypePad);
  alignas(64) double acc[kSub + G * V];
  const int iterations = st.n + V - 2;
  const int blocks = (iterations + B - 1) / B;
  for (int w0 = 0; w0 < count; w0 += kSub) {
    const int c = count - w0 < kSub ? count - w0 : kSub;
    // Whole sets of G vectors; the sums of windows past c are dropped.
    const int nw = (c + G * V - 1) / (G * V) * (G * V);
    for (int w = 0; w < nw; ++w) acc[w] = 0.0;
    for (int b = 0; b < blocks; ++b) {
      const double* part = &st.slide[b][0][0][0];
      // tb[w + s]: step type of window w0 + w at iteration 2 + B*b + s.
      const unsigned char* tb = ty + w0 + B * b;
      const int steps = iterations - B * b < B ? iterations - B * b : B;
      for (int ws = 0; ws < nw; ws += G * V) {
        Vec a[G];
#pragma GCC unroll 16
        for (int g = 0; g < G; ++g) __builtin_memcpy(&a[g], acc + ws + V * g, sizeof(Vec));
        for (int s = 0; s < steps; ++s) {
          const double* p[G];
#pragma GCC unroll 16
          for (int g = 0; g < G; ++g)
            p[g] = part + tb[ws + V * g + s] * (kScanTerms * kSlideWidth) + (B - 1 - s);
#pragma GCC unroll 36
          for (int j = 0; j < kScanTerms; ++j) {
#pragma GCC unroll 16
            for (int g = 0; g < G; ++g) {
              Vec x;
              __builtin_memcpy(&x, p[g] + kSlideWidth * j, sizeof(Vec));
              a[g] = a[g] + x;
            }
            // Keeps the G sums' adds interleaved: left alone, GCC emits each
            // sum's 36 adds in a row, and a processor with a small out-of-order
            // window then waits on the add latency.
            asm volatile("" ::: "memory");
          }
        }
#pragma GCC unroll 16
        for (int g = 0; g < G; ++g) __builtin_memcpy(acc + ws + V * g, &a[g], sizeof(Vec));
      }
    }
    for (int w = 0; w < c; ++w) out[w0 + w] = acc[w];
  }
}

// Built for the processor's baseline vectors.
void vectorpass(const ScanTerms& st, const unsigned char* ty, int count, double* out) {
  slidepass<vec2>(st, ty, count, out);
}

#ifdef DNA_X86
__attribute__((target("avx"))) void avxpass(const ScanTerms& st, const unsigned char* ty,
                                            int count, double* out) {
  slidepass<vec4>(st, ty, count, out);
}
#endif

// Windows that hold a code other than 1..4 get kBadWindowEnergy. Window j covers
// seq[first+j+1 .. first+j+n]; a bad code at p spoils windows p-first-n ..
// p-first-1. Each window is overwritten at most once.
void markbad(const basecode* seq, int first, int count, int n, double* out) {
  int done = 0;  // windows below this are settled
  const int last = first + count + n - 1;
  for (int p = first + 1; p <= last; ++p) {
    if (isbase(seq[p])) continue;
    int lo = p - first - n;
    if (lo < done) lo = done;
    int hi = p - first - 1;
    if (hi > count - 1) hi = count - 1;
    for (int j = lo; j <= hi; ++j) out[j] = kBadWindowEnergy;
    if (hi + 1 > done) done = hi + 1;
  }
}

}  // namespace

bool scankernelok(ScanKernel k) {
  return k == SCAN_AVX512 ? hasavx512() : k == SCAN_AVX ? hasavx() : true;
}

void scanenergies(const ScanTerms& st, const basecode* seq, int first, int count, double* out,
                  ScanKernel kernel) {
  if (count <= 0) return;
  if (st.n < 2) {
    for (int j = 0; j < count; ++j) out[j] = 0.0;
    return;
  }
  if (kernel == SCAN_AUTO) kernel = hasavx512() ? SCAN_AVX512 : hasavx() ? SCAN_AVX : SCAN_VECTOR;
  if (!scankernelok(kernel)) kernel = SCAN_PORTABLE;
  alignas(64) unsigned char ty[kPass + kHPRows + kTypePad];
  for (int w = 0; w < count; w += kPass) {
    const int c = count - w < kPass ? count - w : kPass;
    steptypes(seq + first + w, c + st.n - 2, ty);
    switch (kernel) {
#ifdef DNA_X86
      case SCAN_AVX512: avx512pass(st, ty, c, out + w); break;
      case SCAN_AVX: avxpass(st, ty, c, out + w); break;
#endif
      case SCAN_VECTOR: vectorpass(st, ty, c, out + w); break;
      default: portablepass(st, ty, c, out + w); break;
    }
  }
  markbad(seq, first, count, st.n, out);
}
