// The record reader on every input layout the programs use. The file is read
// line by line three times at once, by the general form on channel 1, by the
// compiled form on channel 2 and as the console by the general form, which
// must agree on every status and item;
// every second line is read again after a step back, which must give the same
// again; a last pass reads with the failures ending the run, which must end
// with what the first pass met. Inputs whose first byte selects no layout
// test one numeric field against a reference conversion instead.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <tuple>

#include "float128.h"
#include "fuzzing.h"
#include "records.h"

namespace {

using fuzzing::check;

template <class T>
bool same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
template <class... T>
bool sameall(const std::tuple<T...>& a, const std::tuple<T...>& b) {
  return std::apply([&](const auto&... x) { return std::apply([&](const auto&... y) { return (same(x, y) && ...); }, b); },
                    a);
}

template <rec::LayoutText L, class... T>
int general(int ch, Fail fail, std::tuple<T...>& items) {
  return std::apply([&](auto&... x) { return getrec(ch, fail, L.s, x...); }, items);
}
template <rec::LayoutText L, class... T>
int compiled(int ch, Fail fail, std::tuple<T...>& items) {
  return std::apply([&](auto&... x) { return getrec<L>(ch, fail, x...); }, items);
}

// Items start as a pattern that no read gives back unchanged by chance.
template <class T>
void fill(T& x) {
  std::memset(static_cast<void*>(&x), 0x5a, sizeof x);
}

template <rec::LayoutText L, class... T>
void layout(std::string_view content) {
  std::tuple<T...> g, c, con;
  std::apply([](auto&... x) { (fill(x), ...); }, g);
  c = con = g;
  check(opench(1, fuzzing::path("in"), Mode::OLD) == 0 && opench(2, fuzzing::path("in"), Mode::OLD) == 0, "cannot open the input");
  fuzzing::setstdin(content);
  int last = 0;
  for (int line = 1;; ++line) {
    const int sg = general<L>(1, TAKEUP, g);
    const int sc = compiled<L>(2, TAKEUP, c);
    check(sg == sc, "general and compiled forms differ in status");
    check(sameall(g, c), "general and compiled forms differ in items");
    check(general<L>(kStdin, TAKEUP, con) == sg && sameall(con, g), "the console reads otherwise than a file");
    check(sg == 0 || sg == kEOF || sg == F_CONVERT, "status of a read");
    if (line % 2 == 0) {
      backrec(1);
      backrec(2);
      const std::tuple<T...> before = g;
      check(general<L>(1, TAKEUP, g) == sg && compiled<L>(2, TAKEUP, c) == sc, "a read after a step back differs");
      check(sameall(g, before) && sameall(c, before), "items read after a step back differ");
    }
    if (sg != 0) {
      last = sg;
      break;
    }
  }
  closech(1);
  closech(2);
  // Failures end the run: at the first line that failed above, or at the end.
  const int ended = fuzzing::run([&] {
    opench(1, fuzzing::path("in"), Mode::OLD);
    for (;;) general<L>(1, ENDRUN, g);
  });
  check(ended == (last == kEOF ? F_ENDFILE : last), "a run-ending read ends otherwise than its failure");
}

template <class I>
void intfield(std::string_view cols) {
  I v = 77;
  long long want = 0;
  const bool ok = fuzzing::refint(cols, std::numeric_limits<I>::min(), std::numeric_limits<I>::max(), want);
  check((rec::getintfield(cols, v) == rec::ScanError::none) == ok, "I field: status");
  check(v == (ok ? want : 77), "I field: value");
}

// One field of every kind against the reference conversions.
void field(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return;
  const int kind = data[0] % 4;
  const int w = data[1] % rec::kMaxNumericWidth + 1;
  const int d = data[2] % w;
  const std::string_view cols(reinterpret_cast<const char*>(data + 3), size - 3 < static_cast<std::size_t>(w) ? size - 3 : w);
  std::string text;
  switch (kind) {
    case 0:
      intfield<std::int32_t>(cols);
      break;
    case 1:
      intfield<std::int64_t>(cols);
      break;
    case 2: {
      double v = 77;
      const bool well = fuzzing::refreal(cols, d, text);
      const double r = well ? std::strtod(text.c_str(), nullptr) : 0;
      const bool ok = well && !std::isinf(r);
      check((rec::getrealfield(cols, d, v) == rec::ScanError::none) == ok, "F field: status");
      check(same(v, ok ? r : 77.0), "F field: value");
      break;
    }
    case 3: {
      float128 v = 77;
      const bool well = fuzzing::refreal(cols, d, text);
      const float128 r = well ? f128::strto(text.c_str(), nullptr) : 0;
      const bool ok = well && !__builtin_isinf(r);
      check((rec::getrealfield(cols, d, v) == rec::ScanError::none) == ok, "D field: status");
      const float128 expect = ok ? r : static_cast<float128>(77);
      check(same(v, expect), "D field: value");
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int which = data[0];
  fuzzing::putfile("in", data + 1, size - 1);
  const std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (which) {
    // Console answers and texts, the sequence file, header and comment lines.
    case 0: layout<"A", Text<25>>(content); break;
    case 1: layout<"A", Text<80>>(content); break;
    case 2: layout<"A", Text<1>>(content); break;
    case 3: layout<"A20", Text<20>>(content); break;
    case 4: layout<"A76", Text<76>>(content); break;
    case 5: layout<"A100", Text<100>>(content); break;
    case 6: layout<"A3,$", Text<3>>(content); break;
    // Console answers.
    case 7: layout<"I8", std::int32_t>(content); break;
    case 8: layout<"I8,$", std::int32_t>(content); break;
    // Parameter-file header lines.
    case 9: layout<"I4,A10", std::int32_t, Text<10>>(content); break;
    case 10: layout<"I4,A20", std::int32_t, Text<20>>(content); break;
    // Energy file.
    case 11: layout<"I8,F16.4", std::int32_t, double>(content); break;
    // Parameter-file records, into doubles and into binary128 values.
    case 12: layout<"A3,A1,12F8.2", Text<3>, Text<1>, std::array<double, 12>>(content); break;
    case 13: layout<"A3,A1,12D8.2", Text<3>, Text<80>, std::array<float128, 12>>(content); break;
    // Force-constant file records.
    case 14: layout<"A3,6F12.4,$", Text<3>, std::array<double, 6>>(content); break;
    default: field(data + 1, size - 1); break;
  }
  return 0;
}
