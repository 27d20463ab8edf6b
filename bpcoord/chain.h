// Step frame chaining in binary128: the frame of each base pair from the
// frame before it and the six step parameters of the step between them.
//
// Every operation is one IEEE binary128 operation, rounded to nearest with
// ties to even, grouped exactly as chain.cpp writes it; the frame is never
// re-orthonormalised, so rounding accumulates from record to record at
// binary128 precision and the operation order fixes every bit.
#pragma once

#include <cstdint>

#include "float128.h"

// Frame state, carried for the whole run.
struct Frame {
  float128 PI;         // the binary128 value nearest to pi
  float128 XYZ[3][3];  // row i: unit vector of axis i (x, y, z) in global coordinates
  float128 R[3];       // origin in global coordinates
};

// One record's step parameters: lengths in the file's unit, angles in degrees
// (Shift, Slide and Rise stand together, in this order).
struct StepParams {
  float128 Shift, Slide, Rise, Tilt, Roll, Twist;
};

// What a (Tilt, Roll, Twist) triple gives, before the frame is touched: the
// twist terms, and for a nonzero roll-tilt angle the step rotation MT
// (transposed: row i is the new axis i along the old axes) and the mid-step
// rotation MM (column j is mid-step axis j along the old axes).
struct StepRotation {
  bool general;             // roll-tilt angle nonzero
  float128 c, s, cw, sw;  // cos and sin of half the twist and of the twist
  float128 MT[3][3];
  float128 MM[3][3];
};

// The identity frame at the origin, and PI: the binary128 value nearest to
// pi, which 2 arccos(0) gives.
void startframe(Frame& f);

// The rotation of one step from its three angles in degrees, each sine and
// cosine a call of its own.
void steprotation(float128 PI, float128 Tilt, float128 Roll, float128 Twist, StepRotation& rot);

// Replaces the frame by the next one: steprotation, then the new axes and
// origin. Straightforward: sine and cosine for every record.
void stepupdate(Frame& f, const StepParams& p);

// The same update with the same bits: a repeated (Tilt, Roll, Twist) triple
// reuses its rotation, a new one takes each angle's sine and cosine from one
// call, and the rest of the arithmetic but the divisions (the square root
// included) runs in inline integer code.
void stepupdatefast(Frame& f, const StepParams& p);

// Whether the fast forms run eight values at a time with AVX-512 (IFMA), as
// they do by default where the processor has it, or one at a time. Both give
// the same bits; the tests run each. usevectors(true) turns the eight-lane
// forms on where the processor allows; it returns whether they are in use,
// as vectorsinuse() does.
bool usevectors(bool want);
bool vectorsinuse();

// The four points of the frame: the origin, then the tips of the x, y and z
// axes, each tip coordinate R(k) + XYZ(i,k).
void framepoints(const Frame& f, float128 P[4][3]);
void framepointsfast(const Frame& f, float128 P[4][3]);
