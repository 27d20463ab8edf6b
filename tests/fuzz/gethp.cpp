// gethp on any file: a count read from columns 1-4 of line 1 (so at most
// 9999 rows), records stored into the table and the base codes of their
// names; a missing line ends the run with 24, a malformed number with 64. The
// tables are on the heap, each exactly as large as the programs' own, so a
// write past them is caught.
#include <cstdint>
#include <cstring>

#include "fuzzing.h"
#include "records.h"
#include "parfile.h"

namespace {

using fuzzing::check;

HPTable* TABLE = new HPTable;
// Codes 0..kHPRows, as gethp may write them; the programs' SEQ is larger.
basecode* CODES = new basecode[kHPRows + 1];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::putfile("in", data, size);
  std::memset(CODES, 9, kHPRows + 1);
  int n = -1;
  const int end = fuzzing::run([&] { n = gethp(fuzzing::path("in"), *TABLE, CODES); });
  if (end != -1) {
    check(end == F_ENDFILE || end == F_CONVERT, "gethp ended with another failure");
    return 0;
  }
  check(n <= kHPRows, "count above the table's rows");
  for (int i = 1; i <= n; ++i) check(CODES[i] == -1 || (CODES[i] >= 1 && CODES[i] <= 4), "base code of a name");
  for (int i = n < 0 ? 1 : n + 1; i <= kHPRows; ++i) check(CODES[i] == 9, "a code past the count changed");
  check(CODES[0] == 9, "code 0 changed");
  return 0;
}
