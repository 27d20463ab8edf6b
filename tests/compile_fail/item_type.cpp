// An I field takes a 32-bit integer: a double item must not build.
#include "records.h"
void f() {
#ifdef GOOD
  std::int32_t n = 5;
#else
  double n = 5;
#endif
  putrec(kStdout, "A,I8", "    read ", n);
}
