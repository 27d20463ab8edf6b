// Text of records and fields, in caller's buffers: numbers to and from fixed
// columns, whole records formatted and scanned. No channel and no I/O here.
// Shared by the record layer's files and its tests; programs never call it.
#pragma once

#include <cstdint>
#include <string_view>

#include "records.h"

namespace rec {

// ----- whole records -----

// Exact length of the record text that the layout gives for these items,
// without the line feed.
int reclen(const Layout& l, const Item* items);

// Writes the record text, exactly reclen(l, items) characters, at out.
void format(char* out, const Layout& l, const Item* items);

// Fills the items from one line, read as if padded with blanks to any length
// the layout needs; characters after the last field are ignored. Items are
// stored field by field. Returns 0, or F_CONVERT with col set to the first
// column of the failing field: items before it hold their new values, items
// after it keep theirs, a failing I field sets its item to 0 and a failing F
// or D field leaves its item unchanged.
int scan(std::string_view line, const Layout& l, Item* items, int& col);

// ----- single fields -----

// Iw: right-aligned, minus sign for negatives, w asterisks when too wide.
// Writes exactly w characters.
void putint(char* out, int w, std::int32_t v);

// Fw.d: the exact binary value rounded to d decimals, ties to even; no minus
// sign when every written digit is zero; w asterisks when too wide. Writes
// exactly w characters.
void putfixed(char* out, int w, int d, double v);
void putfixed(char* out, int w, int d, __float128 v);

// Why a numeric input field does not convert.
enum class ScanError {
  none,
  bad_char,      // a character that has no place in the number
  no_digits,     // a point or exponent without any digit of the number
  bad_exponent,  // exponent letter without digits
  overflow,      // magnitude beyond the target type
};

// Iw input of the field's w columns: blanks ignored; empty or sign only is 0.
ScanError getintfield(std::string_view cols, std::int32_t& v);

// Fw.d and Dw.d input of the field's w columns: blanks ignored, empty is 0, a
// point overrides d, without a point the last d digits are decimals, E or D
// exponents (either case). Correctly rounded to the target type; binary128
// never passes through double. On failure v is unchanged.
ScanError getrealfield(std::string_view cols, int d, double& v);
ScanError getrealfield(std::string_view cols, int d, __float128& v);

// Free-format integer read of a text. Returns 0 (value assigned, or nothing
// assigned for a leading comma or slash), F_ENDFILE when the text holds no
// value, F_SYNTAX for a malformed value, F_CONVERT for one outside 32 bits.
int getintfree(std::string_view text, std::int32_t& v);

}  // namespace rec
