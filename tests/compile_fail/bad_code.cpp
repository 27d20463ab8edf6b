// A layout that is no layout must not build.
#include "records.h"
void f() {
#ifdef GOOD
  putrec(kStdout, "I8,F16.4", 1, 2.0);
#else
  putrec(kStdout, "I8,F16", 1, 2.0);
#endif
}
