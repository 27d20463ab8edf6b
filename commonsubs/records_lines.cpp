// Whole records in caller's buffers, by their plan: the general form's format
// and scan, the plans of layout texts kept for reuse, and the free-format
// integer read of a text. No channel and no I/O.
#include <cmath>
#include <cstring>

#include "records.h"

namespace rec {

Plan runplan(const Layout& l, const Item* items, bool output) {
  Slot slots[kMaxFields];
  const int n = l.error ? 0 : l.datafields();
  for (int i = 0; i < n; ++i) slots[i] = Slot{items[i].kind, items[i].len};
  Plan p = makeplan(l, slots, n, output);
  if (p.error) p.n = 0;
  return p;
}

int reclen(const Plan& p, const Item* items) {
  if (p.fixed) return p.len;
  int len = 0;
  for (int i = 0; i < p.n; ++i) {
    const Step& s = p.s[i];
    len += s.item < 0 ? s.w : width(s, items[s.item]);
  }
  return len;
}

void format(char* out, const Plan& p, const Item* items) {
  const Item none;
  for (int i = 0; i < p.n; ++i) {
    const Step& s = p.s[i];
    const Item& it = s.item < 0 ? none : items[s.item];
    putfield(out, s, it);
    out += width(s, it);
  }
}

int scan(std::string_view line, const Plan& p, Item* items, int& col) {
  col = 0;
  int pos = 0;
  for (int i = 0; i < p.n; ++i) {
    const Step& s = p.s[i];
    if (s.item < 0) {
      pos += s.w;
      continue;
    }
    Item& it = items[s.item];
    const int w = width(s, it);
    if (!getfield(columns(line, pos, w), s, it)) {
      col = pos + 1;
      return F_CONVERT;
    }
    pos += w;
  }
  return 0;
}

namespace {
// Plans, found by the addresses of their layout text and their item slots: a
// text in static storage never changes, so its address names it. Open
// addressing without eviction: each layout of a program is planned once (a
// program has far fewer layouts than slots; were the table ever full, a plan
// would be made anew for each record, which costs time, never a wrong plan).
struct KeptPlan {
  const char* text = nullptr;
  int len = 0;
  const Slot* slots = nullptr;
  bool output = false;
  Plan p;
};
constexpr int kKeptBits = 9;
constexpr int kKeptSlots = 1 << kKeptBits;
KeptPlan gKept[kKeptSlots];
Plan gScratchPlan;

Plan plantext(const char* text, int len, const Slot* slots, int nslots, bool output) {
  return makeplan(parse_layout(std::string_view(text, static_cast<std::size_t>(len))), slots, nslots, output);
}
}  // namespace

const Plan& planof(const char* text, int len, const Slot* slots, int nslots, bool output) {
  const std::uint64_t key = reinterpret_cast<std::uintptr_t>(text) ^ (reinterpret_cast<std::uintptr_t>(slots) << 7);
  unsigned h = static_cast<unsigned>((key * 0x9E3779B97F4A7C15ull) >> (64 - kKeptBits));
  for (int probe = 0; probe < kKeptSlots; ++probe, h = (h + 1) & (kKeptSlots - 1)) {
    KeptPlan& k = gKept[h];
    if (k.text == text && k.len == len && k.slots == slots && k.output == output) return k.p;
    if (!k.text) {
      k.p = plantext(text, len, slots, nslots, output);
      k.text = text;
      k.len = len;
      k.slots = slots;
      k.output = output;
      return k.p;
    }
  }
  gScratchPlan = plantext(text, len, slots, nslots, output);
  return gScratchPlan;
}

int getintfree(std::string_view text, std::int32_t& v) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i == n) return F_ENDFILE;
  if (text[i] == ',' || text[i] == '/') return 0;
  std::size_t end = i;
  while (end < n && text[end] != ' ' && text[end] != '\t' && text[end] != ',' && text[end] != '/') ++end;
  const std::string_view val = text.substr(i, end - i);

  // Syntax: a sign only first or straight after the exponent letter, one
  // point, one exponent letter with a digit before it, no sign at the end.
  const auto isdig = [](char c) { return c >= '0' && c <= '9'; };
  const auto isexpletter = [](char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; };
  bool point = false, letter = false, digit = false;
  char prev = 0;
  for (const char c : val) {
    if (isdig(c)) {
      digit = true;
    } else if (c == '+' || c == '-') {
      const bool first = prev == 0;
      if (!first && !isexpletter(prev)) return F_SYNTAX;
    } else if (c == '.') {
      if (point) return F_SYNTAX;
      point = true;
    } else if (isexpletter(c)) {
      if (letter || !digit) return F_SYNTAX;
      letter = true;
    } else {
      return F_SYNTAX;
    }
    prev = c;
  }
  if (prev == '+' || prev == '-') return F_SYNTAX;

  if (!point && !letter) {
    std::int32_t r;
    if (getintfield(val, r) != ScanError::none) return F_CONVERT;
    v = r;
    return 0;
  }
  // A real value, cut toward zero.
  double r;
  if (getrealfield(val, 0, r) != ScanError::none) return F_CONVERT;
  const double t = std::trunc(r);
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) return F_CONVERT;
  v = static_cast<std::int32_t>(t);
  return 0;
}

}  // namespace rec
