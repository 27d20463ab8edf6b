// F20.5 of eight coordinates at once with AVX-512 (F, CD, DQ, IFMA; see
// quadvec::available): the same twenty characters as putcoord, lane by lane.
#pragma once

// Writes the field of v[i] at out[i], for i = 0 to 7.
void putcoords8(char* const out[8], const __float128 v[8]);
