/*
 * Runs programs under test as child processes and plays the far end of named pipes for them.
 * Started forks, points the child's standard streams at files in a private io folder (or at chosen
 * files), drops privileges, applies memory limits and execs; finish polls until the deadline,
 * kills on overrun and reads the captured files back, and runprog and runwith are one-shot
 * wrappers around it. PipeEnd children fork at construction: Feed writes repeated lines into a
 * pipe, Drain copies a pipe into a file, and waited and stop poll or kill and reap them.
 * Destructors kill unreaped children and remove temporary folders.
 */
#include "harness.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace harness {

std::string tempdir() {
  // mkdtemp rewrites the trailing XXXXXX in place, so the string's own writable buffer is passed
  // and comes back as the created folder's name.
  std::string tmpl = (std::filesystem::temp_directory_path() / "dnatest-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

std::string readfile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened yields an empty string rather than an error.
  s << f.rdbuf();
  return s.str();
}

void writefile(const std::string& path, const std::string& content) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << content;
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

void copyfiles(const std::string& from, const std::string& to) {
  for (const auto& e : std::filesystem::directory_iterator(from))
    if (e.is_regular_file()) std::filesystem::copy_file(e.path(), std::filesystem::path(to) / e.path().filename());
}

Folder::~Folder() { std::filesystem::remove_all(dir); }

void makefifo(const std::string& path) {
  if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed: " + path);
}

PipeEnd::PipeEnd(const std::string& p, const char* what) : path(p), role(what) {
  struct stat st {};
  // An existing FIFO is reused; a path that exists as anything else makes mkfifo fail, so the
  // constructor throws.
  if (::stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) makefifo(path);
}

std::string PipeEnd::waited(int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (pid > 0) {
    const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
    // A waitpid error other than an interruption also counts as ended, so a child that can no
    // longer be waited for cannot keep the loop spinning.
    if (done == pid || (done < 0 && errno != EINTR)) {
      pid = -1;
    } else if (std::chrono::steady_clock::now() > until) {
      stop();
      return std::string("the ") + role + " of the named pipe " + path + " still waited after " +
             std::to_string(seconds) + " s: the program never opened it, or never closed it";
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  return "";
}

void PipeEnd::stop() {
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);  // pid is a child's: the constructor threw otherwise
  // Reaping after the kill leaves no zombie; only an interrupted wait is retried.
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid = -1;
}

PipeEnd::~PipeEnd() { stop(); }

long long linesof(const std::string& text) {
  // "a\nb" counts 1 + 1 = 2, "a\nb\n" counts 2, and "" counts 0.
  return std::count(text.begin(), text.end(), '\n') + (!text.empty() && text.back() != '\n');
}

Feed::Feed(const std::string& pipe, const std::string& block, long long lines) : PipeEnd(pipe, "writer") {
  pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid > 0) return;
  ::signal(SIGPIPE, SIG_IGN);  // the reader may leave early: that ends the writing
  // Opening a FIFO for writing blocks until a reader opens it; if the open fails, fd is negative
  // and the loop below writes nothing.
  const int fd = ::open(path.c_str(), O_WRONLY);
  const auto put = [fd](const char* p, std::size_t n) {
    while (n > 0) {
      const ssize_t k = ::write(fd, p, n);
      if (k < 0 && errno == EINTR) continue;
      // A write of 0 bytes or an error such as EPIPE after the reader leaves ends the child with
      // status 0.
      if (k <= 0) ::_exit(0);
      p += k;
      n -= static_cast<std::size_t>(k);
    }
  };
  const long long perblock = linesof(block);
  // With lines below 0 only a failed write ends this loop; an empty block (perblock 0) writes
  // nothing.
  for (long long left = lines; fd >= 0 && perblock > 0 && (lines < 0 || left > 0); left -= perblock) {
    std::size_t end = block.size();
    if (lines >= 0 && left < perblock) {  // the first `left` lines of the block
      end = 0;
      for (long long k = 0; k < left; ++k) end = block.find('\n', end) + 1;
    }
    put(block.data(), end);
  }
  ::_exit(0);
}

Drain::Drain(const std::string& pipe, const std::string& to, long most) : PipeEnd(pipe, "reader") {
  pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid > 0) return;
  const int in = ::open(path.c_str(), O_RDONLY);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char buf[65536];
  long left = most;  // -1: no limit
  while (in >= 0 && out >= 0 && left != 0) {
    // Each read asks for at most what is left, so most = 70000 reads 65536 bytes, then 4464, then
    // stops.
    const long want = left < 0 || left > static_cast<long>(sizeof buf) ? static_cast<long>(sizeof buf) : left;
    const ssize_t n = ::read(in, buf, static_cast<std::size_t>(want));
    if (n <= 0 || ::write(out, buf, static_cast<std::size_t>(n)) != n) break;
    if (left > 0) left -= n;
  }
  ::_exit(0);
}

Run runprog(const std::string& bin, const std::string& dir, const std::string& input,
            const std::vector<std::string>& args, bool mergeerr) {
  Options o;
  o.input = input;
  o.args = args;
  o.mergeerr = mergeerr;
  return runwith(bin, dir, o);
}

Run runwith(const std::string& bin, const std::string& dir, const Options& o) {
  Started s(bin, dir, o);
  return s.finish();
}

// The memory limits of Options, as ulimit sets them: soft and hard alike,
// or with softlimits the soft one alone. False when one is refused.
static bool setlimits(const Options& o) {
  for (const auto& [resource, kb] : {std::pair{RLIMIT_AS, o.aslimitkb}, std::pair{RLIMIT_DATA, o.datalimitkb}}) {
    if (kb <= 0) continue;
    rlimit lim{};
    if (::getrlimit(resource, &lim) != 0) return false;
    // Casting before multiplying keeps the product in rlim_t rather than long.
    lim.rlim_cur = static_cast<rlim_t>(kb) * 1024;
    // Lowering the hard limit too means the program cannot raise the soft one back.
    if (!o.softlimits) lim.rlim_max = lim.rlim_cur;
    if (::setrlimit(resource, &lim) != 0) return false;
  }
  return true;
}

Started::Started(const std::string& bin, const std::string& dir, const Options& o) {
  // Standard streams go through files beside the working folder, so a large
  // output can never block the child.
  io = tempdir();
  // The input file is written even when stdinfrom replaces it.
  writefile(io + "/stdin", o.input);
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(o.seconds);
  pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid > 0) return;
  // Any setup failure before exec ends the child with 127, which finish reports as the status.
  if (::chdir(dir.c_str()) != 0) ::_exit(127);
  const std::string in = o.stdinfrom.empty() ? io + "/stdin" : o.stdinfrom;
  const std::string outname = o.stdoutto.empty() ? io + "/stdout" : o.stdoutto;
  // Each stream opened above 2 first: this process may itself lack one.
  const auto high = [](int fd) {
    if (fd < 0 || fd > 2) return fd;
    // F_DUPFD returns the lowest free descriptor at or above 3, so the dup2 calls below cannot
    // overwrite one of the other two streams.
    const int h = ::fcntl(fd, F_DUPFD, 3);
    ::close(fd);
    return h;
  };
  const int infd = o.closein ? -1 : high(::open(in.c_str(), O_RDONLY));
  const int out = o.closeout ? -1 : high(::open(outname.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  const int err = o.closeerr ? -1
                  : o.mergeerr ? high(::dup(out))
                               : high(::open((io + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  if ((!o.closein && infd < 0) || (!o.closeout && out < 0) || (!o.closeerr && err < 0)) ::_exit(127);
  const int fds[3] = {infd, out, err};
  for (int k = 0; k < 3; ++k) {
    // A stream the options asked to close stays closed in the program.
    if (fds[k] >= 0) ::dup2(fds[k], k);
    else ::close(k);
  }
  for (const int fd : fds) {
    if (fd >= 0) ::close(fd);
  }
  // The group is changed first, because after setuid the process may no longer be allowed to
  // change it.
  if (o.uid >= 0 && (::setgid(static_cast<gid_t>(o.uid)) != 0 || ::setuid(static_cast<uid_t>(o.uid)) != 0))
    ::_exit(127);
  // The program starts with SIGPIPE as a shell leaves it, whatever this
  // process does with it.
  ::signal(SIGPIPE, SIG_DFL);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(bin.c_str()));
  for (const auto& a : o.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Last before the program starts: this process may already map more.
  if (!setlimits(o)) ::_exit(127);
  ::execv(bin.c_str(), argv.data());
  ::_exit(127);
}

bool Started::running(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!ended) {
    const pid_t done = ::waitpid(pid, &ws, WNOHANG);
    // ws keeps the status that finish decodes.
    if (done == pid) ended = true;
    else if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    else if (std::chrono::steady_clock::now() > until) break;
    else std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return !ended;
}

Run Started::finish() {
  Run r;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // A deadline already past is clamped to 0 ms, so running checks once without waiting.
  if (running(static_cast<int>(std::max<long long>(left.count(), 0)))) {
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &ws, 0) < 0) {
    }
    ended = true;
    r.timedout = true;
  }
  // A child killed by SIGKILL (9) gives 128 + 9 = 137.
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  r.out = readfile(io + "/stdout");
  // With mergeerr no stderr file is created, so err comes back empty.
  r.err = readfile(io + "/stderr");
  return r;
}

Started::~Started() {
  if (!ended) {
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
    }
  }
  // Removes the captured stream files whether or not finish was called.
  std::filesystem::remove_all(io);
}

}  // namespace harness
