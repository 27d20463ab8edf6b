// What the fuzz targets share: a working folder of their own, the input
// written as a file there, the end of a run taken back as a status instead of
// the end of the process, and reference conversions of numeric fields, plain
// and independent of the record layer, for the targets to compare with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzing {

// Called once, from LLVMFuzzerInitialize (defined with these helpers): makes a fresh temporary folder for
// the target's files and sends standard output (what the record layer writes
// on kStdout) to a file that takestdout() reads. The working directory stays,
// so the fuzzer's own paths keep their meaning.
void start();

// The full path of the file `name` in the target's folder.
const std::string& path(const char* name);

// Writes the bytes as the file `name` of the target's folder, replacing it.
void putfile(const char* name, const std::uint8_t* data, std::size_t size);

// Everything written on standard output since the last call.
std::string takestdout();

// Makes the next read of standard input start again from the first byte of
// what was given here: the console of a program under test.
void setstdin(std::string_view text);

// Runs f with standard error sent to a file; -1 when it returns, else the
// status the run ended with (endrun's 0 or a failure number). What a run
// writes on standard error is checked: nothing, unless a failure ended it,
// and then the diagnostic line naming that failure.
struct RunEnded {
  int status;
};
void catcherr();
void checkerr(int status);
template <class F>
int run(F&& f) {
  int status = -1;
  catcherr();
  try {
    f();
  } catch (const RunEnded& e) {
    status = e.status;
  }
  checkerr(status);
  return status;
}

// Checks how a reader with a capacity ended on a file of `records` records:
// it returned their count n, or, beyond the capacity, ended the run with 95.
// Returns how many elements of its table must hold what the file gave.
int checkcapacity(int end, int n, std::size_t records, int capacity);

// Stops the fuzzer with a message: a finding.
[[noreturn]] void finding(const char* what);
inline void check(bool ok, const char* what) {
  if (!ok) finding(what);
}

// Reference conversions of a field's columns, written from the rules of the
// field codes: blanks ignored; Iw an optional sign and digits (blank or a
// sign alone 0); Fw.d digits with at most one point, the last d digits
// decimals when there is none, an optional E or D exponent.
//   refint: false when malformed or outside [lo, hi].
//   refreal: the value as a plain decimal text for strtod and f128::strto,
//   false when malformed (the caller checks overflow).
bool refint(std::string_view cols, long long lo, long long hi, long long& v);
bool refreal(std::string_view cols, int d, std::string& text);

}  // namespace fuzzing
