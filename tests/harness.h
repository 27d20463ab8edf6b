// Runs a built program as a child process in a folder of its own, with a given
// standard input, and gives back its exit status, standard output and error.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace harness {

struct Run {
  int status = -1;  // exit status; 128 + signal number when killed by a signal
  bool timedout = false;  // killed after the time allowed
  std::string out;
  std::string err;
};

// A fresh, empty temporary folder.
std::string tempdir();
// With mergeerr, standard error goes into out as well, in the order the two
// streams were written. The child is killed after two minutes: a hang fails.
Run runprog(const std::string& bin, const std::string& dir, const std::string& input,
            const std::vector<std::string>& args = {}, bool mergeerr = false);

// The same with the standard streams and the time allowed chosen.
struct Options {
  std::string input;         // standard input's bytes
  std::string stdinfrom;     // ... or this file (a named pipe, say) when not empty
  std::string stdoutto;      // standard output to this file (/dev/full, say) rather than caught
  bool closein = false;      // start the program with a standard stream closed
  bool closeout = false;
  bool closeerr = false;
  std::vector<std::string> args;
  bool mergeerr = false;
  int uid = -1;              // run as this user and group (from root)
  int seconds = 120;         // killed after this long
  long aslimitkb = 0;        // above 0: the address-space limit, as ulimit -v sets it
  long datalimitkb = 0;      // above 0: the data-segment limit, as ulimit -d sets it
  bool softlimits = false;   // set those two as ulimit -S does: the soft limit alone
};
Run runwith(const std::string& bin, const std::string& dir, const Options& o);

// The same run started in the background: the test may look at it while it
// runs (running) before it collects its end (finish). A run not finished is
// killed at the end of scope.
struct Started {
  int pid = -1;
  std::string io;    // folder of its standard streams
  std::chrono::steady_clock::time_point deadline;
  int ws = 0;        // wait status, once it has ended
  bool ended = false;
  Started(const std::string& bin, const std::string& dir, const Options& o);
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  ~Started();
  // Waits up to ms milliseconds for the end: true while it still runs.
  bool running(int ms);
  // Waits for the end, killing the program at its deadline.
  Run finish();
};

std::string readfile(const std::string& path);
void writefile(const std::string& path, const std::string& content);
bool exists(const std::string& path);
// Copies every regular file of one folder into another.
void copyfiles(const std::string& from, const std::string& to);

// Makes a named pipe.
void makefifo(const std::string& path);

// A child process at one end of a named pipe, which it makes unless the pipe
// is there already, and opens as soon as it starts. A program that never opens the other end
// leaves it waiting in its open: waited() gives up after a time limit rather
// than waiting for ever. Killed if still running at the end of scope.
struct PipeEnd {
  int pid = -1;
  std::string path;
  const char* role;  // "writer" or "reader", for messages
  PipeEnd(const std::string& path, const char* role);
  ~PipeEnd();
  PipeEnd(const PipeEnd&) = delete;
  PipeEnd& operator=(const PipeEnd&) = delete;
  // Empty when the child has ended within the seconds given (it ends once the
  // program has opened the pipe and closed it again); else what went wrong,
  // and the child is killed.
  std::string waited(int seconds);
  void stop();
};

// Writes the lines of `block` over and over into its pipe once a reader opens
// it: `lines` lines in all (a last line without a line feed counts as one),
// then it closes the pipe; with lines below 0, until the reader leaves.
struct Feed : PipeEnd {
  Feed(const std::string& path, const std::string& block, long long lines);
};
// The lines of a text, as Feed counts them.
long long linesof(const std::string& text);

// Copies what its pipe carries into the file `to`: all of it, until the
// writer closes the pipe, or only its first `most` bytes, after which it
// closes the pipe (a reader that leaves early).
struct Drain : PipeEnd {
  Drain(const std::string& path, const std::string& to, long most = -1);
};

// A fresh temporary folder, removed with everything in it at the end of scope.
struct Folder {
  std::string dir = tempdir();
  Folder() = default;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder();
  std::string operator/(const std::string& name) const { return dir + "/" + name; }
};

}  // namespace harness
