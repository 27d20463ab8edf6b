// Energy files: gete, pute.
#include "energyfile.h"

#include <cstdint>

#include "cannotopen.h"
#include "records.h"

int gete(std::string_view name, double* e, int capacity) {
  if (opench(1, name, Mode::OLD) != 0) {
    cannotopen(name);
    return -2;
  }
  rec::largepages(e + 1, static_cast<std::size_t>(capacity) * sizeof *e);
  int n = 0;
  std::int32_t offset = 0;
  double energy = 0.0;
  // Read into locals: a line that fails leaves the table as it was.
  while (getrec<kEnergyRecord>(1, TAKEUP, offset, energy) == 0) {
    if (n >= capacity) capacityfail(1, static_cast<long>(n) + 1);
    e[++n] = energy;
  }
  closech(1);
  return n;
}

void pute(std::string_view name, const double* e, int last) {
  if (opench(1, name, Mode::NEW) != 0) {
    cannotopen(name);
    return;
  }
  for (std::int32_t k = 0; k <= last; ++k) {
    putrec(1, kEnergyRecord, k, e[k + 1]);
    if (k == last) break;  // last may be the largest 32-bit value
  }
  closech(1);
}
