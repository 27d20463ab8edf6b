// Energy files: one record per start position, the offset counted from 0 (I8)
// and the energy (F16.4).
#pragma once

#include <string_view>

#include "bases.h"

// The layout of an energy-file record.
inline constexpr char kEnergyRecord[] = "I8,F16.4";

// Reads an energy file on channel 1: the energy of the j-th line goes to e[j]
// (the offset column is read and discarded). Reading stops silently at the
// first line that cannot be read (end of file, or a field that does not
// convert), which is not counted and leaves its element untouched. Returns
// the number of records read; e past it is untouched. A file that cannot be
// opened: the "cannot be opened" line, result -2. A file of more records than
// capacity ends the run (failure 95) with nothing stored past e[capacity]; e
// must hold elements 0..capacity (0 is not used). Large pages are asked for
// e, so that filling it costs fewer page faults.
int gete(std::string_view name, double* e, int capacity = kEnergyEntries);

// Writes a new energy file on channel 1: records k = 0..last of offset k and
// energy e[k+1]; none when last is negative (an empty file). An existing file
// or one that cannot be created: the "cannot be opened" line, nothing
// written. A failed write ends the run.
void pute(std::string_view name, const double* e, int last);
