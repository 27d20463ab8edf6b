// The model writer: the parameter file of a sequence with its nucleosomes, in
// the model form (count in I10), written to a channel the caller has opened and
// closes afterwards.
//
// Which row each record carries (n = NBASES, N = NDEF, b(i) = SEQ[i]): walking
// i = 1..n, a flagged base pair reached outside a run starts a run at s = i.
// Record s carries the equilibrium row of the step from s to s+1; records s+1
// .. s+N-1 carry deformed rows 2 .. N, the run cut at record n; flags inside a
// run are not looked at, and the walk goes on at s+N. A record outside every
// run (free) carries the equilibrium row of the step from i to i+1.
//
// A record that takes an equilibrium row (free, or a run's first) carries six
// zeros when b(i) or b(i+1) is no base (A, C, G, T), and always when it is
// record n: there is no step after the last base pair, so SEQ[n+1] is never
// read. Records inside a run keep their deformed rows, record n included.
// Every record is named after b(i), inside runs too, and is byte for byte what
// dumphp writes for that name and row.
//
// Each distinct record text is formed once per call and copied: a model file
// of n records costs little more than writing its bytes.
#pragma once

#include <cstring>
#include <type_traits>

#include "bases.h"
#include "records.h"

// Writes the header and records 1..n to channel ch. OCCUPIED[1..n] are the
// flags (sitemodel sets start sites, arrayrank whole spans); rows 1..16 of EQHP
// are read, rows 2..NDEF of DEFHP (NDEF at most kHPRows, as gethp returns it).
// n below 1 writes the header alone, its count as given. A failed write ends
// the run.
void putmodel(int ch, int NBASES, const basecode* SEQ, const bool* OCCUPIED, const HPTable& EQHP,
              const HPTable& DEFHP, int NDEF);

// The same with no nucleosome at all (restmodel): every record free, no flags
// and no deformed set read.
void putmodel(int ch, int NBASES, const basecode* SEQ, const HPTable& EQHP);

// The same with the per-record hook: hook(i, s) is called once for each record,
// i = 1..n in order, right after record i has been handed to the channel and
// before record i+1 is formed. s is the start of the run that holds record i
// (s == i for a run's first record), or 0 when record i is free. The hook may
// write to other channels, never to ch.
//
// arrayrank writes wdna.dat from it (ETOT 1-based here: ETOT[s] is the energy
// of the nucleosome that starts at base pair s, 0 past the last start):
//
//   putmodel(3, NBASES, SEQ, OCCUPIED, EQHP, DEFHP, NDEF, [](int i, int s) {
//     putrec<"I8,2F10.4">(2, i, ETOT[i], s > 0 ? ETOT[s] : 0.0);
//   });
//
// Each record then reaches its channel before its wdna.dat record is formed,
// so a failure in the hook leaves wdna.par with every record up to i.
template <class Hook>
void putmodel(int ch, int NBASES, const basecode* SEQ, const bool* OCCUPIED, const HPTable& EQHP,
              const HPTable& DEFHP, int NDEF, Hook&& hook);

// The rule step by step, one dumphp per record from a six-value TMPHP: the
// plain form that tests and benchmarks hold putmodel equal to. OCCUPIED may be
// null (no flags).
void putmodelplain(int ch, int NBASES, const basecode* SEQ, const bool* OCCUPIED, const HPTable& EQHP,
                   const HPTable& DEFHP, int NDEF);

// ---------------------------------------------------------------------------
namespace model_detail {

inline constexpr int kRecord = 101;  // 100 columns and the line feed

// The record texts of one call. eq[a][b]: named after base a, carrying the
// equilibrium row of step type ab; a or b of 0 stands for any code that is no
// base, and gives six zeros. def[j]: deformed row j, named "X-X" until the
// record's own name is put in.
struct Texts {
  char eq[5][5][kRecord];
  char def[kHPRows + 1][kRecord];
};
extern Texts gTexts;

// The three header lines of the model form.
void putheader(int ch, int NBASES);
// Writes the header and forms the texts (DEFHP null: none).
void begin(int ch, int NBASES, const HPTable& EQHP, const HPTable* DEFHP, int NDEF);

struct NoHook {
  void operator()(int, int) const {}
};

constexpr int slot(int code) { return isbase(code) ? code : 0; }

template <bool kSites, class Hook>
void walk(int ch, int n, const basecode* SEQ, const bool* OCCUPIED, int NDEF, Hook& hook) {
  constexpr bool kHook = !std::is_same_v<std::remove_cvref_t<Hook>, NoHook>;
  // Each record is formed straight in the channel's buffer, so it has reached
  // its channel when the hook hears of it.
  const auto room = [&] { return rec::reserve(ch, kRecord); };
  const auto written = [&](int i, int s) {
    rec::commit(ch, kRecord);
    if constexpr (kHook) hook(i, s);
  };
  int i = 1;
  while (i <= n) {
    const int next = i < n ? slot(SEQ[i + 1]) : 0;
    std::memcpy(room(), gTexts.eq[slot(SEQ[i])][next], kRecord);
    if (kSites && OCCUPIED[i]) {
      const int s = i;
      written(i, s);
      const int last = NDEF < 2 ? s : (n - s < NDEF - 1 ? n : s + NDEF - 1);
      for (i = s + 1; i <= last; ++i) {
        char* const r = room();
        std::memcpy(r, gTexts.def[i - s + 1], kRecord);
        std::memcpy(r, codebpname(SEQ[i]), 3);
        written(i, s);
      }
    } else {
      written(i, 0);
      ++i;
    }
  }
}

}  // namespace model_detail

template <class Hook>
void putmodel(int ch, int NBASES, const basecode* SEQ, const bool* OCCUPIED, const HPTable& EQHP,
              const HPTable& DEFHP, int NDEF, Hook&& hook) {
  model_detail::begin(ch, NBASES, EQHP, &DEFHP, NDEF);
  model_detail::walk<true>(ch, NBASES, SEQ, OCCUPIED, NDEF, hook);
}
