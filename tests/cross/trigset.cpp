// Bits that must not depend on the processor, printed for comparison between
// an x86-64 and an aarch64 build: for each of the 200,000 angles of the sine
// and cosine checks, the angle, its sine and cosine from one library call and
// from two; then a chain of 50,000 steps whose Tilt, Roll and Twist are drawn
// from the same kinds of angles, its four frame points after every step, by
// the fast update and by the straightforward one. One line each, in hex.
// A NaN is printed as "nan": its sign and payload are the processor's own
// (an angle that overflows to infinity has a NaN sine), and nothing of them
// reaches a written coordinate, which is "NaN" for every NaN.
#include <cstdio>
#include <string>

#include "chain.h"
#include "quadtest.h"

std::string hex(float128 v) { return __builtin_isnan(v) ? "nan" : quadtest::hex(v); }

int main() {
  Frame f;
  startframe(f);
  quadtest::sincosangles(f.PI, [](float128 x) {
    float128 s, c;
    f128::sincos(x, &s, &c);
    std::printf("%s %s %s %s %s\n", hex(x).c_str(), hex(s).c_str(), hex(c).c_str(), hex(f128::sin(x)).c_str(),
                hex(f128::cos(x)).c_str());
    return true;
  });

  Frame plain;
  startframe(plain);
  quadtest::Rng r{78};
  for (int n = 0; n < 50000; ++n) {
    const float128 tilt = quadtest::anyangle(r), roll = quadtest::anyangle(r), twist = quadtest::anyangle(r);
    const StepParams p{F128(0.5), -1, F128(3.3), tilt, roll, twist};
    stepupdatefast(f, p);
    stepupdate(plain, p);
    for (const Frame* g : {&f, &plain}) {
      float128 P[4][3];
      framepoints(*g, P);
      std::string line;
      for (const auto& point : P)
        for (float128 v : point) line += hex(v) + ' ';
      std::puts(line.c_str());
    }
  }
}
