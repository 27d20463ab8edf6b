// The compiled forms check their layout too: a double for an I field must not build.
#include "records.h"
int f(char* buf) {
#ifdef GOOD
  std::int64_t pos = 1;
#else
  double pos = 1;
#endif
  std::int32_t back = 0;
  getrec<"I8">(1, TAKEUP, back);
  return formatrec<"I8,F16.4">(buf, pos, 2.0);
}
