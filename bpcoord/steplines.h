// The two record layouts of bpcoord, specialised: a parameter-file record read
// with A3,A1,12D8.2 and a point line written with A,3F20.5. Each gives the
// same values and the same bytes as the record layer's general path, which
// serves every field that the fast paths here do not cover.
#pragma once

#include <cstdint>

#include "chain.h"

// Reads the next record of channel ch, line number `line` of its file: the
// base-pair name and the separator are dropped, the six base-pair parameters
// converted and dropped, the six step parameters kept. A malformed number in
// any of the twelve fields ends the run with failure 64 at that line and the
// column of the field; a missing record ends it with failure 24.
void getstep(int ch, std::int64_t line, StepParams& p);

// Writes the four point lines of the frame to standard output: "CA     " with
// the origin, "H1     ", "H2     " and "H3     " with the tips of the x, y
// and z axes.
void putpoints(const Frame& f);

// The straightforward forms, through the record layer's general layouts:
// getrec with A3,A1,12D8.2 and putrec with A,3F20.5.
void getstepplain(int ch, StepParams& p);
void putpointsplain(const Frame& f);

// One D8.2 field of eight columns: false when it does not read as a number.
bool stepfield(const char* cols, float128& v);
