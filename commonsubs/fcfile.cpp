// Force-constant files: getfc, putfc.
#include "fcfile.h"

#include <cstdint>

#include "cannotopen.h"
#include "records.h"

namespace {

// The first three columns of the next line, without consuming it. Returns the
// read's status; at the end of the file bpstep keeps its value.
int lookahead(Text<3>& bpstep) {
  const int st = getrec(1, TAKEUP, "A3,$", bpstep);
  backrec(1);
  return st;
}

}  // namespace

int getfc(std::string_view name, FCTable& fc) {
  if (opench(1, name, Mode::OLD) != 0) {
    cannotopen(name);
    return 0;
  }
  Text<3> bpstep;
  if (lookahead(bpstep) != 0) {
    closech(1);
    return 0;
  }
  int blocks = 0;
  for (;;) {
    if (bpstep.c[0] == '#') {
      Text<76> comment;
      getrec(1, TAKEUP, "A76", comment);
    } else {
      // A block is counted when it begins; each line's own name places its row.
      ++blocks;
      for (int j = 0; j < kStepParams; ++j) {
        const int b1 = lettercode(bpstep.c[0]);
        if (!isbase(b1)) {
          putrec(kStdout, "A", "ERROR: reading bp 1 in bpstep type in fc");
          closech(1);
          return 0;
        }
        const int b2 = lettercode(bpstep.c[2]);
        if (!isbase(b2)) {
          putrec(kStdout, "A", "ERROR: reading bp 2 in bpstep type in fc");
          closech(1);
          return -1;
        }
        // At the end of the file nothing is stored and bpstep keeps its name.
        getrec(1, TAKEUP, "A3,6F12.4,$", bpstep, fc.f[steptype(b1, b2)][j]);
        lookahead(bpstep);
      }
    }
    if (lookahead(bpstep) != 0) {
      closech(1);
      return blocks;
    }
  }
}

void putfc(std::string_view name, const FCTable& fc) {
  if (opench(1, name, Mode::NEW) != 0) {
    cannotopen(name);
    return;
  }
  for (std::int32_t k = 1; k <= kStepTypes; ++k) {
    putrec(1, "A", "# FORCE CONSTANT DATA");
    for (int j = 0; j < kStepParams; ++j) putrec(1, "I8,6F10.4", k, fc.f[k][j]);
  }
  closech(1);
}
