// Fixed-field records: the only way the programs read or write a line, on the
// console and in files.
//
//   putrec(ch, "A,I8", " read ", n);                  write one record
//   int st = getrec(ch, TAKEUP, "I8", n);             read one; st 0, -1 (end of file) or a failure
//   getrec(1, ENDRUN, "A3,A1,12F8.2", name, sep, six, row);   a failure ends the run
//
// Layouts are checked against their items while compiling: a layout whose
// fields do not match the items does not build. Items are 32-bit integers,
// doubles, binary128 values (__float128), fixed-length texts (Text<N>), arrays
// of numbers (one field per element) and, on output only, string literals.
//
// Channels: kStdin, kStdout (always open) and 1..4, each bound to a named file
// by opench. Run-ending failures write one line on standard error, flush and
// close every channel and exit with the failure number.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "records_layout.h"

// ---------------------------------------------------------------------------
// Fixed-length texts. A new text holds zero characters, not blanks. Assigning a
// shorter value pads it with blanks; a longer one is cut.
template <int N>
struct Text {
  static_assert(N >= 1);
  char c[N]{};

  constexpr Text() = default;
  constexpr Text(std::string_view s) { assign(s); }
  constexpr Text& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  constexpr void assign(std::string_view s) {
    int i = 0;
    for (; i < N && i < static_cast<int>(s.size()); ++i) c[i] = s[i];
    for (; i < N; ++i) c[i] = ' ';
  }
  static constexpr int size() { return N; }
  // All N characters, blanks and zero characters included.
  constexpr std::string_view view() const { return {c, static_cast<std::size_t>(N)}; }
  constexpr operator std::string_view() const { return view(); }
  // 1-based column where word first begins, 0 when it does not occur.
  constexpr int index(std::string_view word) const {
    const auto p = view().find(word);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
  }
};

// Texts compare as if the shorter were padded with blanks.
constexpr bool textequal(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() > b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char x = i < a.size() ? a[i] : ' ';
    const char y = i < b.size() ? b[i] : ' ';
    if (x != y) return false;
  }
  return true;
}
template <int N, int M>
constexpr bool operator==(const Text<N>& a, const Text<M>& b) {
  return textequal(a.view(), b.view());
}
template <int N>
constexpr bool operator==(const Text<N>& a, std::string_view b) {
  return textequal(a.view(), b);
}
// Joining two texts gives a text of both lengths.
template <int N, int M>
constexpr Text<N + M> operator+(const Text<N>& a, const Text<M>& b) {
  Text<N + M> r;
  for (int i = 0; i < N; ++i) r.c[i] = a.c[i];
  for (int i = 0; i < M; ++i) r.c[N + i] = b.c[i];
  return r;
}

// ---------------------------------------------------------------------------
// Channels, open modes, failures.
inline constexpr int kStdout = -1;
inline constexpr int kStdin = -4;
inline constexpr int kChannels = 4;  // numbered channels 1..4

enum class Mode { OLD, NEW, UNKNOWN };

// Whether a read returns its failure (TAKEUP) or ends the run with it (ENDRUN).
enum Fail { TAKEUP, ENDRUN };

// Status values and failure numbers.
inline constexpr int kEOF = -1;
enum Failure : int {
  F_ACCESS = 9,       // "permission to access file denied"
  F_EXISTS = 10,      // "cannot overwrite existing file"
  F_BACKSPACE = 23,   // "BACKSPACE error"
  F_ENDFILE = 24,     // "end-of-file during read"
  F_CLOSE = 28,       // "CLOSE error"
  F_NOTFOUND = 29,    // "file not found"
  F_OPEN = 30,        // "open failure"
  F_WRITE = 38,       // "error during write"
  F_READ = 39,        // "error during read"
  F_NAME = 43,        // "file name specification error"
  F_SYNTAX = 59,      // free-format integer read: syntax error
  F_CONVERT = 64,     // "input conversion error"
  F_CAPACITY = 95,    // "capacity exceeded"
};
const char* failuremessage(int failure);

// Opens channel ch (1..4) on the named file (leading and trailing blanks
// dropped, relative to the working directory). Returns 0 or a failure number;
// a failed open leaves the channel closed. Reopening on the same name only
// flushes.
int opench(int ch, std::string_view name, Mode mode);
// Flushes and closes; closing a closed channel does nothing.
void closech(int ch);
// Moves back to the start of the record just read; after end of file the
// channel stays at the end.
void backrec(int ch);
// Flushes and closes every channel and exits with status 0.
[[noreturn]] void endrun();
// Ends the run with a failure of a numbered or console channel (line and
// column > 0 are added to the diagnostic).
[[noreturn]] void failrun(int failure, int ch, long line = 0, int col = 0);
// The capacity failure of a reader: ends the run with 95 on that channel.
[[noreturn]] void capacityfail(int ch, long line);

// Free-format integer read of a text (the value runs to the next blank, tab,
// comma, slash or the end). A comma or slash first assigns nothing. Failures
// (24 no value, 59 syntax, 64 range) end the run.
void getint(std::string_view text, std::int32_t& value);

// ---------------------------------------------------------------------------
// Items and the layout check.
namespace rec {

// One item of a record at run time: one data field each.
struct Item {
  char kind;  // 'i' int32, 'd' double, 'q' binary128, 't' text, 'c' const text
  int len;    // text length
  void* p;
};

// Reports a layout that does not fit its items. Deliberately not constexpr:
// reaching it while compiling stops the build at the offending call.
void layout_error(const char* why);

template <class T>
struct traits {
  static constexpr int count = 0;  // not an item type
};
template <>
struct traits<std::int32_t> {
  static constexpr int count = 1;
  static constexpr char kind = 'i';
  static constexpr int len = 0;
};
template <>
struct traits<double> {
  static constexpr int count = 1;
  static constexpr char kind = 'd';
  static constexpr int len = 0;
};
template <>
struct traits<__float128> {
  static constexpr int count = 1;
  static constexpr char kind = 'q';
  static constexpr int len = 0;
};
template <int N>
struct traits<Text<N>> {
  static constexpr int count = 1;
  static constexpr char kind = 't';
  static constexpr int len = N;
};
// A string literal: output only.
template <std::size_t N>
struct traits<char[N]> {
  static constexpr int count = 1;
  static constexpr char kind = 'c';
  static constexpr int len = static_cast<int>(N) - 1;
};
template <>
struct traits<std::string_view> {
  static constexpr int count = 1;
  static constexpr char kind = 'c';
  static constexpr int len = -1;  // known only at run time
};
// Arrays of numbers: one field per element.
template <class T, std::size_t N>
  requires(traits<T>::count == 1 && traits<T>::kind != 'c')
struct traits<T[N]> {
  static constexpr int count = static_cast<int>(N);
  static constexpr char kind = traits<T>::kind;
  static constexpr int len = traits<T>::len;
};
template <class T, std::size_t N>
  requires(traits<T>::count == 1 && traits<T>::kind != 'c')
struct traits<std::array<T, N>> : traits<T[N]> {};

struct Slot {
  char kind;
  int len;
};

template <class... T>
consteval void check(const Layout& l, bool output) {
  if (l.error) layout_error(l.error);
  constexpr int nslots = (0 + ... + traits<std::remove_cv_t<T>>::count);
  constexpr bool known = ((traits<std::remove_cv_t<T>>::count > 0) && ... && true);
  if (!known) layout_error("item of a type no field takes");
  Slot s[nslots > 0 ? nslots : 1]{};
  int k = 0;
  (
      [&] {
        using U = std::remove_cv_t<T>;
        for (int i = 0; i < traits<U>::count; ++i) s[k++] = Slot{traits<U>::kind, traits<U>::len};
      }(),
      ...);
  int used = 0;
  for (int i = 0; i < l.n; ++i) {
    const Field& f = l.f[i];
    if (f.code == 'X') {
      if (!output) layout_error("nX is not used on input");
      continue;
    }
    if (used == nslots) layout_error("more fields than items");
    const Slot it = s[used++];
    switch (f.code) {
      case 'A':
        if (it.kind != 't' && it.kind != 'c') layout_error("A field needs a text item");
        if (!output && it.kind == 'c') layout_error("input into a constant text");
        if (f.w > 0 && output && it.len != f.w) layout_error("Aw writes only texts of exactly w characters");
        if (f.w > 0 && !output && it.len < f.w) layout_error("Aw reads into a text of at least w characters");
        break;
      case 'I':
        if (it.kind != 'i') layout_error("I field needs a 32-bit integer item");
        break;
      case 'F':
      case 'D':
        if (output && f.code == 'D') layout_error("D is not used on output");
        if (it.kind != 'd' && it.kind != 'q') layout_error("F and D fields need a double or binary128 item");
        break;
    }
  }
  if (used != nslots) layout_error("more items than fields");
}

// A layout is checked against its items while compiling and carried as the
// address of its text, which lies in static storage for the whole run (a
// literal or a constexpr array): a record then passes two words, not a whole
// Layout built afresh for every line. layoutof parses each text once.
template <bool Output, class... T>
struct CheckedLayout {
  const char* text;
  int len;
  template <std::size_t N>
  consteval CheckedLayout(const char (&s)[N]) : text(s), len(static_cast<int>(N) - 1) {
    check<T...>(parse_layout(std::string_view(s, N - 1)), Output);
  }
};
template <class... T>
using OutLayout = CheckedLayout<true, T...>;
template <class... T>
using InLayout = CheckedLayout<false, T...>;

// The parsed layout of a text in static storage, parsed on its first use.
const Layout& layoutof(const char* text, int len);

template <class... T>
constexpr int nitems = (0 + ... + traits<std::remove_cv_t<T>>::count);

// Fills items from the arguments, arrays element by element.
template <class T>
inline void additem(Item*& out, const T& v) {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_array_v<U>) {
    for (const auto& e : v) additem(out, e);
  } else if constexpr (requires { typename std::tuple_size<U>::type; }) {
    for (const auto& e : v) additem(out, e);
  } else if constexpr (std::is_same_v<U, std::string_view>) {
    *out++ = Item{'c', static_cast<int>(v.size()), const_cast<char*>(v.data())};
  } else if constexpr (traits<U>::kind == 't') {
    *out++ = Item{'t', U::size(), const_cast<char*>(v.c)};
  } else {
    *out++ = Item{traits<U>::kind, 0, const_cast<U*>(&v)};
  }
}
template <std::size_t N>
inline void additem(Item*& out, const char (&v)[N]) {
  *out++ = Item{'c', static_cast<int>(N) - 1, const_cast<char*>(v)};
}

// The record layer proper (records.cpp); items in layout order.
void put(int ch, const Layout& l, const Item* items);
int get(int ch, Fail fail, const Layout& l, Item* items);
// Writes out what standard output holds so far.
void flushout();

}  // namespace rec

// Writes one record to a channel (kStdout or 1..4). Failures end the run.
template <class... T>
inline void putrec(int ch, rec::OutLayout<std::type_identity_t<T>...> layout, const T&... items) {
  rec::Item it[rec::nitems<T...> > 0 ? rec::nitems<T...> : 1];
  rec::Item* p = it;
  (rec::additem(p, items), ...);
  rec::put(ch, rec::layoutof(layout.text, layout.len), it);
}

// Reads one record from a channel (kStdin or 1..4) into the items. With TAKEUP
// returns 0, -1 at end of file (no item changed) or a failure number (items
// before the failing field hold their new values); with ENDRUN a failure or
// end of file ends the run.
template <class... T>
inline int getrec(int ch, Fail fail, rec::InLayout<std::type_identity_t<T>...> layout, T&... items) {
  rec::Item it[rec::nitems<T...> > 0 ? rec::nitems<T...> : 1];
  rec::Item* p = it;
  (rec::additem(p, items), ...);
  return rec::get(ch, fail, rec::layoutof(layout.text, layout.len), it);
}
#include "records_compiled.h"
