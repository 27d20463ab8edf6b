// One item per data field: a missing item must not build.
#include "records.h"
void f() {
  Text<3> name;
  double six[6] = {};
#ifdef GOOD
  double row[6] = {};
  getrec(1, ENDRUN, "A3,12F8.2", name, six, row);
#else
  getrec(1, ENDRUN, "A3,12F8.2", name, six);
#endif
}
