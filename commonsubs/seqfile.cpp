// Sequence files: getseq, putseq.
#include "seqfile.h"

#include <cstdint>

#include "cannotopen.h"
#include "records.h"

int getseq(std::string_view name, basecode* seq, int capacity) {
  if (opench(1, name, Mode::OLD) != 0) {
    cannotopen(name);
    return 0;
  }
  rec::largepages(seq + 1, static_cast<std::size_t>(capacity) * sizeof *seq);
  int n = 0;
  Text<1> c;
  // Layout "A" reads the one-character item at its own length; any nonzero status, whether end of
  // file or a read failure, ends the loop.
  while (getrec<"A">(1, TAKEUP, c) == 0) {
    // The check comes before the store, so line capacity+1 fails before it is written; widening to
    // long keeps n+1 from overflowing int.
    if (n >= capacity) capacityfail(1, static_cast<long>(n) + 1);
    // Pre-increment stores the first line at seq[1], leaving element 0 unused.
    seq[++n] = lettercode(c.c[0]);
  }
  closech(1);
  return n;
}

void putseq(std::string_view name, const basecode* seq, int n) {
  if (opench(1, name, Mode::NEW) != 0) {
    cannotopen(name);
    return;
  }
  const std::int32_t count = n;
  putrec(kStdout, "A,I6", "writing seq: ", count);
  Text<1> c;
  for (int i = 1; i <= n; ++i) {
    c.c[0] = codeletter(seq[i]);
    putrec(1, "A1", c);
  }
  closech(1);
}
