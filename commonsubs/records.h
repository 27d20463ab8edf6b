// Fixed-field records: the only way the programs read or write a line, on the
// console and in files.
//
//   putrec(ch, "A,I8", " read ", n);                  write one record
//   int st = getrec(ch, TAKEUP, "I8", n);             read one; st 0, -1 (end of file) or a failure
//   getrec(1, ENDRUN, "A3,A1,12F8.2", name, sep, six, row);   a failure ends the run
//   putrec<"I8,F16.4">(3, pos, e);                    compiled forms, for records written or read
//   getrec<"I8,F16.4">(1, TAKEUP, pos, e);            millions of times
//   int n = formatrec<"I8,F16.4">(buf, pos, e);       one record's text into a buffer, for copying
//   putformatted(3, buf, n);                          ... and handed to a channel
//
// Layouts are checked against their items while compiling: a layout whose
// fields do not match the items does not build. Items are 32- and 64-bit
// integers, doubles, binary128 values (float128), fixed-length texts
// (Text<N>), arrays of numbers (one field per element) and, on output only,
// string literals.
//
// Channels: kStdin, kStdout (always open) and 1..4, each bound to a named file
// by opench. Run-ending failures write one line on standard error, flush and
// close every channel and exit with the failure number.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "records_internal.h"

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

// Opens channel ch (1..4) on the named file: leading and trailing blanks are
// dropped, and the name is opened as given (a relative name from the working
// directory); its full path is kept for messages. OLD opens a regular file
// for reading and writing when it may (for reading only when writing is
// refused), anything else (a pipe, a device) for reading only; UNKNOWN opens
// a regular file for reading and writing, anything else for writing only (a
// named pipe waits for its reader). Returns 0 or a failure number; a failed
// open leaves the channel closed. Reopening on the same name only flushes.
// An input that is standard input's own file or pipe reads on from where the
// answers ended, and gives back what it read ahead when it is closed. An
// output that is standard output's or standard error's own file is written
// through that stream, after the dialogue so far. Any other regular output
// file is held until it is closed; one that another run holds is waited for,
// with a line on standard error.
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
// Records.

namespace rec {
// Writes out what standard output holds so far.
void flushout();
}  // namespace rec

// Writes one record to a channel (kStdout or 1..4). Failures end the run.
template <class... T>
inline void putrec(int ch, rec::OutLayout<std::type_identity_t<T>...> layout, const T&... items) {
  rec::Item it[rec::Items<T...>::n > 0 ? rec::Items<T...>::n : 1];
  rec::Item* p = it;
  (rec::additem(p, items), ...);
  rec::put(ch, layout.plan(), it);
}

// Reads one record from a channel (kStdin or 1..4) into the items. With TAKEUP
// returns 0, -1 at end of file (no item changed) or a failure number (items
// before the failing field hold their new values); with ENDRUN a failure or
// end of file ends the run.
template <class... T>
inline int getrec(int ch, Fail fail, rec::InLayout<std::type_identity_t<T>...> layout, T&... items) {
  rec::Item it[rec::Items<T...>::n > 0 ? rec::Items<T...>::n : 1];
  rec::Item* p = it;
  (rec::additem(p, items), ...);
  return rec::get(ch, fail == ENDRUN, layout.plan(), it);
}

// The compiled form of putrec, with the layout as a template argument:
// the same bytes as putrec(ch, "I8,F16.4", pos, e), with every width and
// column a constant. Texts must have a length known while compiling.
template <rec::LayoutText L, class... T>
inline void putrec(int ch, const T&... items) {
  using C = rec::Compiled<L, T...>;
  char* out = rec::reserve(ch, C::total);
  C::write(out, items...);
  rec::commit(ch, C::total);
}

// The compiled form of getrec, with the layout as a template argument: the
// same as getrec(ch, fail, "I8,F16.4", pos, e), with every column a constant.
template <rec::LayoutText L, class... T>
inline int getrec(int ch, Fail fail, T&... items) {
  std::string_view line;
  if (const int st = rec::nextline(ch, fail == ENDRUN, line)) return st;
  int col = 0;
  const int sc = rec::CompiledIn<L, T...>::read(line, col, items...);
  if (sc != 0 && fail == ENDRUN) rec::convertfail(ch, col);
  return sc;
}

// Writes one record's text into out and returns its length: exactly the bytes
// putrec<L>(ch, items...) hands to its channel, the line feed included (none
// when the layout ends with $). out must hold formatbound<L, T...> characters.
template <rec::LayoutText L, class... T>
inline int formatrec(char* out, const T&... items) {
  using C = rec::Compiled<L, T...>;
  C::write(out, items...);
  return C::total;
}

// The length formatrec<L> gives for items of these types, while compiling
// (exact: every field of the compiled form has a constant width).
template <rec::LayoutText L, class... T>
inline constexpr int formatbound = rec::Compiled<L, std::remove_cvref_t<T>...>::total;

// Hands already formatted whole records (one or several, each ending with its
// line feed, e.g. formatrec results one after another) to an output channel,
// with putrec's buffering, cut of a reused file, failures and behaviour after
// a failed open. An empty text (len 0) does nothing.
void putformatted(int ch, const char* text, int len);
