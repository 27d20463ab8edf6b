// The step frame chain: the worked cases of the frame update with their
// points as written to five decimals, the exact zero test, the closed form of
// the rotation tables, the fast update against the straightforward one bit
// for bit, and the superhelix that the example nucleosome's steps wind.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <cmath>
#include <string>
#include <vector>

#include "chain.h"
#include "quadarith.h"
#include "quadtest.h"
#include "records.h"
#include "steplines.h"

namespace {

using Q = float128;

using quadtest::hex;

// The four points as the record layer writes them, each coordinate F20.5
// with its leading blanks dropped: "x y z; x y z; x y z; x y z".
std::string written(const Q P[4][3]) {
  std::string out;
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 3; ++k) {
      char f[20];
      rec::putfixed(f, 20, 5, P[i][k]);
      std::string s(f, 20);
      out += s.substr(s.find_first_not_of(' '));
      out += k < 2 ? " " : i < 3 ? "; " : "";
    }
  }
  return out;
}

StepParams step(Q shift, Q slide, Q rise, Q tilt, Q roll, Q twist) { return {shift, slide, rise, tilt, roll, twist}; }

// The forms of the fast update that this processor runs: one lane, and eight
// lanes where it has AVX-512 with IFMA.
std::vector<bool> fastforms() {
  std::vector<bool> forms{false};
  if (usevectors(true)) forms.push_back(true);
  return forms;
}

// Bit for bit (a -0 where the other has +0 differs), except that any two
// NaNs are alike: the compiler evaluates the plain form's (-x) + y as y - x,
// which keeps the sign of a NaN that the fast form's negation flips, and
// every NaN is written "NaN".
bool same(Q x, Q y) { return hex(x) == hex(y) || (__builtin_isnan(x) && __builtin_isnan(y)); }

// One record through both updates; the points and the new axes compared.
testing::AssertionResult samebits(Frame& plain, Frame& fast, const StepParams& p) {
  stepupdate(plain, p);
  stepupdatefast(fast, p);
  Q P[4][3], F[4][3];
  framepoints(plain, P);
  framepointsfast(fast, F);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k)
      if (!same(F[i][k], P[i][k]))
        return testing::AssertionFailure() << "point " << i << ", " << k << ": " << hex(F[i][k]) << " for " << hex(P[i][k]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (!same(fast.XYZ[i][j], plain.XYZ[i][j]))
        return testing::AssertionFailure() << "XYZ(" << i + 1 << "," << j + 1 << "): " << hex(fast.XYZ[i][j]) << " for "
                                           << hex(plain.XYZ[i][j]);
  return testing::AssertionSuccess();
}

TEST(Chain, PiIsTheNearestBinary128) {
  Frame f;
  startframe(f);
  EXPECT_EQ(hex(f.PI), hex(2 * f128::acos(0)));
  EXPECT_EQ(hex(f.PI), hex(f128::strto("3.14159265358979323846264338327950288419716939937510582097494", nullptr)));
}

TEST(Chain, WorkedCases) {
  struct Case {
    const char* name;
    std::vector<StepParams> records;
    const char* points;  // of the last frame
  };
  const Case cases[] = {
      {"six zeros: the identity at the origin",
       {step(0, 0, 0, 0, 0, 0)},
       "0.00000 0.00000 0.00000; 1.00000 0.00000 0.00000; 0.00000 1.00000 0.00000; 0.00000 0.00000 1.00000"},
      {"zeros, then a pure twist of 36 with a rise",
       {step(0, 0, 0, 0, 0, 0), step(0, 0, F128(3.38), 0, 0, 36)},
       "0.00000 0.00000 3.38000; 0.80902 0.58779 3.38000; -0.58779 0.80902 3.38000; 0.00000 0.00000 4.38000"},
      {"pure roll: the displacement along the half-rolled frame",
       {step(0, 1, 3, 0, 30, 0)},
       "0.77646 1.00000 2.89778; 1.64248 1.00000 2.39778; 0.77646 2.00000 2.89778; 1.27646 1.00000 3.76380"},
      {"pure tilt",
       {step(0, 0, 0, 30, 0, 0)},
       "0.00000 0.00000 0.00000; 1.00000 0.00000 0.00000; 0.00000 0.86603 0.50000; 0.00000 -0.50000 0.86603"},
      {"roll, tilt and twist together",
       {step(F128(0.5), -1, F128(3.3), 4, 6, 32)},
       "0.95215 -0.88592 3.23242; 1.79533 -0.35445 3.15122; 0.42798 -0.03970 3.32814; 1.07174 -0.92406 4.22451"},
      {"a tilt of 0.01 takes the general update: sin(0.01 degrees) = 0.000175",
       {step(0, 0, 0, F128(0.01), 0, 0)},
       "0.00000 0.00000 0.00000; 1.00000 0.00000 0.00000; 0.00000 1.00000 0.00017; 0.00000 -0.00017 1.00000"},
  };
  for (const Case& c : cases)
    for (bool vectors : fastforms()) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(usevectors(vectors) ? "eight lanes" : "one lane");
      Frame plain, fast;
      startframe(plain);
      startframe(fast);
      for (const StepParams& p : c.records) {
        stepupdate(plain, p);
        stepupdatefast(fast, p);
      }
      Q P[4][3], F[4][3];
      framepoints(plain, P);
      framepointsfast(fast, F);
      EXPECT_EQ(written(P), c.points);
      EXPECT_EQ(written(F), c.points);
    }
  usevectors(true);
}

TEST(Chain, PureTwistsMoveTheOriginAlongTheHalfTwistedFrame) {
  // Tilt = Roll = 0 with Shift and Slide nonzero: the origin moves along the
  // frame turned by half the twist, and the frame turns by the whole twist.
  // A twist of the wrong sign or size moves points by tenths or more. Expected
  // points from the closed form at 60 digits (chain_closedform.py); a few
  // dozen roundings of 2^-113 on values below 14 stay far below 1e-30.
  const StepParams records[] = {
      step(F128(1.5), -F128(2.25), F128(3.38), 0, 0, 36),
      step(-F128(0.75), F128(1.2), F128(3.1), 0, 0, -F128(28.5)),
      step(F128(0.5), -1, F128(3.3), 4, 6, 32),  // a general step: the next twist turns a tilted frame
      step(F128(2.5), F128(0.6), F128(3.3), 0, 0, -F128(197.25)),
  };
  const Q expected[][4][3] = {
      {{F128(2.1218730117863620624048191887304161), -F128(1.67635167010167440110854837432938123), F128(3.38)},
       {F128(2.93089000616130948650711260591323516), -F128(1.08856641780920127193984241969030847), F128(3.38)},
       {F128(1.53408775949388893323611323409134333), -F128(0.867334675726726977006254957146562176), F128(3.38)},
       {F128(2.1218730117863620624048191887304161), -F128(1.67635167010167440110854837432938123), F128(4.38)}},
      {{F128(0.980596922120615413550968310920154042), -F128(0.839698284787742491228885585021387738), F128(6.48)},
       {F128(1.97204178349442582469552583784871691), -F128(0.709172092567690899680479357125898728), F128(6.48)},
       {F128(0.850070729900563822002562083024665032), F128(0.151746576586067919915671941907175133), F128(6.48)},
       {F128(0.980596922120615413550968310920154042), -F128(0.839698284787742491228885585021387738), F128(7.48)}},
      {{F128(2.04023925111419282572328675038427122), -F128(1.59375850034882948925275383585086348),
        F128(9.71242189788292240816766838874351037)},
       {F128(2.80682765031227912588011409314292874), -F128(0.956775028791950660355756268596335129),
        F128(9.63121670606452683377442667785469574)},
       {F128(1.41009740888305317461475387862348757), -F128(0.823200977580353284118459769299113914),
        F128(9.80814212967565669451495069595329267)},
       {F128(2.16378472810327966006999961112170605), -F128(1.61596573043851457578419038383596432),
        F128(10.7045122939896898890638960739602323)}},
      {{F128(4.22952301605910057309794622047173987), -F128(3.50193341363566522986564560542039721),
        F128(12.7233860452701719904666652096995876)},
       {F128(3.31055255128219068315442372377756488), -F128(3.88176299185102325829934479342226595),
        F128(12.8293236513430554627049202902100695)},
       {F128(4.60399571197063059664567122777541089), -F128(4.42672329811996634647740288696587557),
        F128(12.6560520302980662349565245500119718)},
       {F128(4.3530684930481874074446590812091747), -F128(3.52414064372535031639708215340549804),
        F128(13.7154764413769394713628928949163095)}},
  };
  for (bool vectors : fastforms()) {
    SCOPED_TRACE(usevectors(vectors) ? "eight lanes" : "one lane");
    Frame plain, fast;
    startframe(plain);
    startframe(fast);
    for (int n = 0; n < 4; ++n) {
      SCOPED_TRACE("record " + std::to_string(n + 1));
      EXPECT_TRUE(samebits(plain, fast, records[n]));
      Q P[4][3];
      framepoints(plain, P);
      for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
          EXPECT_LT(f128::fabs(P[i][k] - expected[n][i][k]), F128(1e-30)) << "point " << i << ", " << k << ": " << written(P);
    }
  }
  usevectors(true);
}

TEST(Chain, TenTurnsOfThirtySixDegreesComeBackToTheIdentity) {
  Frame f;
  startframe(f);
  for (int i = 0; i < 10; ++i) stepupdate(f, step(0, 0, F128(3.38), 0, 0, 36));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_LT(f128::fabs(f.XYZ[i][j] - (i == j ? 1 : 0)), F128(1e-30)) << i << "," << j;
  Q P[4][3];
  framepoints(f, P);
  EXPECT_EQ(written(P).substr(0, 24), "0.00000 0.00000 33.80000");
}

TEST(Chain, ZeroTiltAndRollOfEitherSignTakeThePureTwist) {
  // The general update would divide by RT = 0 and spread NaN.
  Frame ref;
  startframe(ref);
  stepupdate(ref, step(F128(0.1), F128(0.2), F128(3.3), 0, 0, 35));
  for (Q tilt : {F128(0.0), -F128(0.0)})
    for (Q roll : {F128(0.0), -F128(0.0)}) {
      Frame f;
      startframe(f);
      stepupdatefast(f, step(F128(0.1), F128(0.2), F128(3.3), tilt, roll, 35));
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(hex(f.R[i]), hex(ref.R[i]));
        for (int j = 0; j < 3; ++j) EXPECT_EQ(hex(f.XYZ[i][j]), hex(ref.XYZ[i][j]));
      }
    }
}

// Rz(t) and Ry(t) as right-handed rotations, M[row][column].
void rz(Q t, Q M[3][3]) {
  const Q c = f128::cos(t), s = f128::sin(t);
  const Q r[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) M[i][j] = r[i][j];
}
void ry(Q t, Q M[3][3]) {
  const Q c = f128::cos(t), s = f128::sin(t);
  const Q r[3][3] = {{c, 0, s}, {0, 1, 0}, {-s, 0, c}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) M[i][j] = r[i][j];
}
void times(const Q A[3][3], const Q B[3][3], Q C[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) C[i][j] = A[i][0] * B[0][j] + A[i][1] * B[1][j] + A[i][2] * B[2][j];
}

TEST(Chain, RotationTablesAgreeWithTheClosedForm) {
  // T = Rz(tw/2 - phase) Ry(RT) Rz(tw/2 + phase) with MT its transpose, and
  // MM = Rz(tw/2 - phase) Ry(RT/2) Rz(phase), phase = atan2(tilt, roll).
  const Q triples[][3] = {{4, 6, 32}, {-3, 1, 36}, {0, -7, 30}, {12, 0, -20}, {-5, -5, 180}, {F128(0.01), 0, 0}};
  Frame f;
  startframe(f);
  const Q D = f.PI / 180;
  for (const auto& t : triples) {
    StepRotation rot;
    steprotation(f.PI, t[0], t[1], t[2], rot);
    ASSERT_TRUE(rot.general);
    const Q tilt = D * t[0], roll = D * t[1], tw = D * t[2];
    const Q RT = f128::sqrt(tilt * tilt + roll * roll), phase = f128::atan2(tilt, roll);
    Q A[3][3], B[3][3], C[3][3], AB[3][3], T[3][3], MM[3][3];
    rz(tw / 2 - phase, A);
    ry(RT, B);
    rz(tw / 2 + phase, C);
    times(A, B, AB);
    times(AB, C, T);
    ry(RT / 2, B);
    rz(phase, C);
    times(A, B, AB);
    times(AB, C, MM);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        EXPECT_LT(f128::fabs(rot.MT[i][j] - T[j][i]), F128(1e-30)) << "MT " << i << "," << j;
        EXPECT_LT(f128::fabs(rot.MM[i][j] - MM[i][j]), F128(1e-30)) << "MM " << i << "," << j;
      }
  }
}

TEST(Chain, FastUpdateGivesTheSameBits) {
  // Long chains over pools of triples: a few repeated ones, as in model files,
  // and more distinct ones than the rotation table keeps at a time. Zeros of
  // both signs, pure twists and hinge angles near zero included.
  quadtest::Rng r{42};
  auto field = [&](int range) { return static_cast<Q>(r.below(2 * range + 1) - range) / 100; };
  for (int pool : {20, 3000})
    for (bool vectors : fastforms()) {
      SCOPED_TRACE(pool);
      SCOPED_TRACE(usevectors(vectors) ? "eight lanes" : "one lane");
      std::vector<StepParams> triples;
      for (int i = 0; i < pool; ++i) {
        Q tilt = field(800), roll = field(1500), twist = field(4000);
        if (i % 5 == 1) tilt = roll = 0;
        if (i % 7 == 2) tilt = -F128(0.0);
        if (i % 11 == 3) roll = i % 2 ? F128(0.01) : -F128(0.0);
        triples.push_back(step(0, 0, 0, tilt, roll, twist));
      }
      Frame plain, fast;
      startframe(plain);
      startframe(fast);
      for (int n = 0; n < 20000; ++n) {
        StepParams p = triples[r.below(static_cast<int>(triples.size()))];
        p.Shift = field(300);
        p.Slide = field(300);
        p.Rise = n % 13 == 0 ? -F128(0.0) : field(500);
        ASSERT_TRUE(samebits(plain, fast, p)) << "record " << n;
      }
    }
  usevectors(true);
}

TEST(Chain, FastUpdateGivesTheSameBitsAtHalfAndWholeTurns) {
  // Angles of a half turn and beyond, multiples of 90 degrees and their near
  // neighbours, zeros of either sign, and now and then an angle of any size. Their sines and cosines are exact
  // zeros, exact ones, or residues of the rounded pi; hinge terms such as
  // cos(RT) + 1 cancel to zero at RT = 180. Short chains from the identity
  // keep axes along the global ones for several records, so the frame holds
  // exact zeros, and a pure twist of a negative half turn leaves -0 in it.
  const Q special[] = {90, 180, 270, 360, 450, 540, 630, F128(719.99), F128(89.99), F128(90.01), F128(179.99), F128(180.01), F128(359.99), F128(0.01)};
  quadtest::Rng r{2024};
  auto field = [&](int range) { return static_cast<Q>(r.below(2 * range + 1) - range) / 100; };
  auto angle = [&]() -> Q {
    const int pick = r.below(10);
    const Q sign = r.below(2) ? 1 : -1;
    if (pick < 4) return sign * Q(0);
    if (pick < 8) return sign * special[r.below(std::size(special))];
    return pick == 8 ? field(72000) : quadtest::anyangle(r);
  };
  for (bool vectors : fastforms()) {
    SCOPED_TRACE(usevectors(vectors) ? "eight lanes" : "one lane");
    int negativezeros = 0;
    Frame plain, fast;
    for (int n = 0; n < 20000; ++n) {
      if (n % 25 == 0) {
        startframe(plain);
        startframe(fast);
      }
      StepParams p = step(field(300), field(300), r.below(9) ? field(500) : -F128(0.0), angle(), angle(), angle());
      ASSERT_TRUE(samebits(plain, fast, p)) << "record " << n;
      for (const auto& row : plain.XYZ)
        for (Q x : row) negativezeros += hex(x) == hex(-F128(0.0));
    }
    EXPECT_GT(negativezeros, 0) << "the chains no longer reach a -0 axis element";
  }
  usevectors(true);
}

TEST(Chain, OneCallForSineAndCosineGivesTheBitsOfTwo) {
  // The fast update takes an angle's sine and cosine from one library call,
  // the straightforward one from two. The angles as the update forms them:
  // D x angle, half of it, the roll-tilt angle and half of that.
  Frame f;
  startframe(f);
  quadtest::sincosangles(f.PI, [](Q x) {
    Q s, c;
    f128::sincos(x, &s, &c);
    EXPECT_EQ(hex(s), hex(f128::sin(x))) << "sine of " << hex(x);
    EXPECT_EQ(hex(c), hex(f128::cos(x))) << "cosine of " << hex(x);
    return hex(s) == hex(f128::sin(x)) && hex(c) == hex(f128::cos(x));
  });
}

// ---------------------------------------------------------------------------
// The superhelix of the example nucleosome.

using V = std::array<double, 3>;
V sub(V a, V b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(V a, V b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V cross(V a, V b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
V unit(V a) {
  const double n = std::sqrt(dot(a, a));
  return {a[0] / n, a[1] / n, a[2] / n};
}

// Eigenvector of the smallest eigenvalue of a symmetric 3 x 3 matrix, by
// Jacobi rotations.
V smallest(std::array<V, 3> a) {
  std::array<V, 3> v{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (int sweep = 0; sweep < 60; ++sweep) {
    if (std::max({std::fabs(a[0][1]), std::fabs(a[0][2]), std::fabs(a[1][2])}) < 1e-15) break;
    for (auto [p, q] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}}) {
      const double th = 0.5 * std::atan2(2 * a[p][q], a[q][q] - a[p][p]);
      const double c = std::cos(th), s = std::sin(th);
      for (int k = 0; k < 3; ++k) {
        const double x = a[k][p], y = a[k][q];
        a[k][p] = c * x - s * y;
        a[k][q] = s * x + c * y;
      }
      for (int k = 0; k < 3; ++k) {
        const double x = a[p][k], y = a[q][k];
        a[p][k] = c * x - s * y;
        a[q][k] = s * x + c * y;
      }
      for (int k = 0; k < 3; ++k) {
        const double x = v[k][p], y = v[k][q];
        v[k][p] = c * x - s * y;
        v[k][q] = s * x + c * y;
      }
    }
  }
  int i = 0;
  for (int k = 1; k < 3; ++k)
    if (a[k][k] < a[i][i]) i = k;
  return {v[0][i], v[1][i], v[2][i]};
}

struct Superhelix {
  double turns, radius, pitch;  // pitch < 0: left-handed
};

// The path averaged over one helical repeat (10 base pairs) follows the
// double helix's axis; its tangents lie on a cone about the superhelix axis,
// the direction in which they vary least. A circle fitted to the averaged
// path seen down that axis gives the centre; the azimuth of each origin about
// it and the height along the axis give turns, radius and pitch.
Superhelix superhelix(const std::vector<V>& pts) {
  const int window = 10;
  std::vector<V> smooth;
  for (std::size_t i = 0; i + window <= pts.size(); ++i) {
    V m{0, 0, 0};
    for (int j = 0; j < window; ++j)
      for (int k = 0; k < 3; ++k) m[k] += pts[i + j][k] / window;
    smooth.push_back(m);
  }
  std::vector<V> tangents;
  for (std::size_t i = 0; i + 1 < smooth.size(); ++i) tangents.push_back(unit(sub(smooth[i + 1], smooth[i])));
  V mean{0, 0, 0};
  for (const V& t : tangents)
    for (int k = 0; k < 3; ++k) mean[k] += t[k] / tangents.size();
  std::array<V, 3> cov{};
  for (const V& t : tangents)
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) cov[a][b] += (t[a] - mean[a]) * (t[b] - mean[b]);
  const V axis = unit(smallest(cov));
  const V e1 = unit(cross(axis, std::fabs(axis[0]) < 0.9 ? V{1, 0, 0} : V{0, 1, 0}));
  const V e2 = cross(axis, e1);

  // Circle x^2 + y^2 + D x + E y + F = 0 by least squares, solved by Cramer.
  double m[3][3] = {}, rhs[3] = {};
  for (const V& p : smooth) {
    const double row[3] = {dot(p, e1), dot(p, e2), 1};
    const double t = -(row[0] * row[0] + row[1] * row[1]);
    for (int i = 0; i < 3; ++i) {
      rhs[i] += row[i] * t;
      for (int j = 0; j < 3; ++j) m[i][j] += row[i] * row[j];
    }
  }
  auto det = [](double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  double sol[3];
  for (int c = 0; c < 3; ++c) {
    double mc[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) mc[i][j] = j == c ? rhs[i] : m[i][j];
    sol[c] = det(mc) / det(m);
  }
  const double cx = -sol[0] / 2, cy = -sol[1] / 2;

  struct Cyl {
    double r, phi, z;
  };
  auto cylindrical = [&](const std::vector<V>& ps) {
    std::vector<Cyl> out;
    double prev = 0, total = 0;
    for (std::size_t i = 0; i < ps.size(); ++i) {
      const double x = dot(ps[i], e1) - cx, y = dot(ps[i], e2) - cy;
      const double phi = std::atan2(y, x);
      if (i > 0) total += std::remainder(phi - prev, 2 * M_PI);
      prev = phi;
      out.push_back({std::hypot(x, y), total, dot(ps[i], axis)});
    }
    return out;
  };
  const auto raw = cylindrical(pts), axial = cylindrical(smooth);
  Superhelix h{};
  h.turns = std::fabs(raw.back().phi - raw.front().phi) / (2 * M_PI);
  for (const Cyl& c : raw) h.radius += c.r / raw.size();
  double mphi = 0, mz = 0;
  for (const Cyl& c : axial) {
    mphi += c.phi / axial.size();
    mz += c.z / axial.size();
  }
  double sfz = 0, sff = 0;
  for (const Cyl& c : axial) {
    sfz += (c.phi - mphi) * (c.z - mz);
    sff += (c.phi - mphi) * (c.phi - mphi);
  }
  h.pitch = 2 * M_PI * sfz / sff;
  return h;
}

TEST(Chain, ExampleNucleosomeWindsALeftHandedSuperhelix) {
  // examples/README.md: 1.74 left-handed turns, radius 42.5, pitch 26.0.
  ASSERT_EQ(opench(1, EXAMPLES_DIR "/nuc147.par", Mode::OLD), 0);
  Text<80> JUNK;
  std::int32_t NBP = 0, IDUM = 0;
  getrec(1, ENDRUN, "A", JUNK);
  getint(JUNK.view().substr(0, JUNK.index("base-pairs") - 1), NBP);
  ASSERT_EQ(NBP, 147);
  getrec(1, ENDRUN, "I4,A20", IDUM, JUNK);
  getrec(1, ENDRUN, "A20", JUNK);
  Frame f;
  startframe(f);
  std::vector<V> origins;
  for (int i = 0; i < NBP; ++i) {
    StepParams p;
    getstepplain(1, p);
    stepupdatefast(f, p);
    origins.push_back({static_cast<double>(f.R[0]), static_cast<double>(f.R[1]), static_cast<double>(f.R[2])});
  }
  closech(1);
  const Superhelix h = superhelix(origins);
  EXPECT_NEAR(h.turns, 1.74, 0.005);
  EXPECT_NEAR(h.radius, 42.5, 0.05);
  EXPECT_NEAR(h.pitch, -26.0, 0.05);  // height falls as the azimuth grows: left-handed
}

}  // namespace
