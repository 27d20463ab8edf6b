// Parameter files: gethp, puthp, dumphp.
#include "parfile.h"

#include <cstdint>

#include "cannotopen.h"
#include "records.h"

int gethp(std::string_view name, HPTable& table, basecode* codes, int capacity) {
  if (opench(1, name, Mode::OLD) != 0) {
    cannotopen(name);
    // Resets the failure opench kept for channel 1, so a later read there fails as a plain read,
    // not with the open's status.
    closech(1);
    return 0;
  }
  std::int32_t n = 0, zero = 0;
  Text<10> rest10;
  Text<20> rest20;
  getrec(1, ENDRUN, "I4,A10", n, rest10);
  if (n > capacity) capacityfail(1, 1);
  getrec(1, ENDRUN, "I4,A20", zero, rest20);
  getrec(1, ENDRUN, "A20", rest20);
  // Four columns hold at most 9999: the count never passes the table's rows.
  static_assert(kHPRows >= 9999);
  Text<3> bp;
  Text<1> sep;
  double v[12];
  for (int i = 1; i <= n; ++i) {
    getrec(1, ENDRUN, kParRecordIn, bp, sep, v);
    // v[0..5] hold the base-pair parameters and are dropped; only v[6..11], Shift .. Twist, are
    // kept.
    for (int k = 0; k < kStepParams; ++k) table.row[i][k] = v[6 + k];
    codes[i] = bpnamecode(bp.c);
  }
  closech(1);
  return n;
}

void puthp(std::string_view name, const HPTable& table, int n, const basecode* codes) {
  if (opench(1, name, Mode::NEW) != 0) {
    cannotopen(name);
    closech(1);
    return;
  }
  // Checked once the file is created and before any line is written, so an oversized n leaves that
  // file empty.
  if (n > kHPRows) capacityfail(1, 0);
  const std::int32_t count = n, zero = 0;
  putrec(1, "I4,A", count, kBasePairs);
  putrec(1, "I4,A", zero, kLibraryTitle);
  Text<8> titles[12];
  for (auto& t : titles) t = kPlaceholderTitle;
  putrec(1, "A4,12A8", "    ", titles);
  for (int j = 1; j <= n; ++j) dumphp(1, table.row[j], codes[j]);
  closech(1);
}

void dumphp(int ch, const double* row, int code) {
  // Zeroed so that the six base-pair fields come out as 0.00.
  double v[12] = {};
  for (int k = 0; k < kStepParams; ++k) v[6 + k] = row[k];
  const Text<3> bp(codebpname(code));
  putrec(ch, kParRecord, bp, v);
}
