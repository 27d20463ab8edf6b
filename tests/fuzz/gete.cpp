// gete on any file against the records of the file: each line's columns 1-8
// an integer and 9-24 a number (read as the reference conversions read them),
// the energies stored in order up to the first line that does not read.
// Read with a small capacity, so that a longer file must end the run with 95
// and nothing may be stored past the table, which is on the heap and exactly
// as large.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "energyfile.h"
#include "fuzzing.h"
#include "records.h"

namespace {

using fuzzing::check;

constexpr int kCapacity = 300;
double* ETOT = new double[kCapacity + 1];

std::string_view columns(std::string_view line, std::size_t from, std::size_t w) {
  return from >= line.size() ? std::string_view() : line.substr(from, w);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::putfile("in", data, size);
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  std::vector<double> want;
  for (std::size_t i = 0; i < size;) {
    const std::size_t lf = all.find('\n', i);
    const std::size_t end = lf == std::string_view::npos ? size : lf;
    const std::string_view line = all.substr(i, end - i);
    long long offset;
    std::string text;
    if (!fuzzing::refint(columns(line, 0, 8), INT32_MIN, INT32_MAX, offset)) break;
    if (!fuzzing::refreal(columns(line, 8, 16), 4, text)) break;
    const double e = std::strtod(text.c_str(), nullptr);
    if (std::isinf(e)) break;
    want.push_back(e);
    i = end + 1;
  }
  for (int i = 0; i <= kCapacity; ++i) ETOT[i] = -7.5;
  int n = -3;
  const int end = fuzzing::run([&] { n = gete(fuzzing::path("in"), ETOT, kCapacity); });
  n = fuzzing::checkcapacity(end, n, want.size(), kCapacity);
  for (int i = 1; i <= n; ++i)
    check(std::memcmp(&ETOT[i], &want[static_cast<std::size_t>(i - 1)], sizeof(double)) == 0, "gete: an energy");
  for (int i = n + 1; i <= kCapacity; ++i) check(ETOT[i] == -7.5, "gete: an element past the count changed");
  check(ETOT[0] == -7.5, "gete: element 0 changed");
  return 0;
}
