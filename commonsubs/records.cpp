// Channels of the record layer: the console and numbered channels bound to
// files, their buffers, the open modes with the pending cut, stepping back,
// the end of a run and run-ending failures. Formatting lives in
// records_lines.cpp and records_fields.*; nothing here formats a field.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "records.h"

namespace {

constexpr int kBufSize = 1 << 20;
// Longest record a layout can produce or consume, with its line feed.
constexpr int kMaxRecord = rec::kMaxFields * rec::kMaxTextWidth + 1;
static_assert(kMaxRecord <= kBufSize);
constexpr int kPathMax = 8192;

enum class State { idle, reading, writing };

struct Channel {
  int fd = -1;
  bool open = false;
  bool writable = false;
  bool regular = false;
  bool pendingcut = false;
  bool locked = false;     // holds the file's lock (an output regular file)
  bool stdinown = false;   // reads standard input's own file or pipe (below)
  dev_t dev = 0;           // the open file, to know it again
  ino_t ino = 0;
  State state = State::idle;
  // Buffer: reading holds file bytes [bufpos, bufpos+end) with the next
  // unread byte at beg; writing holds bytes [0, end) due at file offset bufpos.
  char* buf = nullptr;
  int beg = 0;
  int end = 0;
  long long bufpos = 0;
  bool eof = false;
  long long recstart = 0;  // file offset of the last record read
  long line = 0;           // records read so far
  int openfail = 0;        // failure of the last opench, while closed after it
  int namelen = 0;
  char name[kPathMax] = {};
  char path[kPathMax] = {};
};

// Index 0 standard input, 1..4 numbered channels, 5 standard output; in large
// pages where the system offers them.
alignas(1 << 21) char gBuffers[6][kBufSize];
const bool gLargeBuffers = (rec::largepages(gBuffers, sizeof gBuffers), true);
Channel gChan[6];
char gLongLine[kMaxRecord];  // the readable head of a line longer than a buffer

// A pipe whose reader has gone refuses the write (EPIPE), and a file that
// would pass the file-size limit (ulimit -f) refuses it too (EFBIG): either
// ends the run with 38 and the system's reason like any refused write,
// standard output included, rather than the process dying silently of
// SIGPIPE or SIGXFSZ. Set before main, so before any write.
const bool gWriteSignalsIgnored = [] {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  ::sigemptyset(&sa.sa_mask);
  return ::sigaction(SIGPIPE, &sa, nullptr) == 0 && ::sigaction(SIGXFSZ, &sa, nullptr) == 0;
}();

int slot(int ch) {
  if (ch == kStdin) return 0;
  if (ch == kStdout) return 5;
  if (ch >= 1 && ch <= kChannels) return ch;
  return -1;
}

[[gnu::always_inline]] inline Channel& chan(int idx) {
  Channel& c = gChan[idx];
  if (!c.buf) {
    c.buf = gBuffers[idx];
    if (idx == 0) {
      c.fd = 0;
      c.open = true;
      std::strcpy(c.path, "/dev/stdin");
    } else if (idx == 5) {
      c.fd = 1;
      c.open = true;
      c.writable = true;
      std::strcpy(c.path, "/dev/stdout");
    }
  }
  return c;
}

// A channel's lanes back into the channel: for output its end of buffered
// text, for input its position, the start of the last line read and the count
// of lines; and no lane until the next record through the channel's own code
// opens one again.
void park(Channel& c) {
  const int idx = static_cast<int>(&c - gChan);
  if (idx < 1 || idx > kChannels) return;
  rec::Lane& out = rec::gLanes[idx];
  if (out.limit) {
    c.end = static_cast<int>(out.next - c.buf);
    out = rec::Lane{};
  }
  rec::InLane& in = rec::gInLanes[idx];
  if (in.end) {
    c.beg = static_cast<int>(in.next - c.buf);
    if (in.count > 0) {
      c.recstart = c.bufpos + (in.last - c.buf);
      c.line += in.count;
    }
    in = rec::InLane{};
  }
}

// Writes the whole buffer out; returns 0, or the system's error number.
int drain(Channel& c) {
  park(c);
  int done = 0;
  while (done < c.end) {
    const ssize_t n = ::write(c.fd, c.buf + done, static_cast<size_t>(c.end - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<int>(n);
  }
  c.bufpos += c.end;
  c.end = 0;
  return 0;
}

void flushchan(int idx, Channel& c);

// Switches a channel to writing at its logical position; returns 0, or the
// system's error number.
int startwriting(Channel& c) {
  park(c);
  if (c.state == State::writing) return 0;
  if (c.state == State::reading) {
    const long long pos = c.bufpos + c.beg;
    if (::lseek(c.fd, pos, SEEK_SET) < 0) return errno;
    c.bufpos = pos;
  }
  c.beg = c.end = 0;
  c.state = State::writing;
  return 0;
}

// Reads one line. Returns 0 with the line (without its line feed), kEOF when
// no line is left, or F_READ with err set to the system's error number.
int readline(int idx, Channel& c, std::string_view& line, int& err) {
  park(c);
  if (c.state == State::writing) {
    flushchan(idx, c);
    c.state = State::idle;
  }
  if (c.state == State::idle) {
    c.beg = c.end = 0;
    c.eof = false;
    c.state = State::reading;
  }
  bool toolong = false;  // the head of this line is kept in gLongLine
  int kept = 0;
  long long start = c.bufpos + c.beg;
  for (;;) {
    const char* from = c.buf + c.beg;
    const void* lf = rec::findlf(from, c.buf + c.end);
    if (lf || (c.eof && (c.beg < c.end || toolong))) {
      const int len = lf ? static_cast<int>(static_cast<const char*>(lf) - from) : c.end - c.beg;
      c.recstart = start;
      c.beg += lf ? len + 1 : len;
      if (toolong) {
        line = std::string_view(gLongLine, static_cast<size_t>(kept));
      } else {
        line = std::string_view(from, static_cast<size_t>(len));
      }
      return 0;
    }
    if (c.eof) {
      c.recstart = c.bufpos + c.beg;
      return kEOF;
    }
    if (toolong) {
      c.bufpos += c.end;  // the rest of an over-long line is skipped
      c.beg = c.end = 0;
    } else if (c.beg > 0) {
      std::memmove(c.buf, c.buf + c.beg, static_cast<size_t>(c.end - c.beg));
      c.bufpos += c.beg;
      c.end -= c.beg;
      c.beg = 0;
    }
    if (c.end == kBufSize) {
      // A line longer than the buffer: keep its head, skip the rest.
      std::memcpy(gLongLine, c.buf, sizeof gLongLine);
      kept = static_cast<int>(sizeof gLongLine);
      toolong = true;
      c.bufpos += c.end;
      c.beg = c.end = 0;
    }
    const ssize_t n = ::read(c.fd, c.buf + c.end, static_cast<size_t>(kBufSize - c.end));
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return F_READ;
    }
    if (n == 0) c.eof = true;
    c.end += static_cast<int>(n);
  }
}

void closeall() {
  for (int idx = 0; idx < 6; ++idx) {
    Channel& c = gChan[idx];
    if (c.state == State::writing && c.fd >= 0) drain(c);
    if (idx >= 1 && idx <= kChannels && c.open) ::close(c.fd);
  }
#ifdef DNA_FUZZ
  // The fuzz target goes on with its next input: every channel as at the
  // start of a run.
  for (Channel& c : gChan) c = Channel{};
  for (rec::Lane& l : rec::gLanes) l = rec::Lane{};
  for (rec::InLane& l : rec::gInLanes) l = rec::InLane{};
#endif
}

// The process ends with status: a fuzz target takes the end back instead.
[[noreturn]] void endprocess(int status, bool flushstdio) {
#ifdef DNA_FUZZ
  rec::fuzzend(status);
#endif
  if (flushstdio) std::exit(status);
  std::_Exit(status);
}

void writeerr(const char* s) {
  size_t n = std::strlen(s);
  while (n > 0) {
    const ssize_t k = ::write(2, s, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return;
    }
    s += k;
    n -= static_cast<size_t>(k);
  }
}

// A run-ending failure: standard output flushed first, so that both streams
// read in order; then the line of the system error that came with the failure
// (syserr, when not 0) and the diagnostic; every channel flushed and closed.
[[noreturn]] void failwith(int failure, int syserr, const char* unit, const char* path, long line, int col) {
  if (gChan[5].state == State::writing) drain(gChan[5]);  // a failure to do so is not this one's
  char msg[kPathMax + 512];
  const char* tag = program_invocation_short_name;
  if (syserr) {
    std::snprintf(msg, sizeof msg, "%s: system error: %s\n", tag, std::strerror(syserr));
    writeerr(msg);
  }
  int n = std::snprintf(msg, sizeof msg, "%s: severe (%d): %s, unit %s, file %s", tag, failure,
                        failuremessage(failure), unit, path);
  if (line > 0 && n > 0 && n < static_cast<int>(sizeof msg)) {
    n += std::snprintf(msg + n, sizeof msg - static_cast<size_t>(n), ", line %ld", line);
    if (col > 0 && n < static_cast<int>(sizeof msg))
      n += std::snprintf(msg + n, sizeof msg - static_cast<size_t>(n), ", column %d", col);
  }
  if (n >= 0 && n < static_cast<int>(sizeof msg) - 1) {
    msg[n] = '\n';
    msg[n + 1] = 0;
  }
  writeerr(msg);
  closeall();
  endprocess(failure, false);
}

// A run-ending failure of a channel, with the system's error number behind it
// (0 for none).
[[noreturn]] void failchan(int failure, int ch, int syserr, long line = 0, int col = 0) {
  const int idx = slot(ch);
  char unit[16];
  std::snprintf(unit, sizeof unit, "%d", ch);
  const char* path = idx >= 0 && gChan[idx].path[0] ? gChan[idx].path : "(none)";
  failwith(failure, syserr, unit, path, line, col);
}

void flushchan(int idx, Channel& c) {
  if (c.state != State::writing) return;
  if (const int err = drain(c)) failchan(F_WRITE, idx == 5 ? kStdout : idx, err);
}

int trimmed(std::string_view name, std::string_view& out) {
  std::size_t a = 0, b = name.size();
  while (a < b && name[a] == ' ') ++a;
  while (b > a && name[b - 1] == ' ') --b;
  out = name.substr(a, b - a);
  if (out.empty() || out.find('\0') != std::string_view::npos) return F_NAME;
  if (out.size() >= static_cast<std::size_t>(kPathMax) / 2) return F_NAME;
  return 0;
}

// The name's full path, for messages only: the working directory joined with
// a relative name (the name alone when the working directory is unknown).
void fullpath(std::string_view name, char* path) {
  path[0] = 0;
  const std::size_t room = kPathMax - name.size() - 2;  // names hold at most kPathMax / 2
  if ((name.empty() || name[0] != '/') && ::getcwd(path, room)) std::strcat(path, "/");
  else path[0] = 0;
  std::strncat(path, name.data(), name.size());
}

// Whether name is a regular file, or names nothing yet: only such a file is
// opened for reading and writing. A named pipe or a device is opened for the
// one direction its mode serves, so that the program waits for a pipe's
// other end as any reader or writer does: holding both ends, it would never
// see the end of a pipe it reads, nor the reader of a pipe it writes leave.
bool regularfile(const char* name) {
  struct stat st {};
  return ::stat(name, &st) != 0 || S_ISREG(st.st_mode);
}

// The errors of a read-write open that say only that the file may not be
// written (permissions, a read-only file system, a program being run, the
// immutable or append-only attribute, a folder): an input opened in mode
// existing is then read all the same. Any other error is the open's failure.
bool writerefused(int err) {
  return err == EACCES || err == EPERM || err == EROFS || err == ETXTBSY || err == EISDIR;
}

int openfailure(int err, Mode mode) {
  switch (err) {
    case EACCES:
    case EPERM:
      return F_ACCESS;
    case EEXIST:
      return F_EXISTS;
    case ENOENT:
      return mode == Mode::OLD ? F_NOTFOUND : F_OPEN;
    case ENAMETOOLONG:
      return F_NAME;
    default:
      return F_OPEN;
  }
}

// Whether the standard stream fd is the file st describes (the same device and
// inode: /dev/stdout, /dev/fd/1 or the file's own name).
bool streamfile(int fd, const struct stat& st) {
  struct stat s {};
  return ::fstat(fd, &s) == 0 && s.st_dev == st.st_dev && s.st_ino == st.st_ino;
}

// An input that is standard input's own file or pipe (/dev/stdin, /dev/fd/0)
// goes on where the answers ended: it takes over what the dialogue read ahead
// and reads on after it (a file from the position those bytes end at).
void takestdin(Channel& c) {
  Channel& in = chan(0);
  const int left = in.state == State::reading ? in.end - in.beg : 0;
  std::memcpy(c.buf, in.buf + in.beg, static_cast<std::size_t>(left));
  const off_t at = ::lseek(0, 0, SEEK_CUR);  // a pipe or a terminal has no position
  if (at >= 0 && ::lseek(c.fd, at, SEEK_SET) >= 0) c.bufpos = at - left;
  else c.bufpos = in.bufpos + in.beg;
  c.beg = 0;
  c.end = left;
  c.eof = false;
  c.state = State::reading;
  c.stdinown = true;
  in.bufpos += in.beg;
  in.beg = in.end = 0;
}

// ... and closed, hands back what it read ahead in turn, so that the answers
// after it are read whole. (No program reads an answer while such an input
// is open.)
void givebackstdin(Channel& c) {
  Channel& in = chan(0);
  const int left = c.state == State::reading ? c.end - c.beg : 0;
  std::memcpy(in.buf, c.buf + c.beg, static_cast<std::size_t>(left));
  const off_t at = ::lseek(c.fd, 0, SEEK_CUR);
  if (at >= 0) ::lseek(0, at, SEEK_SET);
  in.bufpos = c.bufpos + c.beg;
  in.beg = 0;
  in.end = left;
  in.eof = false;
  in.state = State::reading;
  c.stdinown = false;
}

// Waits until no other run holds the output file, and holds it until the
// channel closes: two runs writing one file take turns rather than mixing
// their records. The wait is said once on standard error. A file this run
// holds on another channel already is not waited for; on a file system
// without locks the file is written as it is.
void lockoutput(int ch, Channel& c) {
  for (int k = 1; k <= kChannels; ++k) {
    const Channel& o = gChan[k];
    if (k != ch && o.open && o.locked && o.dev == c.dev && o.ino == c.ino) return;
  }
  if (::flock(c.fd, LOCK_EX | LOCK_NB) == 0) {
    c.locked = true;
    return;
  }
  if (errno != EWOULDBLOCK) return;
  flushchan(5, chan(5));  // the dialogue so far, then the line of the wait
  char msg[kPathMax + 128];
  std::snprintf(msg, sizeof msg, "%s: waiting for %s, which another run is writing\n", program_invocation_short_name,
                c.path);
  writeerr(msg);
  while (::flock(c.fd, LOCK_EX) != 0)
    if (errno != EINTR) return;
  c.locked = true;
}

// Cuts a reused output file back to pos, where its first record starts, before
// that record's bytes are written; a file not longer than that is left alone,
// so it never holds bytes no record wrote.
void cutback(int ch, Channel& c, long long pos) {
  struct stat st {};
  if (::fstat(c.fd, &st) != 0) failchan(F_WRITE, ch, errno);
  if (st.st_size > pos && ::ftruncate(c.fd, pos) != 0) failchan(F_WRITE, ch, errno);
}

}  // namespace

const char* failuremessage(int failure) {
  switch (failure) {
    case F_ACCESS: return "permission to access file denied";
    case F_EXISTS: return "cannot overwrite existing file";
    case F_BACKSPACE: return "BACKSPACE error";
    case F_ENDFILE: return "end-of-file during read";
    case F_CLOSE: return "CLOSE error";
    case F_NOTFOUND: return "file not found";
    case F_OPEN: return "open failure";
    case F_WRITE: return "error during write";
    case F_READ: return "error during read";
    case F_NAME: return "file name specification error";
    case F_SYNTAX: return "syntax error in free-format integer";
    case F_CONVERT: return "input conversion error";
    case F_CAPACITY: return "capacity exceeded";
    default: return "unknown failure";
  }
}

int opench(int ch, std::string_view name, Mode mode) {
  if (ch < 1 || ch > kChannels) return F_OPEN;
  Channel& c = chan(ch);
  std::string_view nm;
  const int bad = trimmed(name, nm);
  if (c.open && !bad && nm == std::string_view(c.name, static_cast<size_t>(c.namelen))) {
    flushchan(ch, c);
    return 0;
  }
  if (c.open) closech(ch);
  c.openfail = 0;
  // Remembered for the messages of a later write to the failed channel.
  if (bad) {
    const std::size_t n = name.size() < kPathMax / 2 ? name.size() : kPathMax / 2;
    fullpath(std::string_view(name.data(), n), c.path);
    c.openfail = F_NAME;
    return F_NAME;
  }
  fullpath(nm, c.path);
  // The name as given, not the full path: a relative name then opens whatever
  // the length of the working directory's path and the permissions of the
  // folders above it.
  std::memcpy(c.name, nm.data(), nm.size());
  c.name[nm.size()] = 0;

  int fd = -1;
  bool writable = true;
  switch (mode) {
    case Mode::OLD: {
      const bool regular = regularfile(c.name);
      if (regular) fd = ::open(c.name, O_RDWR | O_CLOEXEC);
      if (!regular || (fd < 0 && writerefused(errno))) {
        fd = ::open(c.name, O_RDONLY | O_CLOEXEC);
        writable = false;
      }
      break;
    }
    case Mode::NEW:
      fd = ::open(c.name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      break;
    case Mode::UNKNOWN:
      // A named pipe blocks here until its reader comes.
      fd = ::open(c.name, (regularfile(c.name) ? O_RDWR : O_WRONLY) | O_CREAT | O_CLOEXEC, 0666);
      break;
  }
  if (fd >= 0 && fd <= 2) {
    // A standard stream the program was started without: the file must not
    // take its number, or console output and diagnostics would land in it.
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int err = errno;
    ::close(fd);
    fd = high;
    errno = err;
  }
  if (fd < 0) {
    c.openfail = openfailure(errno, mode);
    return c.openfail;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    c.openfail = F_OPEN;
    return F_OPEN;
  }
  // An output that is standard output's or standard error's own file is
  // written through that stream's open file, at its position: after the
  // dialogue so far, which goes out first, and never over it. It is not cut.
  const bool output = mode != Mode::OLD;
  const int stream = !output ? -1 : streamfile(1, st) ? 1 : streamfile(2, st) ? 2 : -1;
  if (stream >= 0) {
    flushchan(5, chan(5));
    const int same = ::fcntl(stream, F_DUPFD_CLOEXEC, 3);
    const int err = errno;
    ::close(fd);
    if (same < 0) {
      c.openfail = openfailure(err, mode);
      return c.openfail;
    }
    fd = same;
  }
  c.fd = fd;
  c.open = true;
  c.writable = writable;
  c.regular = S_ISREG(st.st_mode) && stream < 0;
  c.pendingcut = writable;
  c.locked = false;
  c.dev = st.st_dev;
  c.ino = st.st_ino;
  c.state = State::idle;
  c.beg = c.end = 0;
  c.bufpos = 0;
  c.eof = false;
  c.recstart = 0;
  c.line = 0;
  c.namelen = static_cast<int>(nm.size());
  if (output && c.regular) lockoutput(ch, c);
  if (!output && streamfile(0, st)) takestdin(c);
  return 0;
}

void closech(int ch) {
  if (ch < 1 || ch > kChannels) return;
  Channel& c = chan(ch);
  c.openfail = 0;
  if (!c.open) return;
  park(c);
  flushchan(ch, c);
  if (c.stdinown) givebackstdin(c);
  const int fd = c.fd;
  c.open = false;
  c.locked = false;
  c.fd = -1;
  c.state = State::idle;
  c.namelen = 0;
  if (::close(fd) != 0) failchan(F_CLOSE, ch, errno);
}

void backrec(int ch) {
  const int idx = slot(ch);
  if (idx < 1 || idx > kChannels) return;
  Channel& c = chan(idx);
  park(c);
  if (!c.open || c.state != State::reading) return;
  if (c.recstart >= c.bufpos && c.recstart <= c.bufpos + c.end) {
    c.beg = static_cast<int>(c.recstart - c.bufpos);
  } else {
    if (::lseek(c.fd, c.recstart, SEEK_SET) < 0) failchan(F_BACKSPACE, ch, errno);
    c.bufpos = c.recstart;
    c.beg = c.end = 0;
    c.eof = false;
  }
  if (c.line > 0 && !(c.eof && c.beg == c.end)) --c.line;
}

void endrun() {
  for (int idx = 1; idx <= kChannels; ++idx) closech(idx);
  flushchan(5, chan(5));
#ifdef DNA_FUZZ
  closeall();
#endif
  endprocess(0, true);
}

void failrun(int failure, int ch, long line, int col) { failchan(failure, ch, 0, line, col); }

void capacityfail(int ch, long line) { failrun(F_CAPACITY, ch, line); }

void getint(std::string_view text, std::int32_t& value) {
  const int st = rec::getintfree(text, value);
  if (st == 0) return;
  char shown[128];
  const std::size_t n = text.size() < 100 ? text.size() : 100;
  std::snprintf(shown, sizeof shown, "\"%.*s\"", static_cast<int>(n), text.data());
  failwith(st, 0, "internal", shown, 0, 0);
}

namespace rec {

Lane gLanes[5];
InLane gInLanes[5];

char* reservecall(int ch, int total) {
  const int idx = slot(ch);
  if (idx <= 0) failrun(F_WRITE, ch);
  Channel& c = chan(idx);
  if (!c.open) failrun(c.openfail ? c.openfail : F_WRITE, ch);
  if (!c.writable) failrun(F_WRITE, ch);
  if (const int err = startwriting(c)) failchan(F_WRITE, ch, err);
  if (total > kBufSize - c.end) flushchan(idx, c);
  return c.buf + c.end;
}

void commitcall(int ch, int total) {
  const int idx = slot(ch);
  Channel& c = gChan[idx];
  c.end += total;
  if (c.pendingcut) {
    // The first record of this opening, which starts total bytes back: the
    // file ends with this opening's records from now on.
    c.pendingcut = false;
    if (c.regular) cutback(ch, c, c.bufpos + c.end - total);
  }
  if (idx >= 1 && idx <= kChannels) gLanes[idx] = Lane{c.buf + c.end, c.buf + kBufSize};
}

void put(int ch, const Plan& p, const Item* items) {
  const int len = reclen(p, items);
  const int total = len + (p.open ? 0 : 1);
  char* out = reserve(ch, total);
  format(out, p, items);
  if (!p.open) out[len] = '\n';
  commit(ch, total);
}

int nextlinecall(int ch, bool endrun, std::string_view& line) {
  const int idx = slot(ch);
  if (idx < 0 || idx == 5) {
    if (endrun) failrun(F_READ, ch);
    return F_READ;
  }
  Channel& c = chan(idx);
  if (!c.open) {
    const int st = c.openfail ? c.openfail : F_READ;
    if (endrun) failrun(st, ch);
    return st;
  }
  if (idx == 0) flushchan(5, chan(5));  // a prompt is out before its answer is read
  int err = 0;
  const int st = readline(idx, c, line, err);
  if (st != 0) {
    // Taken up, the system's error goes with the status; it ends the run only here.
    if (endrun) failchan(st == kEOF ? F_ENDFILE : st, ch, err, c.line + 1);
    return st;
  }
  ++c.line;
  if (idx >= 1 && idx <= kChannels) gInLanes[idx] = InLane{c.buf + c.beg, c.buf + c.end};
  return 0;
}

void convertfail(int ch, int col) {
  Channel& c = gChan[slot(ch)];
  park(c);
  failrun(F_CONVERT, ch, c.line, col);
}

int get(int ch, bool endrun, const Plan& p, Item* items) {
  std::string_view line;
  if (const int st = nextline(ch, endrun, line)) return st;
  int col = 0;
  const int sc = scan(line, p, items, col);
  if (sc != 0 && endrun) convertfail(ch, col);
  return sc;
}

void flushout() { flushchan(5, chan(5)); }

void largepages(void* table, std::size_t bytes) {
  const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(table) + page - 1) & ~(page - 1);
  const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(table) + bytes) & ~(page - 1);
  // A refusal (no such pages, a kernel without them) costs only speed.
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace rec

void putformatted(int ch, const char* text, int len) {
  // Piece by piece, each filling the room the buffer has. No text is no
  // record: a reused file is not cut for it.
  if (len <= 0) return;
  do {
    rec::reservecall(ch, 0);  // the checks of a record; the channel is writing
    const int idx = slot(ch);
    Channel& c = gChan[idx];
    if (c.end == kBufSize) flushchan(idx, c);
    const int piece = len < kBufSize - c.end ? len : kBufSize - c.end;
    std::memcpy(c.buf + c.end, text, static_cast<std::size_t>(piece));
    rec::commitcall(ch, piece);
    text += piece;
    len -= piece;
  } while (len > 0);
}
