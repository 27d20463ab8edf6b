// The model writer: header of the model form, record texts formed once, the walk.
#include "modelwriter.h"

#include <cstdint>

#include "parfile.h"

namespace model_detail {

Texts gTexts;

namespace {

// One record as dumphp writes it: the name, a blank, six zeros, the six values.
void formtext(char* out, int code, const double* row) {
  double v[12] = {};
  if (row)
    for (int k = 0; k < kStepParams; ++k) v[6 + k] = row[k];
  const Text<3> bp(codebpname(code));
  formatrec<"A3,1X,12F8.2">(out, bp, v);
}

}  // namespace

void putheader(int ch, int NBASES) {
  const std::int32_t count = NBASES, zero = 0;
  putrec(ch, "I10,A", count, kBasePairs);
  putrec(ch, "I4,A", zero, kModelTitle);
  putrec(ch, "3A", kColumnTitles1, kColumnTitles2, kColumnTitles3);
}

void begin(int ch, int NBASES, const HPTable& EQHP, const HPTable* DEFHP, int NDEF) {
  putheader(ch, NBASES);

  for (int a = 0; a <= 4; ++a)
    for (int b = 0; b <= 4; ++b)
      formtext(gTexts.eq[a][b], a, a > 0 && b > 0 ? EQHP.row[steptype(a, b)] : nullptr);
  if (DEFHP)
    for (int j = 2; j <= NDEF; ++j) formtext(gTexts.def[j], 0, DEFHP->row[j]);
}

}  // namespace model_detail

void putmodel(int ch, int NBASES, const basecode* SEQ, const bool* OCCUPIED, const HPTable& EQHP,
              const HPTable& DEFHP, int NDEF) {
  putmodel(ch, NBASES, SEQ, OCCUPIED, EQHP, DEFHP, NDEF, model_detail::NoHook{});
}

void putmodel(int ch, int NBASES, const basecode* SEQ, const HPTable& EQHP) {
  model_detail::begin(ch, NBASES, EQHP, nullptr, 0);
  model_detail::NoHook none;
  model_detail::walk<false>(ch, NBASES, SEQ, nullptr, 0, none);
}

void putmodelplain(int ch, int NBASES, const basecode* SEQ, const bool* OCCUPIED, const HPTable& EQHP,
                   const HPTable& DEFHP, int NDEF) {
  model_detail::putheader(ch, NBASES);
  double TMPHP[kStepParams];
  // An equilibrium row when record i has a step (not the last, both bases), else zeros.
  const auto eqrow = [&](int i) {
    const bool step = i < NBASES && isbase(SEQ[i]) && isbase(SEQ[i + 1]);
    for (int k = 0; k < kStepParams; ++k) TMPHP[k] = step ? EQHP.row[steptype(SEQ[i], SEQ[i + 1])][k] : 0.0;
  };
  int i = 1;
  while (i <= NBASES) {
    eqrow(i);
    dumphp(ch, TMPHP, SEQ[i]);
    const bool run = OCCUPIED && OCCUPIED[i];
    ++i;
    if (!run) continue;
    for (int j = 2; j <= NDEF && i <= NBASES; ++j, ++i) {
      for (int k = 0; k < kStepParams; ++k) TMPHP[k] = DEFHP.row[j][k];
      dumphp(ch, TMPHP, SEQ[i]);
    }
  }
}
