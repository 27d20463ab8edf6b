// getseq on any file against the lines of the file: one code per line, from
// its first character (A 1, C 2, G 3, T 4, anything else, an empty line
// included, -1), a last line without a line feed counted too. Read with a
// small capacity, so that a longer file must end the run with 95 and nothing
// may be stored past the table, which is on the heap and exactly as large.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzzing.h"
#include "records.h"
#include "seqfile.h"

namespace {

using fuzzing::check;

constexpr int kCapacity = 300;
basecode* SEQ = new basecode[kCapacity + 1];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::putfile("in", data, size);
  std::vector<basecode> want;
  for (std::size_t i = 0; i < size;) {
    const void* lf = std::memchr(data + i, '\n', size - i);
    const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - data) : size;
    const char first = end > i ? static_cast<char>(data[i]) : ' ';
    want.push_back(first == 'A' ? 1 : first == 'C' ? 2 : first == 'G' ? 3 : first == 'T' ? 4 : -1);
    i = end + 1;
  }
  std::memset(SEQ, 9, kCapacity + 1);
  int n = -1;
  const int end = fuzzing::run([&] { n = getseq(fuzzing::path("in"), SEQ, kCapacity); });
  n = fuzzing::checkcapacity(end, n, want.size(), kCapacity);
  for (int i = 1; i <= n; ++i) check(SEQ[i] == want[static_cast<std::size_t>(i - 1)], "getseq: a code");
  for (int i = n + 1; i <= kCapacity; ++i) check(SEQ[i] == 9, "getseq: a position past the count changed");
  check(SEQ[0] == 9, "getseq: position 0 changed");
  return 0;
}
