// The general step update and the frame points eight lanes at a time
// (AVX-512 with IFMA; see quadvec.h): the same operations on the same values
// as chain.cpp's applyrotation and points, hence the same bits. On x86-64
// only: nothing of it is defined elsewhere.
#pragma once

#include <cstdint>

#include "chain.h"

// The rotation's factors, arranged in the lanes of the products. Sum s of
// the update is element (i,j) of the mid-step frame TM for s = 3i + j, and
// element (i,j) of the new axes for s = 9 + 3i + j; its term k is a product
// with MM(k,j) or MT(i,k) respectively. Row 2k + v holds the factors of term
// k of sums 8v to 8v + 7. Row 6 holds, in lanes 1 to 6, those of sums 16 and
// 17 (term k in lanes 1 + 2k and 2 + 2k); lane 0 is not used.
struct RotationLanes {
  alignas(64) std::uint64_t lo[7][8];
  alignas(64) std::uint64_t hi[7][8];
};

void rotationlanes(const StepRotation& rot, RotationLanes& lanes);

// The frame part of an update with a nonzero roll-tilt angle (rot.general):
// the mid-step frame, the new axes and the new origin, from the rotation's
// lanes.
void applyrotationvec(Frame& f, const RotationLanes& lanes, const StepParams& p);

void framepointsvec(const Frame& f, float128 P[4][3]);
