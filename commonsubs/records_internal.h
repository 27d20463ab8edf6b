// The machinery behind records.h: item kinds, the field plan of a layout, and
// the general and compiled forms of a record, which both read that plan and
// call the same field writers and readers. Programs include records.h.
//
// A plan pairs each field of a parsed layout with the item it takes, its width
// and its first column. makeplan is the only walk over a layout's fields: the
// compile-time check of putrec and getrec, the compiled form putrec<"...">,
// formatrec and the run-time format and scan all read what it gives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include "records_fields.h"
#include "records_layout.h"

template <int N>
struct Text;  // fixed-length text (records.h)

namespace rec {

// ---------------------------------------------------------------------------
// Items: what a statement hands the layer, one data field each.

enum class Kind : unsigned char {
  none,   // a type no field takes
  i32,    // std::int32_t
  i64,    // std::int64_t
  f64,    // double
  f128,   // float128
  text,   // Text<N>: written and read
  ctext,  // string literal or std::string_view: written only
};

// What a field needs to know of an item: its kind and, for texts, its length
// (-1 when known only at run time).
struct Slot {
  Kind kind = Kind::none;
  int len = 0;
};

template <class T>
struct traits {
  static constexpr int count = 0;  // fields it fills
  static constexpr Slot slot{};
};
template <>
struct traits<std::int32_t> {
  static constexpr int count = 1;
  static constexpr Slot slot{Kind::i32, 0};
};
template <>
struct traits<std::int64_t> {
  static constexpr int count = 1;
  static constexpr Slot slot{Kind::i64, 0};
};
template <>
struct traits<double> {
  static constexpr int count = 1;
  static constexpr Slot slot{Kind::f64, 0};
};
template <>
struct traits<float128> {
  static constexpr int count = 1;
  static constexpr Slot slot{Kind::f128, 0};
};
template <int N>
struct traits<Text<N>> {
  static constexpr int count = 1;
  static constexpr Slot slot{Kind::text, N};
};
// A string literal: output only.
template <std::size_t N>
struct traits<char[N]> {
  static constexpr int count = 1;
  static constexpr Slot slot{Kind::ctext, static_cast<int>(N) - 1};
};
template <>
struct traits<std::string_view> {
  static constexpr int count = 1;
  static constexpr Slot slot{Kind::ctext, -1};
};
// Arrays of numbers: one field per element.
template <class T, std::size_t N>
  requires(traits<T>::count == 1 && traits<T>::slot.kind != Kind::ctext)
struct traits<T[N]> {
  static constexpr int count = static_cast<int>(N);
  static constexpr Slot slot = traits<T>::slot;
};
template <class T, std::size_t N>
  requires(traits<T>::count == 1 && traits<T>::slot.kind != Kind::ctext)
struct traits<std::array<T, N>> : traits<T[N]> {};

// The slots of an item list, in field order; a type no field takes gives one
// slot of kind none.
template <class T>
inline constexpr int slotsof = traits<std::remove_cv_t<T>>::count > 0 ? traits<std::remove_cv_t<T>>::count : 1;

template <class... T>
struct Items {
  static constexpr int n = (0 + ... + slotsof<T>);
  static constexpr std::array<Slot, static_cast<std::size_t>(n)> slots = [] {
    std::array<Slot, static_cast<std::size_t>(n)> s{};
    std::size_t k = 0;
    (
        [&] {
          using U = std::remove_cv_t<T>;
          if (traits<U>::count == 0) s[k++] = Slot{};
          for (int i = 0; i < traits<U>::count; ++i) s[k++] = traits<U>::slot;
        }(),
        ...);
    return s;
  }();
};

// One item at run time.
struct Item {
  void* p = nullptr;
  int len = 0;  // texts: their length
  Kind kind = Kind::none;
};

// Fills items from the arguments, arrays element by element.
template <class T>
inline void additem(Item*& out, const T& v) {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_array_v<U>) {
    for (const auto& e : v) additem(out, e);
  } else if constexpr (requires { typename std::tuple_size<U>::type; }) {
    for (const auto& e : v) additem(out, e);
  } else if constexpr (std::is_same_v<U, std::string_view>) {
    *out++ = Item{const_cast<char*>(v.data()), static_cast<int>(v.size()), Kind::ctext};
  } else if constexpr (traits<U>::slot.kind == Kind::text) {
    *out++ = Item{const_cast<char*>(v.c), U::size(), Kind::text};
  } else {
    *out++ = Item{const_cast<U*>(&v), 0, traits<U>::slot.kind};
  }
}
template <std::size_t N>
inline void additem(Item*& out, const char (&v)[N]) {
  *out++ = Item{const_cast<char*>(v), static_cast<int>(N) - 1, Kind::ctext};
}

// ---------------------------------------------------------------------------
// The plan.

struct Step {
  Code code = Code::X;
  Kind kind = Kind::none;  // of the item (none for X)
  int w = 0;               // columns; -1: the length of a text known only at run time
  int d = 0;               // decimals of F and D
  int item = -1;           // the item it takes (none for X)
  int off = 0;             // first column, from 0; -1 after a width known only at run time
};

struct Plan {
  Step s[kMaxFields]{};
  int n = 0;
  int items = 0;
  int len = 0;          // columns of the record without its line feed, widths known while compiling
  bool fixed = true;    // every width known while compiling (len is the record's length)
  bool open = false;    // ends with $: no line feed
  const char* error = nullptr;  // why the layout does not fit its items
};

// Why a layout does not fit its items.
inline constexpr char kUnknownItem[] = "item of a type no field takes";
inline constexpr char kXOnInput[] = "nX is not used on input";
inline constexpr char kMoreFields[] = "more fields than items";
inline constexpr char kMoreItems[] = "more items than fields";
inline constexpr char kANeedsText[] = "A field needs a text item";
inline constexpr char kInputIntoConstant[] = "input into a constant text";
inline constexpr char kAwWritesExactlyW[] = "Aw writes only texts of exactly w characters";
inline constexpr char kAwReadsAtLeastW[] = "Aw reads into a text of at least w characters";
inline constexpr char kINeedsInteger[] = "I field needs a 32- or 64-bit integer item";
inline constexpr char kDOnOutput[] = "D is not used on output";
inline constexpr char kFNeedsReal[] = "F and D fields need a double or binary128 item";
inline constexpr char kCompiledNeedsLengths[] = "the compiled form needs texts of known length";

constexpr Plan planerror(Plan p, const char* why) {
  p.error = why;
  return p;
}

// Pairs the fields of l with the items described by slots, for output or for
// input, and checks that they fit: one item for each A, I, F and D field; I
// fields take 32- or 64-bit integers, F and D fields doubles or binary128
// values, A fields texts; nX only on output, D only on input; Aw writes texts
// of exactly w characters and reads into texts of at least w.
constexpr Plan makeplan(const Layout& l, const Slot* slots, int nslots, bool output) {
  Plan p;
  if (l.error) return planerror(p, l.error);
  for (int i = 0; i < nslots; ++i)
    if (slots[i].kind == Kind::none) return planerror(p, kUnknownItem);
  p.open = l.open;
  p.n = l.n;
  int item = 0;
  for (int i = 0; i < l.n; ++i) {
    const Field& f = l.f[i];
    Step& s = p.s[i];
    s.code = f.code;
    s.w = f.w;
    s.d = f.d;
    s.off = p.fixed ? p.len : -1;
    if (f.code == Code::X) {
      if (!output) return planerror(p, kXOnInput);
      p.len += f.w;
      continue;
    }
    if (item == nslots) return planerror(p, kMoreFields);
    const Slot it = slots[item];
    s.item = item++;
    s.kind = it.kind;
    switch (f.code) {
      case Code::A:
        if (it.kind != Kind::text && it.kind != Kind::ctext) return planerror(p, kANeedsText);
        if (!output && it.kind == Kind::ctext) return planerror(p, kInputIntoConstant);
        if (f.w > 0 && output && it.len != f.w) return planerror(p, kAwWritesExactlyW);
        if (f.w > 0 && !output && it.len < f.w) return planerror(p, kAwReadsAtLeastW);
        if (f.w < 0) s.w = it.len;
        break;
      case Code::I:
        if (it.kind != Kind::i32 && it.kind != Kind::i64) return planerror(p, kINeedsInteger);
        break;
      case Code::F:
      case Code::D:
        if (output && f.code == Code::D) return planerror(p, kDOnOutput);
        if (it.kind != Kind::f64 && it.kind != Kind::f128) return planerror(p, kFNeedsReal);
        break;
      case Code::X:
        break;
    }
    if (s.w < 0) p.fixed = false;
    else p.len += s.w;
  }
  if (item != nslots) return planerror(p, kMoreItems);
  p.items = item;
  return p;
}

// Reports a layout that does not fit its items. Deliberately not constexpr:
// reaching it while compiling stops the build at the offending call.
void layout_error(const char* why);

// Stops the build with the reason in view: the compiler's error quotes the
// line of the call reached, one for each reason of makeplan; a malformed
// layout text reaches the last, and the error shows the text.
constexpr void refuse(const char* why) {
  if (!why) return;
  if (why == kUnknownItem) layout_error(kUnknownItem);
  if (why == kXOnInput) layout_error(kXOnInput);
  if (why == kMoreFields) layout_error(kMoreFields);
  if (why == kMoreItems) layout_error(kMoreItems);
  if (why == kANeedsText) layout_error(kANeedsText);
  if (why == kInputIntoConstant) layout_error(kInputIntoConstant);
  if (why == kAwWritesExactlyW) layout_error(kAwWritesExactlyW);
  if (why == kAwReadsAtLeastW) layout_error(kAwReadsAtLeastW);
  if (why == kINeedsInteger) layout_error(kINeedsInteger);
  if (why == kDOnOutput) layout_error(kDOnOutput);
  if (why == kFNeedsReal) layout_error(kFNeedsReal);
  if (why == kCompiledNeedsLengths) layout_error(kCompiledNeedsLengths);
  if (why[0]) layout_error(why);
}

template <class... T>
consteval Plan checkedplan(std::string_view text, bool output) {
  using It = Items<T...>;
  const Plan p = makeplan(parse_layout(text), It::slots.data(), It::n, output);
  refuse(p.error);
  return p;
}

// A plan made at run time for a parsed layout and items that carry their own
// kinds (tests, and layouts not known while compiling). A layout that does not
// fit its items gives a plan of no fields, with its error.
Plan runplan(const Layout& l, const Item* items, bool output);

// ---------------------------------------------------------------------------
// One field, written or read: the same for both forms.

// Columns a field takes: its width, or its text item's length.
[[gnu::always_inline]] inline int width(const Step& s, const Item& it) { return s.w < 0 ? it.len : s.w; }

[[gnu::always_inline]] inline void putfield(char* out, const Step& s, const Item& it) {
  switch (s.code) {
    case Code::X:
      std::memset(out, ' ', static_cast<std::size_t>(s.w));
      break;
    case Code::A:
      if (width(s, it) > 0) std::memcpy(out, it.p, static_cast<std::size_t>(width(s, it)));  // an empty view may hold no text
      break;
    case Code::I:
      if (s.kind == Kind::i64) putint(out, s.w, *static_cast<const std::int64_t*>(it.p));
      else putint(out, s.w, *static_cast<const std::int32_t*>(it.p));
      break;
    case Code::F:
    case Code::D:
      if (s.kind == Kind::f128) putfixed(out, s.w, s.d, *static_cast<const float128*>(it.p));
      else putfixed(out, s.w, s.d, *static_cast<const double*>(it.p));
      break;
  }
}

// Columns [pos, pos + w) of a line; what lies past its end is absent, which
// the fields read as blanks.
[[gnu::always_inline]] inline std::string_view columns(std::string_view line, int pos, int w) {
  const std::size_t p = static_cast<std::size_t>(pos);
  if (p >= line.size()) return {};
  return line.substr(p, static_cast<std::size_t>(w));
}

// Reads the field's columns c into its item; false when the number does not
// convert: a failing I field sets its item to 0, a failing F or D field leaves
// it unchanged.
[[gnu::always_inline]] inline bool getfield(std::string_view c, const Step& s, Item& it) {
  switch (s.code) {
    case Code::A: {
      // The characters left-aligned into the item, the rest of it blank.
      char* dst = static_cast<char*>(it.p);
      const int n = static_cast<int>(c.size()) < it.len ? static_cast<int>(c.size()) : it.len;
      if (n > 0) std::memcpy(dst, c.data(), static_cast<std::size_t>(n));
      if (n < it.len) std::memset(dst + n, ' ', static_cast<std::size_t>(it.len - n));
      return true;
    }
    case Code::I:
      if (s.kind == Kind::i64) {
        auto& v = *static_cast<std::int64_t*>(it.p);
        if (getintfield(c, v) == ScanError::none) return true;
        v = 0;
      } else {
        auto& v = *static_cast<std::int32_t*>(it.p);
        if (getintfield(c, v) == ScanError::none) return true;
        v = 0;
      }
      return false;
    case Code::F:
    case Code::D:
      if (s.kind == Kind::f128) return getrealfield(c, s.d, *static_cast<float128*>(it.p)) == ScanError::none;
      return getrealfield(c, s.d, *static_cast<double*>(it.p)) == ScanError::none;
    case Code::X:
      break;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The general form: a plan walked at run time (records_lines.cpp).

// Length of the record text without its line feed.
int reclen(const Plan& p, const Item* items);
// Writes the record text, reclen(p, items) characters, at out.
void format(char* out, const Plan& p, const Item* items);
// Fills the items from one line, read as if padded with blanks to any length
// the layout needs; characters after the last field are ignored. Items are
// stored field by field. Returns 0, or 64 (input conversion failure) with col
// set to the first column of the failing field: items before it hold their new
// values, items after it keep theirs, the failing one as getfield says.
int scan(std::string_view line, const Plan& p, Item* items, int& col);

// The same for a parsed layout and items that carry their own kinds.
inline int reclen(const Layout& l, const Item* items) { return reclen(runplan(l, items, true), items); }
inline void format(char* out, const Layout& l, const Item* items) { format(out, runplan(l, items, true), items); }
inline int scan(std::string_view line, const Layout& l, Item* items, int& col) {
  return scan(line, runplan(l, items, false), items, col);
}

// Free-format integer read of a text (the value runs to the next blank, tab,
// comma or slash). Returns 0 (value assigned, or nothing assigned for a
// leading comma or slash), 24 when the text holds no value, 59 for a
// malformed value, 64 for one outside 32 bits.
int getintfree(std::string_view text, std::int32_t& v);

// The plan of a layout text in static storage for the item list of slots,
// made on its first use and kept: found again by the addresses of the text
// and of the slots.
const Plan& planof(const char* text, int len, const Slot* slots, int nslots, bool output);

// A layout checked against its items while compiling, and carried as the
// address of its text, which lies in static storage for the whole run (a
// literal or a constexpr array), with that of its items' slots.
template <bool Output, class... T>
struct CheckedLayout {
  const char* text;
  int len;
  template <std::size_t N>
  consteval CheckedLayout(const char (&s)[N]) : text(s), len(static_cast<int>(N) - 1) {
    checkedplan<T...>(std::string_view(s, N - 1), Output);
  }
  // Kept beside the lookup: the plan of the text this item list met last (a
  // reader's loop meets the same text line after line).
  const Plan& plan() const {
    static const char* lasttext = nullptr;
    static const Plan* last = nullptr;
    if (text != lasttext) {
      last = &planof(text, len, Items<T...>::slots.data(), Items<T...>::n, Output);
      lasttext = text;
    }
    return *last;
  }
};
template <class... T>
using OutLayout = CheckedLayout<true, T...>;
template <class... T>
using InLayout = CheckedLayout<false, T...>;

// ---------------------------------------------------------------------------
// The compiled form: the layout as a template argument, so every width and
// column is a constant and nothing is walked per record.

template <std::size_t N>
struct LayoutText {
  char s[N]{};
  consteval LayoutText(const char (&t)[N]) {
    for (std::size_t i = 0; i < N; ++i) s[i] = t[i];
  }
  constexpr std::string_view view() const { return {s, N - 1}; }
};

// Outside the class: clang cannot call a member function in the initializer
// of a static member while the class is still being completed.
template <LayoutText L, class... T>
consteval Plan compiledplan() {
  const Plan p = checkedplan<T...>(L.view(), true);
  refuse(p.fixed ? nullptr : kCompiledNeedsLengths);
  return p;
}

template <LayoutText L, class... T>
struct Compiled {
  static constexpr Plan P = compiledplan<L, T...>();
  // The record's text with its line feed (none when the layout ends with $).
  static constexpr int total = P.len + (P.open ? 0 : 1);

  template <std::size_t I>
  [[gnu::always_inline]] static void field(char* out, const Item* it) {
    constexpr Step s = P.s[I];
    if constexpr (s.code == Code::X) putfield(out + s.off, s, Item{});
    else putfield(out + s.off, s, it[s.item]);
  }
  template <std::size_t... I>
  [[gnu::always_inline]] static void fields(char* out, const Item* it, std::index_sequence<I...>) {
    (field<I>(out, it), ...);
  }
  // Writes the whole text, total characters.
  template <class... U>
  [[gnu::always_inline]] static void write(char* out, const U&... items) {
    Item it[P.items > 0 ? P.items : 1];
    Item* p = it;
    (additem(p, items), ...);
    fields(out, it, std::make_index_sequence<static_cast<std::size_t>(P.n)>{});
    if constexpr (!P.open) out[P.len] = '\n';
  }
};

// The compiled form of a read: every field's columns are constants.
template <LayoutText L, class... T>
struct CompiledIn {
  static constexpr Plan P = checkedplan<T...>(L.view(), false);

  template <std::size_t I>
  [[gnu::always_inline]] static bool field(std::string_view line, Item* it, int& col) {
    constexpr Step s = P.s[I];
    if (getfield(columns(line, s.off, s.w), s, it[s.item])) return true;
    col = s.off + 1;
    return false;
  }
  // As scan: 0, or 64 with col at the failing field, the fields after it unread.
  template <std::size_t... I>
  [[gnu::always_inline]] static int fields(std::string_view line, Item* it, int& col, std::index_sequence<I...>) {
    return (field<I>(line, it, col) && ...) ? 0 : 64;
  }
  template <class... U>
  [[gnu::always_inline]] static int read(std::string_view line, int& col, U&... items) {
    Item it[P.items > 0 ? P.items : 1];
    Item* p = it;
    (additem(p, items), ...);
    return fields(line, it, col, std::make_index_sequence<static_cast<std::size_t>(P.n)>{});
  }
};

// ---------------------------------------------------------------------------
// Channels (records.cpp).

// Asks for large pages for a big table of static storage (2 MiB where the
// system offers them on request): a table filled by the megabyte then costs
// a page fault per 2 MiB rather than per 4 KiB, which on some machines is a
// good part of a run. Only the pages it fills are ever taken.
void largepages(void* table, std::size_t bytes);

// The room of a numbered channel's buffer that records go into without a
// call: [next, limit) while the channel is writing and its reused file has
// been cut; empty (both null) otherwise. Kept by records.cpp.
struct Lane {
  char* next = nullptr;
  char* limit = nullptr;
};
extern Lane gLanes[5];  // channels 1..4

// What reserve and commit do when the lane does not serve.
char* reservecall(int ch, int total);
void commitcall(int ch, int total);

// Room for total characters of record text on an output channel (kStdout or
// 1..4), then their commit once written. Failures end the run.
[[gnu::always_inline]] inline char* reserve(int ch, int total) {
  if (ch >= 1 && ch <= 4 && gLanes[ch].limit - gLanes[ch].next > total) return gLanes[ch].next;
  return reservecall(ch, total);
}
[[gnu::always_inline]] inline void commit(int ch, int total) {
  if (ch >= 1 && ch <= 4 && gLanes[ch].limit) gLanes[ch].next += total;
  else commitcall(ch, total);
}

// The general form on a channel. put ends the run on failure; get returns the
// status, or ends the run with a failure or end of file when endrun is set.
void put(int ch, const Plan& p, const Item* items);
int get(int ch, bool endrun, const Plan& p, Item* items);

// The first line feed in [from, end), or null: short lines, the common case,
// are looked through before the library's search is called.
[[gnu::always_inline]] inline const char* findlf(const char* from, const char* end) {
  const char* const near = end - from < 16 ? end : from + 16;
  for (const char* p = from; p < near; ++p)
    if (*p == '\n') return p;
  return static_cast<const char*>(std::memchr(near, '\n', static_cast<std::size_t>(end - near)));
}

// The unread text of a numbered channel's buffer that lines are taken from
// without a call: [next, end) while the channel is reading, with the start of
// the last line taken and their count; empty (end null) otherwise. Kept by
// records.cpp.
struct InLane {
  const char* next = nullptr;
  const char* end = nullptr;
  const char* last = nullptr;
  long count = 0;
};
extern InLane gInLanes[5];

// What nextline does when the lane does not serve.
int nextlinecall(int ch, bool endrun, std::string_view& line);

// The next line of an input channel (kStdin or 1..4) without its line feed:
// 0, or the status of a read that meets no line (-1 at end of file, or a
// failure number), which ends the run when endrun is set.
[[gnu::always_inline]] inline int nextline(int ch, bool endrun, std::string_view& line) {
  if (ch >= 1 && ch <= 4 && gInLanes[ch].end) {
    InLane& l = gInLanes[ch];
    if (const char* lf = findlf(l.next, l.end)) {
      line = std::string_view(l.next, static_cast<std::size_t>(lf - l.next));
      l.last = l.next;
      l.next = lf + 1;
      ++l.count;
      return 0;
    }
  }
  return nextlinecall(ch, endrun, line);
}
// Ends the run with the input conversion failure of the line just read on ch,
// at column col.
[[noreturn]] void convertfail(int ch, int col);

#ifdef DNA_FUZZ
// Fuzzing builds only: where the end of a run goes instead of ending the
// process (endrun with 0, a run-ending failure with its number), once every
// channel is flushed, closed and back as at the start. Defined by the fuzz
// target, which must not return from it.
[[noreturn]] void fuzzend(int status);
#endif

}  // namespace rec
