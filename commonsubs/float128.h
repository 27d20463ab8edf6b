// glibc's binary128 functions that the suite calls. The C library's headers
// declare them only for GCC: clang, which names itself GCC 4.2 to them, is
// taken for a compiler without the type. For clang they are declared here, as
// glibc defines them.
#pragma once

#include <math.h>
#include <stdlib.h>

#if defined(__clang__) && !__HAVE_FLOAT128
extern "C" {
__float128 strtof128(const char* text, char** end) noexcept;
int strfromf128(char* out, size_t size, const char* format, __float128 v) noexcept;
__float128 sqrtf128(__float128 v) noexcept;
__float128 sinf128(__float128 v) noexcept;
__float128 cosf128(__float128 v) noexcept;
void sincosf128(__float128 v, __float128* s, __float128* c) noexcept;
}
#endif
