// bpcoord: Cartesian coordinates of the reference frame of every base pair
// of a parameter file, chained step by step in quad precision. The file's
// name is the first line of standard input; the coordinates go to standard
// output as an XYZ file: the number of points, a comment line, then for each
// base pair its origin and the tips of its three unit axes.
//
// The benchmark builds this file twice more: with BPCOORD_PLAIN defined, the
// straightforward program (the record layer's general layouts, the sine and
// cosine of every record), and with BPCOORD_ONE_LANE, the fast program as it
// runs without AVX-512. Both must write the same bytes.
#include <cstdint>
#include <string_view>

#include "chain.h"
#include "records.h"
#include "steplines.h"

namespace {

Frame FRAME;
Text<80> FPIN{""};  // blank until a name is read: no line at all names no file
Text<80> JUNK;
std::int32_t NBP = 0;  // stays 0 when the count begins with a comma or slash
std::int32_t IDUM = 0;
StepParams STEP;

}  // namespace

int main() {
#ifdef BPCOORD_ONE_LANE
  usevectors(false);
#endif
  startframe(FRAME);

  // The name: the first line of standard input, without a prompt.
  getrec(kStdin, TAKEUP, "A", FPIN);
  if (opench(1, FPIN, Mode::OLD) != 0) {
    putrec(kStdout, "2A", "ERROR: cannot open", FPIN);
    endrun();
  }

  // The count is the first item of header line 1 before "base-pairs".
  getrec(1, ENDRUN, "A", JUNK);
  const int k = JUNK.index("base-pairs");
  getint(JUNK.view().substr(0, k > 1 ? k - 1 : 0), NBP);
  putrec(kStdout, "I10", std::int64_t{4} * NBP);  // four times a count of up to 2^31 - 1
  putrec(kStdout, "A", "COMMENT  Vom bpcoord ");
  getrec(1, ENDRUN, "I4,A20", IDUM, JUNK);  // header lines 2 and 3: ignored
  getrec(1, ENDRUN, "A20", JUNK);

  // One record at a time, line 3 + i of the file: read, chain, write.
  for (std::int64_t i = 1; i <= NBP; ++i) {
#ifndef BPCOORD_PLAIN
    getstep(1, 3 + i, STEP);
    stepupdatefast(FRAME, STEP);
    putpoints(FRAME);
#else
    getstepplain(1, STEP);
    stepupdate(FRAME, STEP);
    putpointsplain(FRAME);
#endif
  }
  closech(1);
  endrun();
}
