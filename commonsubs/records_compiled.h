// The compiled form of putrec, for records written millions of times:
//
//   putrec<"I8,F16.4">(3, IPOS, E);
//
// The layout is a template argument, so the fields' widths, offsets and the
// record's length are constants and nothing is looked up or walked per record.
// It gives the same bytes as putrec(3, "I8,F16.4", IPOS, E), and its layout is
// checked against the items in the same way. Included by records.h.
#pragma once

#include <cstring>
#include <utility>

namespace rec {

// Field writers of the record text (records_fields.cpp).
void putint(char* out, int w, std::int32_t v);
void putfixed(char* out, int w, int d, double v);
void putfixed(char* out, int w, int d, __float128 v);
// n = |v| rounded to d decimals, times 10^d, ties to even, and neg = the sign
// of v, when v is finite and n fits 64 bits; otherwise false.
bool roundfixed(double v, int d, std::uint64_t& n, bool& neg);

// Room for one record of total characters on an output channel, then its
// commit once they are written (records.cpp).
char* reserve(int ch, int total);
void commit(int ch, int total);

// A layout text as a template argument.
template <std::size_t N>
struct LayoutText {
  char s[N]{};
  consteval LayoutText(const char (&t)[N]) {
    for (std::size_t i = 0; i < N; ++i) s[i] = t[i];
  }
  constexpr std::string_view view() const { return {s, N - 1}; }
};

// "00" .. "99", for writing two digits at a time.
struct DigitPairText {
  char c[200]{};
  constexpr DigitPairText() {
    for (int i = 0; i < 100; ++i) {
      c[2 * i] = static_cast<char>('0' + i / 10);
      c[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
inline constexpr DigitPairText kDigitPairs;

// Writes the digits of n ending just before p, at least `least` of them;
// returns where they begin.
inline char* digitsbefore(char* p, std::uint64_t n, int least) {
  char* const end = p;
  while (n >= 100) {
    const std::uint64_t q = n / 100;
    p -= 2;
    std::memcpy(p, kDigitPairs.c + 2 * (n - q * 100), 2);
    n = q;
  }
  if (n >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs.c + 2 * n, 2);
  } else {
    *--p = static_cast<char>('0' + n);
  }
  while (end - p < least) *--p = '0';
  return p;
}

// Iw with a constant width.
template <int W>
inline void putintw(char* out, std::int32_t v) {
  char buf[W + 12];
  char* const end = buf + sizeof buf;
  const std::uint32_t u = v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
  char* p = digitsbefore(end, u, 1);
  if (v < 0) *--p = '-';
  if (end - p > W) return putint(out, W, v);  // too wide: asterisks
  while (end - p < W) *--p = ' ';
  std::memcpy(out, p, W);
}

// Fw.d of a double with constant width and decimals.
template <int W, int D>
inline void putfixedw(char* out, double v) {
  std::uint64_t n;
  bool neg;
  if (D > 16 || !roundfixed(v, D, n, neg)) return putfixed(out, W, D, v);
  char buf[W + 24];  // room for any 64-bit value; more than W means asterisks
  char* const end = buf + sizeof buf;
  // All digits one column short of the end, then the last D moved right to
  // make room for the point.
  char* p = digitsbefore(end - 1, n, D + 1);
  for (int i = 0; i < D; ++i) end[-1 - i] = end[-2 - i];
  end[-1 - D] = '.';
  if (neg && n != 0) *--p = '-';
  if (end - p > W) return putfixed(out, W, D, v);  // too wide: asterisks
  while (end - p < W) *--p = ' ';
  std::memcpy(out, p, W);
}

template <LayoutText L, class... T>
struct Compiled {
  static constexpr Layout lay = parse_layout(L.view());
  static constexpr int nit = nitems<T...>;

  static consteval bool checked() {
    check<T...>(lay, true);
    return true;
  }
  static_assert(checked());

  struct Plan {
    Slot slot[nit > 0 ? nit : 1]{};
    int item[kMaxFields]{};  // item of each field
    int off[kMaxFields]{};   // column offset of each field
    int len = 0;             // record length without the line feed
  };
  static consteval Plan plan() {
    Plan p;
    int k = 0;
    (
        [&] {
          using U = std::remove_cv_t<T>;
          for (int i = 0; i < traits<U>::count; ++i) p.slot[k++] = Slot{traits<U>::kind, traits<U>::len};
        }(),
        ...);
    int item = 0;
    for (int i = 0; i < lay.n; ++i) {
      const Field& f = lay.f[i];
      p.off[i] = p.len;
      if (f.code == 'X') {
        p.len += f.w;
        continue;
      }
      p.item[i] = item;
      if (f.code == 'A' && f.w < 0) {
        if (p.slot[item].len < 0) layout_error("the compiled form needs texts of known length");
        p.len += p.slot[item].len;
      } else {
        p.len += f.w;
      }
      ++item;
    }
    return p;
  }
  static constexpr Plan P = plan();
  static constexpr int total = P.len + (lay.open ? 0 : 1);

  template <std::size_t I>
  static void field(char* out, const Item* it) {
    constexpr Field f = lay.f[I];
    constexpr int o = P.off[I];
    if constexpr (f.code == 'X') {
      std::memset(out + o, ' ', f.w);
    } else {
      constexpr int k = P.item[I];
      if constexpr (f.code == 'I') {
        putintw<f.w>(out + o, *static_cast<const std::int32_t*>(it[k].p));
      } else if constexpr (f.code == 'F') {
        if constexpr (P.slot[k].kind == 'd')
          putfixedw<f.w, f.d>(out + o, *static_cast<const double*>(it[k].p));
        else
          putfixed(out + o, f.w, f.d, *static_cast<const __float128*>(it[k].p));
      } else {
        std::memcpy(out + o, it[k].p, f.w < 0 ? P.slot[k].len : f.w);
      }
    }
  }
  template <std::size_t... I>
  static void fields(char* out, const Item* it, std::index_sequence<I...>) {
    (field<I>(out, it), ...);
  }
};

}  // namespace rec

template <rec::LayoutText L, class... T>
inline void putrec(int ch, const T&... items) {
  using C = rec::Compiled<L, T...>;
  rec::Item it[C::nit > 0 ? C::nit : 1];
  rec::Item* p = it;
  (rec::additem(p, items), ...);
  char* out = rec::reserve(ch, C::total);
  C::fields(out, it, std::make_index_sequence<static_cast<std::size_t>(C::lay.n)>{});
  if constexpr (!C::lay.open) out[C::P.len] = '\n';
  rec::commit(ch, C::total);
}
