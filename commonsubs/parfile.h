// Parameter files: three header lines, then one record per base pair of a
// base-pair name, six base-pair parameters (read and ignored, written as zeros)
// and the six step parameters Shift .. Twist, each in an F8.2 field.
#pragma once

#include <string_view>

#include "bases.h"

// Header texts. Library form (puthp): " base-pairs" after the count in I4,
// kLibraryTitle after 0 in I4, then four blanks and twelve kPlaceholderTitle.
// Model form (model writer): the count in I10 and " base-pairs", kModelTitle
// after 0 in I4, then the column titles, three texts of 100 columns together.
inline constexpr char kBasePairs[] = " base-pairs";
inline constexpr char kLibraryTitle[] = " ***local base-pair & step parameters***";
inline constexpr char kModelTitle[] = "  ***local base-pair & step parameters***";
inline constexpr char kPlaceholderTitle[] = " title  ";
inline constexpr char kColumnTitles1[] = "       Shear  Stretch  Stagger";
inline constexpr char kColumnTitles2[] = " Buckle Prop-Tw Opening   ";
inline constexpr char kColumnTitles3[] = "Shift  Slide    Rise    Tilt    Roll   Twist";
// The layouts of a parameter-file record: as written (name, a blank, twelve
// numbers) and as read (the column after the name is read, not required blank).
inline constexpr char kParRecord[] = "A3,1X,12F8.2";
inline constexpr char kParRecordIn[] = "A3,A1,12F8.2";
static_assert(sizeof kBasePairs - 1 == 11 && sizeof kLibraryTitle - 1 == 40 && sizeof kModelTitle - 1 == 41);
static_assert(sizeof kPlaceholderTitle - 1 == 8);
static_assert(sizeof kColumnTitles1 + sizeof kColumnTitles2 + sizeof kColumnTitles3 - 3 == 100);

// Reads a parameter file of the library form on channel 1: the count N from
// columns 1-4 of line 1, lines 2 and 3 ignored, then records 1..N into
// table.row[1..N] (step parameters) and codes[1..N] (base codes of the names:
// exactly "A-T" .. "T-A" give 1..4, any other text -1). Returns N as read; a
// count of 0 or below reads no record. Lines after record N are not read.
// A file that cannot be opened: the "cannot be opened" line, result 0, table
// and codes untouched. A missing line ends the run (24), a malformed number
// ends it (64). N is at most 9,999 (four columns), the table's rows; a count
// above capacity ends the run (95) at line 1, before any record is stored.
// codes must hold elements 0..N.
int gethp(std::string_view name, HPTable& table, basecode* codes, int capacity = kHPRows);

// Writes a new parameter file of the library form on channel 1: the header
// with count n, then records 1..n from table.row[j] and the base-pair name of
// codes[j] ("X-X" for codes outside 1..4). An existing file or one that cannot
// be created: the "cannot be opened" line, nothing written. n above the
// table's rows (kHPRows) ends the run with failure 95 once the file is open,
// before any line is written. A failed write ends the run.
void puthp(std::string_view name, const HPTable& table, int n, const basecode* codes);

// Writes one record to an open channel: the base-pair name of code ("X-X"
// for codes outside 1..4), a blank, six zeros and the six values of row
// (Shift .. Twist). A failed write ends the run.
void dumphp(int ch, const double* row, int code);
