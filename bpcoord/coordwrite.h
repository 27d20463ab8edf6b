// bpcoord's coordinate writer: F20.5 fields of binary128 values, the same
// twenty characters as the record layer's fixed-point writer gives.
#pragma once

#include "float128.h"

// One F20.5 field: exactly 20 characters at out.
void putcoord(char* out, const float128& v);

// Eight at once with AVX-512 (F, CD, DQ, IFMA; see quadvec::available): the
// field of v[i] at out[i], for i = 0 to 7, as putcoord writes it. x86-64 only.
#if defined(__x86_64__)
void putcoords8(char* const out[8], const float128 v[8]);
#endif
