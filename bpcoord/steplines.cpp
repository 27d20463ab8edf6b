// Fast forms of bpcoord's two record layouts.
//
// Reading: the record is taken as one 100-column text, and each field's eight
// columns look up the value they gave before; a field met for the first time
// is converted by the record layer's own field reader. Model files repeat a
// handful of rows, so nearly every field is found.
//
// Writing: the twelve coordinates of a frame's four points go to the
// coordinate writer (coordwrite.h), eight at a time where AVX-512 is in use,
// and each line to standard output as one record.
#include "steplines.h"

#include <cstring>
#include <string_view>

#include "coordwrite.h"
#include "memo.h"
#include "records.h"
#include "records_fields.h"

namespace {

// Values of the field texts met so far, found by their eight characters.
Memo<std::uint64_t, float128, 12> FIELDS;

Text<100> LINE;
constexpr const char* kPointNames[4] = {"CA     ", "H1     ", "H2     ", "H3     "};

}  // namespace

bool stepfield(const char* cols, float128& v) {
  std::uint64_t key;
  std::memcpy(&key, cols, sizeof key);
  if (const float128* kept = FIELDS.find(key, key)) {
    v = *kept;
    return true;
  }
  float128 x;
  if (rec::getrealfield(std::string_view(cols, 8), 2, x) != rec::ScanError::none) return false;
  FIELDS.keep(key, key) = x;
  v = x;
  return true;
}

void getstep(int ch, std::int64_t line, StepParams& p) {
  getrec(ch, ENDRUN, "A100", LINE);
  float128 DUM;
  float128* const step[6] = {&p.Shift, &p.Slide, &p.Rise, &p.Tilt, &p.Roll, &p.Twist};
  for (int k = 0; k < 12; ++k) {
    const int col = 5 + 8 * k;
    if (!stepfield(LINE.c + col - 1, k < 6 ? DUM : *step[k - 6])) failrun(F_CONVERT, ch, line, col);
  }
}

void putpoints(const Frame& f) {
  float128 P[6][3];  // the four points, then room for a second group of eight
  framepointsfast(f, P);
  Text<67> line[4];
  for (int i = 0; i < 4; ++i) std::memcpy(line[i].c, kPointNames[i], 7);
  if (vectorsinuse()) {  // never elsewhere than on x86-64
#if defined(__x86_64__)
    char scratch[20];
    char* const first[8] = {line[0].c + 7,  line[0].c + 27, line[0].c + 47, line[1].c + 7,
                            line[1].c + 27, line[1].c + 47, line[2].c + 7,  line[2].c + 27};
    char* const second[8] = {line[2].c + 47, line[3].c + 7, line[3].c + 27, line[3].c + 47,
                             scratch,        scratch,       scratch,        scratch};
    for (int k = 0; k < 3; ++k) P[4][k] = P[5][k] = 0;
    putcoords8(first, &P[0][0]);
    putcoords8(second, &P[0][0] + 8);
#endif
  } else {
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k) putcoord(line[i].c + 7 + 20 * k, P[i][k]);
  }
  for (int i = 0; i < 4; ++i) putrec<"A">(kStdout, line[i]);
}

void getstepplain(int ch, StepParams& p) {
  Text<3> BPNAME;
  Text<80> JUNK;
  float128 DUM;
  getrec(ch, ENDRUN, "A3,A1,12D8.2", BPNAME, JUNK, DUM, DUM, DUM, DUM, DUM, DUM, p.Shift, p.Slide, p.Rise, p.Tilt,
         p.Roll, p.Twist);
}

void putpointsplain(const Frame& f) {
  float128 P[4][3];
  framepoints(f, P);
  for (int i = 0; i < 4; ++i) putrec(kStdout, "A,3F20.5", Text<7>(kPointNames[i]), P[i][0], P[i][1], P[i][2]);
}
