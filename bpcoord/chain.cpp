// Step frame chaining. Matrices are indexed from 0 here: M[i][j] is the
// element of row i+1 and column j+1.
//
// Closed form, for reading the tables (the update is computed by the tables):
// the step turns the frame by half the twist about its z axis, then by the
// roll-tilt angle RT about the hinge axis (a, b, 0) of that half-twisted
// frame, then by the other half of the twist about the new z axis. The
// mid-step frame is the old frame turned by the first half of the twist and
// half of the hinge turn, and the origin moves by (Shift, Slide, Rise) along
// the axes of the mid-step frame.
#include "chain.h"

#include <bit>

#include "chainvec.h"
#include "float128.h"  // sqrt, sin, cos, sincos
#include "memo.h"
#include "quadarith.h"
#include "quadvec.h"

namespace {

using Q = float128;

Q value(Q x) { return x; }
Q value(quad::Fast x) { return x.value(); }

// The square root, correctly rounded either way: the library's, or the
// integer one of quadarith.h.
Q root(Q x) { return f128::sqrt(x); }
Q root(quad::Fast x) { return quad::frombits(quad::sqrtbits(x.b)); }

// The frame part of the update: the mid-step frame TM and the new axes, both
// from the old XYZ, then the origin moved by DR (the pure twist when the
// roll-tilt angle is zero). N is float128 or quad::Fast; both give
// the same bits, each operation being the same IEEE operation. A sum written
// ((0 + x) + y) + z starts from a binary128 zero, so a first product of -0
// counts as +0.
template <class N>
void applyrotation(Frame& f, const StepRotation& rot, const StepParams& p) {
  const N zero = Q(0);
  N X[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) X[i][j] = f.XYZ[i][j];
  N TM[3][3];
  if (rot.general) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        TM[i][j] = ((zero + (X[0][i] * N(rot.MM[0][j]))) + (X[1][i] * N(rot.MM[1][j]))) + (X[2][i] * N(rot.MM[2][j]));
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        f.XYZ[i][j] =
            value(((zero + (N(rot.MT[i][0]) * X[0][j])) + (N(rot.MT[i][1]) * X[1][j])) + (N(rot.MT[i][2]) * X[2][j]));
  } else {
    const N c = rot.c, s = rot.s, cw = rot.cw, sw = rot.sw;
    for (int i = 0; i < 3; ++i) {
      TM[i][0] = (X[0][i] * c) + (X[1][i] * s);
      TM[i][1] = (-(X[0][i] * s)) + (X[1][i] * c);
      TM[i][2] = X[2][i];
    }
    for (int j = 0; j < 3; ++j) {
      f.XYZ[0][j] = value((cw * X[0][j]) + (sw * X[1][j]));
      f.XYZ[1][j] = value((-(sw * X[0][j])) + (cw * X[1][j]));
    }
  }
  const N Shift = p.Shift, Slide = p.Slide, Rise = p.Rise;
  for (int i = 0; i < 3; ++i) {
    const N DR = ((zero + (TM[i][0] * Shift)) + (TM[i][1] * Slide)) + (TM[i][2] * Rise);
    f.R[i] = value(N(f.R[i]) + DR);
  }
}

template <class N>
void points(const Frame& f, Q P[4][3]) {
  for (int k = 0; k < 3; ++k) {
    P[0][k] = f.R[k];
    for (int i = 0; i < 3; ++i) P[1 + i][k] = value(N(f.R[k]) + N(f.XYZ[i][k]));
  }
}

// Sine and cosine of one angle: two calls in the straightforward form, one
// call for both in the fast form, which gives the same bits at half the cost
// (chain_test holds them equal on angles of every size).
struct TwoCalls {
  static void sincos(Q x, Q& s, Q& c) {
    s = f128::sin(x);
    c = f128::cos(x);
  }
};
struct OneCall {
  static void sincos(Q x, Q& s, Q& c) { f128::sincos(x, &s, &c); }
};

// The rotation of one step from its three angles in degrees. N is
// float128 or quad::Fast for the additions, subtractions, multiplications
// and the square root, as in applyrotation; the divisions are the library's.
template <class Trig, class N>
void rotation(Q PI, Q Tilt, Q Roll, Q Twist, StepRotation& rot) {
  const N one = Q(1), half = Q(0.5);
  // Degrees to radians: each angle one product with the rounded PI / 180.
  const N D = PI / 180;
  const N tilt = D * N(Tilt), roll = D * N(Roll), twist = D * N(Twist);
  const Q RT = root((roll * roll) + (tilt * tilt));
  const N h = half * twist;
  Trig::sincos(value(h), rot.s, rot.c);
  Trig::sincos(value(twist), rot.sw, rot.cw);
  // Exact test: any nonzero RT, however small, and NaN take the general update.
  rot.general = !(RT == 0);
  if (!rot.general) return;

  const N g = half * N(RT);
  Q trig[4];  // sin and cos of g, then of RT
  Trig::sincos(value(g), trig[0], trig[1]);
  Trig::sincos(RT, trig[2], trig[3]);
  const N sg2 = trig[0], cg2 = trig[1], sg = trig[2], cg = trig[3];
  const N a = value(tilt) / RT, b = value(roll) / RT;  // sine and cosine of the hinge's phase
  const N c = rot.c, s = rot.s, cw = rot.cw, sw = rot.sw;

  const N gp = cg + one, gm = cg - one;
  const N A2 = (a * a) - (b * b);
  const N AB = (a * b) * gm;
  const N HS = (half * sw) * gp;
  const N u = (b * c) + (a * s);
  const N v = (b * s) - (a * c);
  const N p = b * (cg2 - one);
  const N q = a * (cg2 - one);

  const N MT[3][3] = {
      {half * ((cw * gp) - (A2 * gm)), HS - AB, sg * ((a * s) - (b * c))},
      {(-HS) - AB, half * ((cw * gp) + (A2 * gm)), sg * ((b * s) + (a * c))},
      {sg * u, sg * v, cg},
  };
  const N MM[3][3] = {
      {c + (p * u), (-s) - (q * u), sg2 * u},
      {s + (p * v), c - (q * v), sg2 * v},
      {-(sg2 * b), sg2 * a, cg2},
  };
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      rot.MT[i][j] = value(MT[i][j]);
      rot.MM[i][j] = value(MM[i][j]);
    }
}

// Rotations of the (Tilt, Roll, Twist) triples met so far, found by the bits
// of the three values: the same values give the same operations, hence the
// same rotation. Every rotation here was made with the PI of startframe, the
// only PI there is.
struct TripleKey {
  quad::u128 t, r, w;
  bool operator==(const TripleKey&) const = default;
};
struct KeptRotation {
  StepRotation rot;
#if defined(__x86_64__)
  RotationLanes lanes;  // filled where the vector form can run
#endif
};
Memo<TripleKey, KeptRotation, 11> ROTATIONS;

const bool VECTORS = quadvec::available();
bool USEVECTORS = VECTORS;

const KeptRotation& rotationof(Q PI, Q Tilt, Q Roll, Q Twist) {
  const TripleKey k{quad::bitsof(Tilt), quad::bitsof(Roll), quad::bitsof(Twist)};
  auto fold = [](quad::u128 x) { return static_cast<quad::u64>(x) ^ static_cast<quad::u64>(x >> 64); };
  const quad::u64 hash = fold(k.t) ^ std::rotl(fold(k.r), 21) ^ std::rotl(fold(k.w), 42);
  if (const KeptRotation* kept = ROTATIONS.find(k, hash)) return *kept;
  KeptRotation& kept = ROTATIONS.keep(k, hash);
  rotation<OneCall, quad::Fast>(PI, Tilt, Roll, Twist, kept.rot);
#if defined(__x86_64__)
  if (VECTORS && kept.rot.general) rotationlanes(kept.rot, kept.lanes);
#endif
  return kept;
}

}  // namespace

void startframe(Frame& f) {
  // 2 arccos(0) rounded: the binary128 value nearest to pi.
  f.PI = F128(3.14159265358979323846264338327950288);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) f.XYZ[i][j] = i == j ? 1 : 0;
    f.R[i] = 0;
  }
}

void steprotation(Q PI, Q Tilt, Q Roll, Q Twist, StepRotation& rot) {
  rotation<TwoCalls, Q>(PI, Tilt, Roll, Twist, rot);
}

void stepupdate(Frame& f, const StepParams& p) {
  StepRotation rot;
  steprotation(f.PI, p.Tilt, p.Roll, p.Twist, rot);
  applyrotation<Q>(f, rot, p);
}

bool usevectors(bool want) {
  USEVECTORS = want && VECTORS;
  return USEVECTORS;
}

bool vectorsinuse() { return USEVECTORS; }

void stepupdatefast(Frame& f, const StepParams& p) {
  const KeptRotation& kept = rotationof(f.PI, p.Tilt, p.Roll, p.Twist);
#if defined(__x86_64__)
  if (USEVECTORS && kept.rot.general) {
    applyrotationvec(f, kept.lanes, p);
    return;
  }
#endif
  applyrotation<quad::Fast>(f, kept.rot, p);
}

void framepoints(const Frame& f, Q P[4][3]) { points<Q>(f, P); }

void framepointsfast(const Frame& f, Q P[4][3]) {
#if defined(__x86_64__)
  if (USEVECTORS)
    framepointsvec(f, P);
  else
#endif
    points<quad::Fast>(f, P);
}
