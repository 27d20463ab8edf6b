/*
 * Sets up, once per fuzzer process, a temporary folder whose files stand in for standard output,
 * standard input and standard error, then rewinds and reuses them for every input. putfile writes
 * the input, setstdin loads the console text, catcherr and checkerr bracket a run, and takestdout
 * drains what the run wrote. A run that the record layer ends throws RunEnded, which run() takes
 * back as a status instead of leaving the process. refint and refreal parse numeric fields without
 * the record layer, so that targets can compare against them. path() depends on gDir, so it must
 * not be called before start().
 */
#include "fuzzing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sanitizer/common_interface_defs.h>

#include "records.h"

// The record layer's end of a run, in the fuzzing build.
void rec::fuzzend(int status) { throw fuzzing::RunEnded{status}; }

// Runs before any input, so the standard streams are redirected once for the whole fuzzer.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::start();
  return 0;
}

namespace fuzzing {

namespace {
std::string gDir;
int gErrFile = -1;  // where standard error goes during a run
int gErr = -1;      // the fuzzer's own standard error
}  // namespace

void start() {
  // In memory where the system has such a folder: every input is a file.
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
  // mkdtemp replaces the XXXXXX in place, so after start() gDir holds the name of the folder it
  // actually made.
  gDir = (base / "dnafuzz-XXXXXX").string();
  if (!::mkdtemp(gDir.data())) finding("no folder for the target's files");
  const int out = ::open(path("stdout").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  const int in = ::open(path("stdin").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  // dup2 makes the files the process's descriptors 1 and 0; the originals can then be closed
  // because the duplicates keep the files open.
  if (out < 0 || in < 0 || ::dup2(out, 1) < 0 || ::dup2(in, 0) < 0) finding("no standard streams");
  ::close(out);
  ::close(in);
  gErrFile = ::open(path("stderr").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  // Keeps the fuzzer's own standard error, so that checkerr can restore descriptor 2 after
  // catcherr has redirected it.
  gErr = ::dup(2);
  if (gErrFile < 0 || gErr < 0) finding("no standard error");
  // Sanitizer reports go to the fuzzer's standard error, also during a run.
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(gErr)));
  // The folder goes when the fuzzer ends; files in it are replaced per input.
  std::atexit([] { std::filesystem::remove_all(gDir); });
}

// The eight slots are filled in the order names are first asked for. The arrays are static, so the
// returned reference stays valid; a ninth distinct name is a finding.
const std::string& path(const char* name) {
  // A handful of names per target, each formed once.
  static std::string names[8], paths[8];
  for (int i = 0; i < 8; ++i) {
    if (names[i] == name) return paths[i];
    if (names[i].empty()) {
      names[i] = name;
      paths[i] = gDir + "/" + name;
      return paths[i];
    }
  }
  finding("too many file names");
}

void putfile(const char* name, const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) finding("cannot write the input file");
  // Loops because write may accept fewer bytes than asked.
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) finding("cannot write the input file");
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

std::string takestdout() {
  // Flushes the record layer's buffer first, so that all it wrote has reached descriptor 1 before
  // the file is read back.
  rec::flushout();
  std::string s;
  char buf[65536];
  if (::lseek(1, 0, SEEK_SET) < 0) finding("cannot read standard output back");
  for (ssize_t n; (n = ::read(1, buf, sizeof buf)) > 0;) s.append(buf, static_cast<std::size_t>(n));
  // Truncating and rewinding makes the next call return only what is written later.
  if (::ftruncate(1, 0) != 0 || ::lseek(1, 0, SEEK_SET) < 0) finding("cannot empty standard output");
  return s;
}

void setstdin(std::string_view text) {
  // The second rewind, after the write, makes the program's first read start at byte 0.
  if (::ftruncate(0, 0) != 0 || ::lseek(0, 0, SEEK_SET) < 0 ||
      ::write(0, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || ::lseek(0, 0, SEEK_SET) < 0)
    finding("cannot set standard input");
}

void catcherr() {
  if (::ftruncate(gErrFile, 0) != 0 || ::lseek(gErrFile, 0, SEEK_SET) < 0 || ::dup2(gErrFile, 2) < 0)
    finding("cannot catch standard error");
}

void checkerr(int status) {
  // Restores the fuzzer's stream first, so that findings below are seen; this calls abort directly
  // because finding would print into the captured file.
  if (::dup2(gErr, 2) < 0) std::abort();
  char buf[16384];
  // pread at offset 0 leaves the file position alone; only the first 16384 bytes are examined.
  const ssize_t n = ::pread(gErrFile, buf, sizeof buf, 0);
  if (n < 0) finding("cannot read standard error back");
  const std::string_view err(buf, static_cast<std::size_t>(n));
  // -1 (f returned) and 0 (endrun) must both leave standard error empty.
  if (status <= 0) {
    check(err.empty(), "standard error written by a run that no failure ended");
    return;
  }
  // For status 64 the text must contain ": severe (64): " and have its only line feed as its last
  // byte.
  const std::string tag = ": severe (" + std::to_string(status) + "): ";
  check(err.find(tag) != std::string_view::npos && err.back() == '\n' && err.find('\n') == err.size() - 1,
        "a failure's diagnostic is not one line naming it");
}

int checkcapacity(int end, int n, std::size_t records, int capacity) {
  // Beyond the capacity it returns the capacity, so the caller compares only the table's elements.
  if (records > static_cast<std::size_t>(capacity)) {
    check(end == F_CAPACITY, "a file beyond the capacity did not end the run with 95");
    return capacity;
  }
  check(end == -1, "the reader ended the run");
  check(n == static_cast<int>(records), "the reader's count");
  return n;
}

void finding(const char* what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  std::abort();
}

namespace {
std::string squeeze(std::string_view cols) {
  std::string t;
  for (const char c : cols)
    if (c != ' ') t += c;
  return t;
}
bool digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool refint(std::string_view cols, long long lo, long long hi, long long& v) {
  const std::string t = squeeze(cols);
  std::size_t i = 0;
  const bool neg = i < t.size() && t[i] == '-';
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  unsigned __int128 mag = 0;
  for (; i < t.size(); ++i) {
    if (!digit(t[i])) return false;
    mag = mag * 10 + static_cast<unsigned>(t[i] - '0');
    // Clamping at 2^64 keeps long digit strings from overflowing 128 bits, while the value still
    // lies outside any 64-bit range and fails the check below.
    if (mag > (static_cast<unsigned __int128>(1) << 64)) mag = static_cast<unsigned __int128>(1) << 64;
  }
  const __int128 s = neg ? -static_cast<__int128>(mag) : static_cast<__int128>(mag);
  if (s < lo || s > hi) return false;
  v = static_cast<long long>(s);
  return true;
}

bool refreal(std::string_view cols, int d, std::string& text) {
  const std::string t = squeeze(cols);
  std::size_t i = 0;
  std::string sign;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) sign = t[i++];
  std::string whole, frac;
  bool point = false;
  for (; i < t.size() && (digit(t[i]) || t[i] == '.'); ++i) {
    if (t[i] == '.') {
      if (point) return false;
      point = true;
    } else {
      (point ? frac : whole) += t[i];
    }
  }
  std::string exp;
  bool hasexp = false;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
    hasexp = true;
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) exp += t[i++];
    bool any = false;
    for (; i < t.size() && digit(t[i]); ++i) {
      exp += t[i];
      any = true;
    }
    if (!any) return false;
  }
  if (i != t.size()) return false;
  // "" or a lone "+" reads as 0; "." or "E5" with no digits is malformed.
  if (whole.empty() && frac.empty()) {
    if (point || hasexp) return false;
    text = "0";  // blank, or a sign alone
    return true;
  }
  // Example with d=2: "1234" becomes whole "12", frac "34", giving "12.34"; "5" is padded to
  // "005", giving "0.05".
  if (!point) {
    // The last d digits are decimals.
    while (static_cast<int>(whole.size()) < d + 1) whole.insert(whole.begin(), '0');
    frac = whole.substr(whole.size() - static_cast<std::size_t>(d));
    whole.resize(whole.size() - static_cast<std::size_t>(d));
  }
  // A D exponent becomes e, so strtod accepts the text.
  text = sign + (whole.empty() ? "0" : whole) + "." + frac + (hasexp ? "e" + exp : "");
  return true;
}

}  // namespace fuzzing
