// The tables' reservation: the capacity that fits, one mapping, guard pages.
#include "tables.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using u64 = unsigned long long;

std::size_t roundup(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// The mapping's bytes for a capacity: each table in whole pages, and its
// guard page.
std::size_t mappingbytes(const Table* tables, int n, int capacity, std::size_t page) {
  std::size_t sum = 0;
  for (int k = 0; k < n; ++k) sum += roundup(tables[k].bytes(capacity), page) + page;
  return sum;
}

// What the process holds of each limit, in bytes: all it maps (VmSize, what
// the address-space limit counts) and its data (VmData: data segment, heap
// and private writable mappings, what the data-segment limit counts), as
// /proc/self/status gives them.
struct Held {
  bool known = false;
  std::size_t mapped = 0;
  std::size_t data = 0;
};

// Read without the heap, which must not grow for it.
Held heldnow() {
  Held h;
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return h;
  char text[8192];
  std::size_t got = 0;
  for (ssize_t n; got < sizeof text - 1 && (n = ::read(fd, text + got, sizeof text - 1 - got)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text[got] = 0;
  const auto field = [&](const char* name, std::size_t& to) {
    const char* at = std::strstr(text, name);
    if (!at) return false;
    to = static_cast<std::size_t>(std::strtoull(at + std::strlen(name), nullptr, 10)) * 1024;
    return true;
  };
  h.known = field("\nVmSize:", h.mapped) && field("\nVmData:", h.data);
  return h;
}

// The soft limit of a resource in bytes; 0 when there is none.
std::size_t softlimit(int resource) {
  rlimit lim{};
  if (::getrlimit(resource, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<std::size_t>(lim.rlim_cur);
}

bool limited(int resource) { return softlimit(resource) != 0; }

// What the process held before any of its code ran: the loader's work (code,
// libraries, static data, stack), taken before the libraries' start-up code
// makes the heap. That heap cannot grow under a limit too tight for it, so
// a figure taken later would differ with the limit; this one does not.
Held atstart;

void measureatstart(int, char**, char**) {
  if (limited(RLIMIT_AS) || limited(RLIMIT_DATA)) atstart = heldnow();
}

[[gnu::used, gnu::section(".preinit_array")]] void (*const measure)(int, char**, char**) = measureatstart;

void writeline(const char* text) {
  char line[512];
  const int n = std::snprintf(line, sizeof line, "%s: %s\n", program_invocation_short_name, text);
  if (n > 0) {
    const ssize_t done = ::write(2, line, static_cast<std::size_t>(n) < sizeof line ? n : sizeof line - 1);
    (void)done;
  }
}

[[noreturn]] void refuse(const char* text) {
  writeline(text);
  std::exit(1);
}

u64 kilobytes(std::size_t bytes) { return (static_cast<u64>(bytes) + 1023) / 1024; }

// A limit the tables must fit under: its soft figure (the hard one only
// bounds what the soft one may be raised to) and what the process held of it
// at start.
struct Bound {
  const char* name;
  bool set = false;
  std::size_t limit = 0;  // bytes
  std::size_t held = 0;
  // The bytes a mapping may have and still leave kRunHeadroom free; the
  // system counts whole pages of the limit.
  bool fits(std::size_t mapping, std::size_t page) const {
    return !set || held + kRunHeadroom + mapping <= limit / page * page;
  }
};

Bound bound(int resource, const char* name, std::size_t held) {
  Bound b{name};
  b.limit = softlimit(resource);
  b.set = b.limit != 0;
  if (b.set) b.held = held;
  return b;
}

// The largest capacity from least to full whose mapping fits under the
// address-space and the data-segment limits with kRunHeadroom to spare under
// each; full without a limit.
int fittingcapacity(const Table* tables, int n, int full, int least, std::size_t page) {
  if (!limited(RLIMIT_AS) && !limited(RLIMIT_DATA)) return full;
  if (!atstart.known)
    refuse("cannot read /proc/self/status to fit its tables under the memory limits (ulimit -v, ulimit -d)");
  const Bound bounds[] = {bound(RLIMIT_AS, "an address-space limit (ulimit -v)", atstart.mapped),
                          bound(RLIMIT_DATA, "a data-segment limit (ulimit -d)", atstart.data)};
  const auto fits = [&](int capacity) {
    const std::size_t mapping = mappingbytes(tables, n, capacity, page);
    for (const Bound& b : bounds)
      if (!b.fits(mapping, page)) return false;
    return true;
  };
  if (!fits(least)) {
    // Each limit that is short, with the figure at which the least fits.
    const std::size_t mapping = mappingbytes(tables, n, least, page);
    for (const Bound& b : bounds) {
      if (b.fits(mapping, page)) continue;
      const std::size_t need = b.held + kRunHeadroom + mapping;
      char text[256];
      std::snprintf(text, sizeof text, "%s of %llu kB leaves no room for its tables; it needs at least %llu kB",
                    b.name, static_cast<u64>(b.limit / 1024), kilobytes(need));
      writeline(text);
    }
    std::exit(1);
  }
  if (fits(full)) return full;
  int lo = least, hi = full;  // fits(lo), !fits(hi)
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    (fits(mid) ? lo : hi) = mid;
  }
  return lo;
}

}  // namespace

int reservetables(Table* tables, int n, int full, int least) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const int capacity = fittingcapacity(tables, n, full, least, page);
  const std::size_t total = mappingbytes(tables, n, capacity, page);
  void* base = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) {
    char text[256];
    std::snprintf(text, sizeof text, "cannot reserve its tables (%llu kB): %s", kilobytes(total), std::strerror(errno));
    refuse(text);
  }
  // Large pages where the system has them: fewer faults while a table fills,
  // fewer misses when the sort and the walks reach all over one. A refusal
  // costs only speed.
  ::madvise(base, total, MADV_HUGEPAGE);
  char* p = static_cast<char*>(base);
  for (int k = 0; k < n; ++k) {
    const std::size_t bytes = tables[k].bytes(capacity);
    p += roundup(bytes, page) + page;
    char* const guard = p - page;
    ::mprotect(guard, page, PROT_NONE);
    // The table ends at its guard page, or as close before it as its alignment allows.
    tables[k].set(tables[k].pointer, guard - roundup(bytes, tables[k].align));
  }
  return capacity;
}
