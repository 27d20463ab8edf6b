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

// What the process maps now, in bytes: the first figure of /proc/self/statm
// (pages). Read without the heap, which must not grow for it. 0 when it
// cannot be read.
std::size_t mappednow(std::size_t page) {
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128];
  const ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (got <= 0) return 0;
  text[got] = 0;
  return static_cast<std::size_t>(std::strtoull(text, nullptr, 10)) * page;
}

[[noreturn]] void refuse(const char* text) {
  char line[512];
  const int n = std::snprintf(line, sizeof line, "%s: %s\n", program_invocation_short_name, text);
  if (n > 0) {
    const ssize_t done = ::write(2, line, static_cast<std::size_t>(n) < sizeof line ? n : sizeof line - 1);
    (void)done;
  }
  std::exit(1);
}

u64 kilobytes(std::size_t bytes) { return (static_cast<u64>(bytes) + 1023) / 1024; }

// The largest capacity from least to full whose mapping fits under the
// address-space limit with kRunHeadroom to spare; full without a limit.
int fittingcapacity(const Table* tables, int n, int full, int least, std::size_t page) {
  rlimit lim{};
  if (::getrlimit(RLIMIT_AS, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return full;
  const std::size_t limit = static_cast<std::size_t>(lim.rlim_cur);
  const std::size_t used = mappednow(page);
  if (used == 0) refuse("cannot read /proc/self/statm to fit its tables under the address-space limit (ulimit -v)");
  const auto fits = [&](int capacity) {
    const std::size_t need = used + kRunHeadroom + mappingbytes(tables, n, capacity, page);
    return need <= limit;
  };
  if (!fits(least)) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "an address-space limit (ulimit -v) of %llu kB leaves no room for its tables; it needs at least "
                  "%llu kB",
                  static_cast<u64>(limit / 1024),
                  kilobytes(used + kRunHeadroom + mappingbytes(tables, n, least, page)));
    refuse(text);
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
