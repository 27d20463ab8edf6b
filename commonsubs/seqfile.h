// Sequence files: one base per line, only column 1 counts.
#pragma once

#include <string_view>

#include "bases.h"

// Reads a sequence file on channel 1 into seq[1..n], the base code of each
// line's column 1 ("A" 1, "C" 2, "G" 3, "T" 4, anything else, an empty line
// included, -1). Returns n, the number of lines; seq past n is untouched. A
// file that cannot be opened: the "cannot be opened" line, result 0. A read
// failure ends the sequence like the end of the file. A file of more lines
// than capacity ends the run (failure 95) with nothing stored past
// seq[capacity]; seq must hold elements 0..capacity (0 is not used). Large
// pages are asked for seq, so that filling it costs fewer page faults.
int getseq(std::string_view name, basecode* seq, int capacity = kMaxBases);

// Writes seq[1..n] as a new sequence file on channel 1, one letter a line
// ("A", "C", "G", "T" for 1..4, "X" for any other code), after the console
// line "writing seq: " and n in six columns. An existing file or one that
// cannot be created: the "cannot be opened" line, nothing else. A failed
// write ends the run.
void putseq(std::string_view name, const basecode* seq, int n);
