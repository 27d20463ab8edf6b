// Force-constant files: blocks of six data lines, each a step name (letters in
// columns 1 and 3) and one row of that step type's 6 x 6 matrix in six F12.4
// fields, with comment lines ("#" in column 1) between the blocks.
#pragma once

#include <string_view>

#include "bases.h"

// Reads a force-constant file on channel 1 into fc. Line j of a block sets
// fc.f[t][j-1][0..5], t the step type of that line's own name. Returns the
// number of blocks begun, 0 for an empty file. A file that cannot be opened:
// the "cannot be opened" line, result 0, fc untouched. A name whose column 1
// is no base letter (A, C, G, T): the line "ERROR: reading bp 1 in bpstep type
// in fc", result 0; column 3: "ERROR: reading bp 2 in bpstep type in fc",
// result -1; the rows stored before stay. A number that does not convert ends
// its line silently (the numbers before it stored, its own element and those
// after it untouched); a file that ends inside a block ends it silently.
int getfc(std::string_view name, FCTable& fc);

// Writes fc as a new listing on channel 1: for step types 1..16 the line
// "# FORCE CONSTANT DATA" and six lines of the type and a matrix row (I8,
// 6F10.4). getfc does not read it back. An existing file or one that cannot
// be created: the "cannot be opened" line, nothing written. A failed write
// ends the run.
void putfc(std::string_view name, const FCTable& fc);
