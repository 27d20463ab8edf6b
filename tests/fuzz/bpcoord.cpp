// bpcoord's whole run on any parameter file: its own reader of the header
// (the count before "base-pairs", header lines 2 and 3) and of the records,
// the frame chain and the coordinate lines. The program is run three ways,
// which must give the same bytes on standard output and end the same way: as
// built (the fast reader and writer, eight lanes where the processor has
// them), the same on one lane, and the straightforward program (the record
// layer's general layouts, sine and cosine of every record).
#include <cstdint>
#include <string>
#include <string_view>

#include "chain.h"
#include "fuzzing.h"
#include "records.h"
#include "steplines.h"

// The program's main routine, compiled twice under other names.
namespace fast {
#define main runmain
#include "../../bpcoord/main.cpp"
#undef main
}  // namespace fast
namespace plain {
#define BPCOORD_PLAIN
#define main runmain
#include "../../bpcoord/main.cpp"
#undef main
#undef BPCOORD_PLAIN
}  // namespace plain

namespace {

using fuzzing::check;

struct Outcome {
  int status;
  std::string out;
};

// One run, from the first line of standard input (the file's name) on; the
// program's count starts at 0 again, as in a new process.
template <class F>
Outcome once(std::int32_t& NBP, F&& mainroutine) {
  fuzzing::setstdin(fuzzing::path("in") + "\n");
  NBP = 0;
  const int status = fuzzing::run(mainroutine);
  return {status, fuzzing::takestdout()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::putfile("in", data, size);
  usevectors(true);
  const Outcome lanes = once(fast::NBP, fast::runmain);
  usevectors(false);
  const Outcome onelane = once(fast::NBP, fast::runmain);
  const Outcome straight = once(plain::NBP, plain::runmain);
  check(lanes.status == 0 || lanes.status == F_ENDFILE || lanes.status == F_SYNTAX || lanes.status == F_CONVERT,
        "bpcoord ended otherwise than by 0, 24, 59 or 64");
  check(onelane.status == lanes.status && onelane.out == lanes.out, "one lane and eight lanes differ");
  check(straight.status == lanes.status && straight.out == lanes.out, "the straightforward program differs");
  return 0;
}
