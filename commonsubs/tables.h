// A program's large tables, reserved once at start-up: one anonymous mapping
// carved into tables, each ending right at a page that may be neither read nor
// written, so a run past a table's end faults at once. The pages are zero and
// cost memory only once touched, so a run costs what its input uses.
//
// The tables of a reservation share one capacity (the entry count of the
// tables indexed alike, or whatever the program derives from it). Without a
// memory limit it is the full capacity. Under an address-space limit (ulimit
// -v) or a data-segment limit (ulimit -d), soft figures both, it is the
// largest that fits in what the tighter of them leaves: each limit less what
// the process held of it when it started (the address-space limit counts all
// it maps: code, libraries, static data, stack; the data-segment limit counts
// its data segment, heap and private writable mappings, not code or
// libraries; /proc/self/status gives both) and less kRunHeadroom, so that
// nothing the run does later meets either limit.
#pragma once

#include <cstddef>

// One table of a reservation: its size in bytes for a capacity, the alignment
// of its first byte, and where its address goes (set by reservetables).
struct Table {
  std::size_t (*bytes)(int capacity);
  std::size_t align;
  void* pointer;                         // a T* variable ...
  void (*set)(void* pointer, void* at);  // ... that this stores the address in
};

// The table whose address goes to `at`, of `bytes(capacity)` bytes.
template <class T>
Table tableof(T*& at, std::size_t (*bytes)(int capacity), std::size_t align = alignof(T)) {
  return {bytes, align, &at, [](void* pointer, void* p) { *static_cast<T**>(pointer) = static_cast<T*>(p); }};
}

// A table of entries 0..capacity (entry 0 unused by the 1-based tables).
template <class T>
Table entriesof(T*& at) {
  return tableof(at, [](int capacity) { return sizeof(T) * (static_cast<std::size_t>(capacity) + 1); });
}

// Kept free under each limit for what a run maps after it started. Measured:
// the libraries' start-up code makes a heap of 132 kB that does not grow
// later (the record layer's buffers are static), and the stack stays within
// the 132 kB it starts with, so 2 MiB is a wide margin.
inline constexpr std::size_t kRunHeadroom = std::size_t{2} << 20;

// Reserves tables[0..n-1] at the largest capacity from least up to full that
// fits (full without a limit), gives each table its address and returns the
// capacity. Large pages are asked for. When not even least fits: a line on
// standard error for each limit that is short, naming the program, the limit
// and the figure at which least fits, and exit status 1. When the mapping is
// refused: one line with the system's reason, and exit status 1.
int reservetables(Table* tables, int n, int full, int least);

template <int N>
int reservetables(Table (&tables)[N], int full, int least) {
  return reservetables(tables, N, full, least);
}
