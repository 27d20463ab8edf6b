// D fields are read only, X fields written only.
#include "records.h"
void f() {
  double x = 0;
#ifdef GOOD
  putrec(kStdout, "1X,F8.2", x);
  getrec(1, ENDRUN, "D8.2", x);
#else
  putrec(kStdout, "1X,D8.2", x);
#endif
}
