// The suite's binary128 (IEEE 754 quad precision) type, float128, and the C
// library's functions on it. Every other file names the type and its
// functions through this header.
//
// x86-64: GCC's __float128, with glibc's sqrtf128 family. aarch64: long
// double, which is binary128 there, with glibc's sqrtl family: the same
// glibc code as x86-64's binary128 functions, so both give the same bits.
// Never libquadmath: its sqrtq is not correctly rounded.
//
// Literals: F128(0.5) is the binary128 value nearest to 0.5 on both (the Q
// suffix on x86-64, L on aarch64; a plain literal would pass through a double).
#pragma once

#include <float.h>
#include <math.h>
#include <stdlib.h>

#if defined(__x86_64__)

using float128 = __float128;
#define F128(lit) lit##Q

// The C library's headers declare these only for GCC: clang, which names
// itself GCC 4.2 to them, is taken for a compiler without the type. For clang
// they are declared here, as glibc defines them.
#if defined(__clang__) && !__HAVE_FLOAT128
extern "C" {
__float128 strtof128(const char* text, char** end) noexcept;
int strfromf128(char* out, size_t size, const char* format, __float128 v) noexcept;
__float128 sqrtf128(__float128 v) noexcept;
__float128 sinf128(__float128 v) noexcept;
__float128 cosf128(__float128 v) noexcept;
void sincosf128(__float128 v, __float128* s, __float128* c) noexcept;
__float128 acosf128(__float128 v) noexcept;
__float128 atan2f128(__float128 y, __float128 x) noexcept;
__float128 fabsf128(__float128 v) noexcept;
}
#endif

namespace f128 {
inline float128 strto(const char* text, char** end) { return strtof128(text, end); }
inline int strfrom(char* out, size_t size, const char* format, float128 v) { return strfromf128(out, size, format, v); }
inline float128 sqrt(float128 v) { return sqrtf128(v); }
inline float128 sin(float128 v) { return sinf128(v); }
inline float128 cos(float128 v) { return cosf128(v); }
inline void sincos(float128 v, float128* s, float128* c) { sincosf128(v, s, c); }
inline float128 acos(float128 v) { return acosf128(v); }
inline float128 atan2(float128 y, float128 x) { return atan2f128(y, x); }
inline float128 fabs(float128 v) { return fabsf128(v); }
}  // namespace f128

#elif defined(__aarch64__)

using float128 = long double;
static_assert(LDBL_MANT_DIG == 113, "long double is not IEEE binary128 here");
#define F128(lit) lit##L

namespace f128 {
inline float128 strto(const char* text, char** end) { return strtold(text, end); }
inline int strfrom(char* out, size_t size, const char* format, float128 v) { return strfroml(out, size, format, v); }
inline float128 sqrt(float128 v) { return sqrtl(v); }
inline float128 sin(float128 v) { return sinl(v); }
inline float128 cos(float128 v) { return cosl(v); }
inline void sincos(float128 v, float128* s, float128* c) { sincosl(v, s, c); }
inline float128 acos(float128 v) { return acosl(v); }
inline float128 atan2(float128 y, float128 x) { return atan2l(y, x); }
inline float128 fabs(float128 v) { return fabsl(v); }
}  // namespace f128

#else
#error "the suite builds on x86-64 and aarch64 Linux only: no binary128 type is known for this processor"
#endif

namespace f128 {
// Infinity and the quiet NaN, converted exactly from double's.
constexpr float128 inf() { return __builtin_inf(); }
constexpr float128 nan() { return __builtin_nan(""); }
}  // namespace f128
