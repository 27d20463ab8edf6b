// Helpers of the library's unit tests: what a call writes on standard output,
// a working folder for the duration of a scope, and tables whose end is
// guarded so that a write past it crashes at once.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "harness.h"
#include "records.h"

namespace support {

// Runs call() with file descriptor 1 sent to a file and gives back what the
// record layer wrote on standard output meanwhile.
template <class F>
std::string stdoutof(F&& call) {
  rec::flushout();
  std::fflush(stdout);
  harness::Folder f;
  const std::string path = f / "stdout";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int saved = ::dup(1);
  if (fd < 0 || saved < 0) throw std::runtime_error("cannot redirect standard output");
  ::dup2(fd, 1);
  ::close(fd);
  call();
  rec::flushout();
  ::dup2(saved, 1);
  ::close(saved);
  return harness::readfile(path);
}

// Makes a folder the working directory until the end of the scope, so that a
// test can pass short relative names as the programs do.
struct InFolder {
  std::string old;
  explicit InFolder(const std::string& dir) {
    char buf[4096];
    if (!::getcwd(buf, sizeof buf) || ::chdir(dir.c_str()) != 0) throw std::runtime_error("chdir failed");
    old = buf;
  }
  ~InFolder() {
    if (::chdir(old.c_str()) != 0) std::abort();
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
};

// Elements 0..capacity of T, directly followed by a page that may be neither
// read nor written: element capacity+1 faults.
template <class T>
struct Guarded {
  T* p = nullptr;
  void* base = nullptr;
  std::size_t len = 0;
  explicit Guarded(int capacity) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t bytes = (static_cast<std::size_t>(capacity) + 1) * sizeof(T);
    const std::size_t data = (bytes + page - 1) / page * page;
    len = data + page;
    base = ::mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED || ::mprotect(static_cast<char*>(base) + data, page, PROT_NONE) != 0)
      throw std::runtime_error("cannot map a guarded table");
    p = reinterpret_cast<T*>(static_cast<char*>(base) + data - bytes);
  }
  ~Guarded() { ::munmap(base, len); }
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;
};

}  // namespace support
