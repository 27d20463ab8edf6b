// getfc on any file: it may end no run and write no row outside step types 1
// to 16 (the table is on the heap, exactly as large as the programs' own); its
// count is the number of blocks begun, at most one per six lines, or 0 and -1
// with the error line of a bad first or second letter of a step name, which
// is all it may write.
#include <cstdint>
#include <string>

#include "fcfile.h"
#include "fuzzing.h"

namespace {

using fuzzing::check;

FCTable* FC = new FCTable;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::putfile("in", data, size);
  int lines = 0;
  for (std::size_t i = 0; i < size; ++i) lines += data[i] == '\n';
  if (size > 0 && data[size - 1] != '\n') ++lines;
  int n = -2;
  const int end = fuzzing::run([&] { n = getfc(fuzzing::path("in"), *FC); });
  check(end == -1, "getfc ended the run");
  check(n <= (lines + 5) / 6, "getfc: more blocks than lines allow");
  const std::string out = fuzzing::takestdout();
  if (out == "ERROR: reading bp 1 in bpstep type in fc\n") check(n == 0, "getfc: count after a bad first letter");
  else if (out == "ERROR: reading bp 2 in bpstep type in fc\n") check(n == -1, "getfc: count after a bad second letter");
  else check(out.empty() && n >= 0, "getfc: what it wrote");
  return 0;
}
