// Channels of the record layer: open modes and the pending cut, reopening,
// reading lines, stepping back, and run-ending failures seen from outside.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <thread>

#include "energyfile.h"
#include "harness.h"
#include "records.h"
#include "support.h"

using harness::exists;
using harness::readfile;
using harness::writefile;

namespace {

using harness::Folder;

const std::string kTenLines = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n";

TEST(OpenModes, StatusAndFileAfterwards) {
  struct Case {
    const char* name;
    Mode mode;
    bool exists;
    int status;
    bool existsafter;
  };
  const Case cases[] = {
      {"old missing", Mode::OLD, false, F_NOTFOUND, false},
      {"old existing", Mode::OLD, true, 0, true},
      {"new existing", Mode::NEW, true, F_EXISTS, true},
      {"new missing", Mode::NEW, false, 0, true},
      {"unknown missing", Mode::UNKNOWN, false, 0, true},
      {"unknown existing", Mode::UNKNOWN, true, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    if (c.exists) writefile(f / "a.dat", kTenLines);
    EXPECT_EQ(opench(1, f / "a.dat", c.mode), c.status);
    closech(1);
    EXPECT_EQ(exists(f / "a.dat"), c.existsafter);
    // Opened and closed without a record: an existing file keeps every line.
    if (c.exists) {
      EXPECT_EQ(readfile(f / "a.dat"), kTenLines);
    }
  }
}

TEST(OpenModes, NamesThatCannotNameAFile) {
  Folder f;
  EXPECT_EQ(opench(1, "", Mode::UNKNOWN), F_NAME);
  EXPECT_EQ(opench(1, "      ", Mode::UNKNOWN), F_NAME);
  EXPECT_EQ(opench(1, Text<25>{}.view(), Mode::UNKNOWN), F_NAME);  // never assigned: zero characters
  EXPECT_EQ(opench(1, f.dir, Mode::OLD), F_OPEN);                   // a folder
  EXPECT_EQ(opench(1, f / "nodir/x.dat", Mode::UNKNOWN), F_OPEN);
  EXPECT_FALSE(exists(f / "nodir"));
}

TEST(OpenModes, BlanksAroundTheNameAreDropped) {
  Folder f;
  writefile(f / "a.dat", "x\n");
  ASSERT_EQ(opench(1, "   " + (f / "a.dat") + "   ", Mode::OLD), 0);
  Text<3> t;
  EXPECT_EQ(getrec(1, TAKEUP, "A", t), 0);
  EXPECT_EQ(t, "x");
  closech(1);
}

// Runs fn in a child process: true when it returns 0 within the seconds given
// (a child still running then is killed).
bool finishes(int seconds, const std::function<int()>& fn) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(fn());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int ws = 0;
  while (::waitpid(pid, &ws, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &ws, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(ws) && WEXITSTATUS(ws) == 0;
}

// Lines of a file read on channel 1 to its end, or -1 when it cannot be opened.
int linesof(const std::string& name) {
  if (opench(1, name, Mode::OLD) != 0) return -1;
  Text<4> t;
  int n = 0;
  while (getrec(1, TAKEUP, "A", t) == 0) ++n;
  closech(1);
  return n;
}

TEST(OpenModes, PipesAreReadToTheirEnd) {
  // A named pipe, and a pipe named as process substitution names it
  // (/dev/fd/N): the reader sees the end once every writer has closed.
  Folder f;
  const std::string fifo = f / "seq.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t writer = ::fork();
  if (writer == 0) {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    const bool ok = fd >= 0 && ::write(fd, "A\nC\nG\n", 6) == 6;
    ::_exit(ok && ::close(fd) == 0 ? 0 : 1);
  }
  EXPECT_TRUE(finishes(20, [&] { return linesof(fifo) == 3 ? 0 : 1; })) << "named pipe";
  int ws = 0;
  ::waitpid(writer, &ws, 0);

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "A\nC\n", 4), 4);
  ::close(fds[1]);  // the writer is done
  EXPECT_TRUE(finishes(20, [&] { return linesof("/dev/fd/" + std::to_string(fds[0])) == 2 ? 0 : 1; })) << "/dev/fd";
  ::close(fds[0]);
}

TEST(OpenModes, RelativeNamesOpenInAWorkingDirectoryOfALongPath) {
  // The working directory's path is 4,080 characters long: with a name of 25,
  // the full path would pass the system's limit of 4,096 for a path.
  Folder f;
  std::string dir = f.dir;
  while (dir.size() + 201 < 4080) {
    dir += "/" + std::string(200, 'd');
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  }
  dir += "/" + std::string(4080 - dir.size() - 1, 'e');
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  ASSERT_EQ(dir.size(), 4080u);
  const std::string name = "a-name-of-25-characters.x";
  support::InFolder in(dir);
  writefile(name, "one\ntwo\n");
  EXPECT_EQ(linesof(name), 2);
  EXPECT_EQ(linesof("  " + name + " "), 2);
  ASSERT_EQ(opench(2, "new-" + name, Mode::NEW), 0);
  putrec(2, "A", "written");
  closech(2);
  EXPECT_EQ(readfile("new-" + name), "written\n");
  ::unlink(name.c_str());  // paths of more than 4,096 characters are too long to remove
  ::unlink(("new-" + name).c_str());
}

TEST(PendingCut, ALongerFileHoldsExactlyTheNewRecords) {
  for (Mode m : {Mode::UNKNOWN, Mode::OLD}) {
    Folder f;
    writefile(f / "e.dat", kTenLines);
    ASSERT_EQ(opench(3, f / "e.dat", m), 0);
    for (std::int32_t k = 0; k < 3; ++k) putrec(3, "I8,F16.4", k, 0.5 * k);
    closech(3);
    EXPECT_EQ(readfile(f / "e.dat"),
              "       0          0.0000\n"
              "       1          0.5000\n"
              "       2          1.0000\n");
  }
}

TEST(PendingCut, ACutFileIsShortEvenBeforeItIsClosed) {
  Folder f;
  writefile(f / "e.dat", kTenLines);
  ASSERT_EQ(opench(3, f / "e.dat", Mode::UNKNOWN), 0);
  putrec(3, "A", "a");
  EXPECT_LE(std::filesystem::file_size(f / "e.dat"), 2u);
  closech(3);
  EXPECT_EQ(readfile(f / "e.dat"), "a\n");
}

TEST(Reopen, SameNameAppendsAndFlushes) {
  Folder f;
  writefile(f / "e.dat", kTenLines);
  ASSERT_EQ(opench(3, f / "e.dat", Mode::UNKNOWN), 0);
  putrec(3, "A", "first");
  // The same name, blanks aside: only a flush.
  ASSERT_EQ(opench(3, "  " + (f / "e.dat") + " ", Mode::UNKNOWN), 0);
  EXPECT_EQ(readfile(f / "e.dat"), "first\n");
  putrec(3, "A", "second");
  closech(3);
  EXPECT_EQ(readfile(f / "e.dat"), "first\nsecond\n");
}

TEST(Reopen, AnotherNameClosesTheOldFile) {
  Folder f;
  ASSERT_EQ(opench(3, f / "a.dat", Mode::UNKNOWN), 0);
  putrec(3, "A", "to a");
  ASSERT_EQ(opench(3, f / "b.dat", Mode::UNKNOWN), 0);
  EXPECT_EQ(readfile(f / "a.dat"), "to a\n");
  putrec(3, "A", "to b");
  closech(3);
  closech(3);  // closing a closed channel does nothing
  EXPECT_EQ(readfile(f / "b.dat"), "to b\n");
}

TEST(Output, DollarLeavesTheLineOpen) {
  Folder f;
  ASSERT_EQ(opench(2, f / "o.dat", Mode::NEW), 0);
  putrec(2, "A,$", "ranking..");
  putrec(2, "A", "Done Ranking");
  putrec(2, "A3,1X,I4", "A-T", 12);
  closech(2);
  EXPECT_EQ(readfile(f / "o.dat"), "ranking..Done Ranking\nA-T   12\n");
}

TEST(Records, SixtyFourBitIntegersInAndOut) {
  Folder f;
  ASSERT_EQ(opench(2, f / "i.dat", Mode::NEW), 0);
  const std::int32_t nbp = 1'250'000'000;
  putrec(2, "I10", std::int64_t{4} * nbp);
  putrec<"I10,I4">(2, std::int64_t{4} * nbp, 7);
  putrec(2, "I20,A", INT64_MIN, "|");
  putrec<"I19">(2, INT64_MIN);
  closech(2);
  EXPECT_EQ(readfile(f / "i.dat"),
            "5000000000\n"
            "5000000000   7\n"
            "-9223372036854775808|\n"
            "*******************\n");
  ASSERT_EQ(opench(1, f / "i.dat", Mode::OLD), 0);
  std::int64_t a = 0, b = 0;
  std::int32_t c = 0;
  EXPECT_EQ(getrec(1, TAKEUP, "I10", a), 0);
  EXPECT_EQ(a, 5'000'000'000);
  // Into a 32-bit item the same columns are out of range: failure 64, item 0.
  c = 5;
  EXPECT_EQ(getrec(1, TAKEUP, "I10", c), F_CONVERT);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(getrec(1, TAKEUP, "I20", b), 0);
  EXPECT_EQ(b, INT64_MIN);
  EXPECT_EQ(getrec(1, TAKEUP, "I19", b), F_CONVERT);
  EXPECT_EQ(b, 0);
  closech(1);
}

TEST(Records, TextsOfALengthKnownOnlyAtRunTime) {
  Folder f;
  ASSERT_EQ(opench(2, f / "o.dat", Mode::NEW), 0);
  const std::string name = "ab";
  putrec(2, "A,I4,A", std::string_view(name), 7, std::string_view("xyz"));
  putrec(2, "A,I4,A", std::string_view(), -7, std::string_view("x"));
  closech(2);
  EXPECT_EQ(readfile(f / "o.dat"), "ab   7xyz\n  -7x\n");
}

TEST(Records, FormattedOnceAndCopied) {
  // formatrec gives exactly the bytes putrec<L> writes, and its bound; the
  // texts handed to putformatted land as putrec would have written them, the
  // reused file cut after them.
  char buf[64];
  std::memset(buf, '#', sizeof buf);
  const double e = 1234.5;
  const int n = formatrec<kEnergyRecord>(buf, 12, e);
  EXPECT_EQ(n, 25);
  EXPECT_EQ((formatbound<kEnergyRecord, std::int32_t, double>), 25);
  EXPECT_EQ(std::string(buf, 26), "      12       1234.5000\n#");
  const int m = formatrec<"I8,$">(buf + n, 7);
  EXPECT_EQ(m, 8);
  EXPECT_EQ((formatbound<"I8,$", int>), 8);
  const int k = formatrec<"A3,1X,F8.2">(buf + n + m, "T-A", -0.125);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n + m + k + 1)),
            "      12       1234.5000\n       7T-A    -0.12\n#");

  Folder f;
  writefile(f / "e.dat", kTenLines);
  ASSERT_EQ(opench(3, f / "e.dat", Mode::UNKNOWN), 0);
  putformatted(3, buf, 0);
  EXPECT_EQ(readfile(f / "e.dat"), kTenLines);  // no record yet: not cut
  putformatted(3, buf, n + m + k);
  putrec<kEnergyRecord>(3, 13, e);
  putformatted(3, buf, n);
  closech(3);
  EXPECT_EQ(readfile(f / "e.dat"),
            "      12       1234.5000\n       7T-A    -0.12\n"
            "      13       1234.5000\n      12       1234.5000\n");

  // Several buffers' worth at once, and after a record that left the buffer
  // nearly full.
  std::string many;
  for (int i = 0; i < 150000; ++i) many.append(buf, static_cast<std::size_t>(n));
  ASSERT_EQ(opench(3, f / "many.dat", Mode::NEW), 0);
  putrec(3, "A", "first");
  putformatted(3, many.data(), static_cast<int>(many.size()));
  putformatted(3, many.data(), static_cast<int>(many.size()));
  closech(3);
  EXPECT_TRUE(readfile(f / "many.dat") == "first\n" + many + many);
}

TEST(Records, ReadingAndWritingShareTheChannelsPosition) {
  // Two lines read, then records written from there (the file cut after the
  // first of them), then a read at the end of what was written.
  Folder f;
  writefile(f / "e.dat", kTenLines);
  ASSERT_EQ(opench(1, f / "e.dat", Mode::OLD), 0);
  Text<2> t;
  ASSERT_EQ(getrec(1, TAKEUP, "A", t), 0);
  ASSERT_EQ(getrec(1, TAKEUP, "A", t), 0);
  putrec<"A">(1, "x");
  putrec<"A">(1, "y");
  EXPECT_EQ(getrec(1, TAKEUP, "A", t), kEOF);
  putrec<"A">(1, "z");
  closech(1);
  EXPECT_EQ(readfile(f / "e.dat"), "1\n2\nx\ny\nz\n");
}

TEST(Input, LinesAsTheyStand) {
  // A carriage return is an ordinary character; an empty line reads as
  // blanks; a last line without a line feed is a record; then end of file.
  Folder f;
  writefile(f / "i.dat", "ab\r\n\nxyz");
  ASSERT_EQ(opench(1, f / "i.dat", Mode::OLD), 0);
  Text<3> t;
  EXPECT_EQ(getrec(1, TAKEUP, "A", t), 0);
  EXPECT_EQ(t.view(), "ab\r");
  EXPECT_EQ(getrec(1, TAKEUP, "A", t), 0);
  EXPECT_EQ(t.view(), "   ");
  EXPECT_EQ(getrec(1, TAKEUP, "A", t), 0);
  EXPECT_EQ(t.view(), "xyz");
  EXPECT_EQ(getrec(1, TAKEUP, "A", t), kEOF);
  EXPECT_EQ(t.view(), "xyz");
  EXPECT_EQ(getrec(1, TAKEUP, "A", t), kEOF);
  closech(1);
}

TEST(Input, AnotherOpeningReadsFromItsStart) {
  // Lines taken from a channel's buffer are not taken again after the
  // channel is opened on another file, or on the same one after closing.
  Folder f;
  writefile(f / "a.dat", "a1\na2\na3\n");
  writefile(f / "b.dat", "b1\nb2\n");
  Text<2> t;
  ASSERT_EQ(opench(1, f / "a.dat", Mode::OLD), 0);
  ASSERT_EQ(getrec<"A">(1, TAKEUP, t), 0);
  ASSERT_EQ(getrec<"A">(1, TAKEUP, t), 0);
  ASSERT_EQ(opench(1, f / "b.dat", Mode::OLD), 0);
  EXPECT_EQ(getrec<"A">(1, TAKEUP, t), 0);
  EXPECT_EQ(t, "b1");
  closech(1);
  ASSERT_EQ(opench(1, f / "b.dat", Mode::OLD), 0);
  EXPECT_EQ(getrec(1, TAKEUP, "A", t), 0);
  EXPECT_EQ(t, "b1");
  EXPECT_EQ(getrec<"A">(1, TAKEUP, t), 0);
  EXPECT_EQ(t, "b2");
  EXPECT_EQ(getrec<"A">(1, TAKEUP, t), kEOF);
  closech(1);
}

TEST(Input, DollarConsumesTheWholeLine) {
  Folder f;
  writefile(f / "i.dat", "A-A   1.0\nC-C   2.0\n");
  ASSERT_EQ(opench(1, f / "i.dat", Mode::OLD), 0);
  Text<3> t;
  EXPECT_EQ(getrec(1, TAKEUP, "A3,$", t), 0);
  EXPECT_EQ(t, "A-A");
  EXPECT_EQ(getrec(1, TAKEUP, "A3,$", t), 0);
  EXPECT_EQ(t, "C-C");
  closech(1);
}

TEST(Input, ManyLinesAcrossBufferBoundaries) {
  // Lines of every length from 0 to 40 characters, over several megabytes.
  Folder f;
  std::string content;
  const int kLines = 200000;
  for (int i = 0; i < kLines; ++i) content += std::string(i % 41, 'a' + i % 26) + "\n";
  writefile(f / "i.dat", content);
  ASSERT_EQ(opench(1, f / "i.dat", Mode::OLD), 0);
  Text<40> t;
  int n = 0;
  bool same = true;
  while (getrec(1, TAKEUP, "A", t) == 0) {
    same = same && t == std::string(n % 41, 'a' + n % 26);
    ++n;
  }
  closech(1);
  EXPECT_EQ(n, kLines);
  EXPECT_TRUE(same);
}

TEST(Backrec, StepsBackOverTheRecordJustRead) {
  Folder f;
  writefile(f / "i.dat", "one\ntwo");
  ASSERT_EQ(opench(1, f / "i.dat", Mode::OLD), 0);
  Text<3> t;
  ASSERT_EQ(getrec(1, TAKEUP, "A3,$", t), 0);
  backrec(1);
  ASSERT_EQ(getrec(1, TAKEUP, "A", t), 0);
  EXPECT_EQ(t, "one");
  ASSERT_EQ(getrec(1, TAKEUP, "A", t), 0);
  EXPECT_EQ(t, "two");
  backrec(1);
  ASSERT_EQ(getrec(1, TAKEUP, "A", t), 0);
  EXPECT_EQ(t, "two");
  // After end of file the channel stays at the end.
  EXPECT_EQ(getrec(1, TAKEUP, "A", t), kEOF);
  backrec(1);
  EXPECT_EQ(getrec(1, TAKEUP, "A", t), kEOF);
  backrec(1);
  EXPECT_EQ(getrec(1, TAKEUP, "A", t), kEOF);
  closech(1);
}

TEST(Backrec, OverALineLongerThanAnyBuffer) {
  Folder f;
  const std::string longline = "head" + std::string(3 << 20, 'x');
  writefile(f / "i.dat", longline + "\nnext\n");
  ASSERT_EQ(opench(1, f / "i.dat", Mode::OLD), 0);
  Text<4> t;
  ASSERT_EQ(getrec(1, TAKEUP, "A", t), 0);
  EXPECT_EQ(t, "head");
  backrec(1);
  ASSERT_EQ(getrec(1, TAKEUP, "A", t), 0);
  EXPECT_EQ(t, "head");
  ASSERT_EQ(getrec(1, TAKEUP, "A", t), 0);
  EXPECT_EQ(t, "next");
  closech(1);
}

// ---- run-ending failures and the console, from outside ----

struct Child {
  Folder f;
  harness::Run run(const std::string& input, const std::vector<std::string>& args) {
    return harness::runprog(RECCHILD_BIN, f.dir, input, args);
  }
};

TEST(Console, PromptsAnswersAndEndOfInput) {
  Child c;
  // A name is its first 25 characters; "12 40" in I8 reads 1240; a letter is
  // failure 64 and sets 0; at the end of input every item keeps its value.
  auto r = c.run("eq.par\n12 40\nabc\n       5 and more\n", {"console"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            " name: \n"
            "status       0 got eq.par                   \n"
            "ranking..Done Ranking\n"
            "int    1240       0\n"
            "int       0      64\n"
            "int       5       0\n"
            "int       5      -1\n"
            "status      -1 got eq.par                   \n");
}

TEST(RunEnding, FailuresSeenFromOutside) {
  struct Case {
    const char* name;
    const char* indat;  // in.dat, or null
    std::vector<std::string> args;
    int status;
    std::string err;  // {} stands for the folder
    std::string out;
  };
  const Case cases[] = {
      {"malformed integer", "       1    1.00\nabc\n", {"readnumbers"}, 64,
       "recchild: severe (64): input conversion error, unit 1, file {}/in.dat, line 2, column 1\n", ""},
      {"malformed real", "       1    3.3x\n", {"readnumbers"}, 64,
       "recchild: severe (64): input conversion error, unit 1, file {}/in.dat, line 1, column 9\n", ""},
      {"malformed real, compiled form", "       1    1.00\n       2    3.3x\n", {"readcompiled"}, 64,
       "recchild: severe (64): input conversion error, unit 1, file {}/in.dat, line 2, column 9\n", ""},
      {"end of file, compiled form", "       1    1.00\n", {"readcompiled"}, 24,
       "recchild: severe (24): end-of-file during read, unit 1, file {}/in.dat, line 2\n", ""},
      {"end of file", "a\nb\n", {"readtext"}, 24,
       "recchild: severe (24): end-of-file during read, unit 1, file {}/in.dat, line 3\n", ""},
      {"getint syntax", nullptr, {"getint", "abc"}, 59, "", "said\n"},
      {"getint empty", nullptr, {"getint", "   "}, 24, "", "said\n"},
      {"getint range", nullptr, {"getint", "3000000000"}, 64, "", "said\n"},
      {"getint value", nullptr, {"getint", " 147.9 base-pairs"}, 0, "", "said\nvalue     147\n"},
      {"write after failed open", nullptr, {"write", "nodir/out.dat"}, 30,
       "recchild: severe (30): open failure, unit 3, file {}/nodir/out.dat\n", ""},
      {"write after a name of blanks", nullptr, {"write", "   "}, 43, "", ""},
      {"formatted records after failed open", nullptr, {"writeformatted", "nodir/out.dat"}, 30,
       "recchild: severe (30): open failure, unit 3, file {}/nodir/out.dat\n", ""},
      {"formatted records to a full disk", nullptr, {"writeformatted", "/dev/full"}, 38,
       "recchild: system error: No space left on device\n"
       "recchild: severe (38): error during write, unit 3, file /dev/full\n",
       ""},
      {"full disk", nullptr, {"write", "/dev/full"}, 38,
       "recchild: system error: No space left on device\n"
       "recchild: severe (38): error during write, unit 3, file /dev/full\n",
       ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Child c;
    if (k.indat) writefile(c.f / "in.dat", k.indat);
    auto r = c.run("", k.args);
    EXPECT_EQ(r.status, k.status);
    EXPECT_EQ(r.out, k.out);
    if (!k.err.empty()) {
      std::string want = k.err;
      for (auto p = want.find("{}"); p != std::string::npos; p = want.find("{}"))
        want.replace(p, 2, c.f.dir);
      EXPECT_EQ(r.err, want);
    } else if (k.status != 0) {
      EXPECT_NE(r.err.find("severe (" + std::to_string(k.status) + ")"), std::string::npos) << r.err;
    }
    // Output written before the failure stays in its file.
    if (k.args[0] == "getint") {
      EXPECT_EQ(readfile(c.f / "out.dat"), "kept\n");
    }
  }
}

TEST(RunEnding, OneDiagnosticAfterWhatStandardOutputHeld) {
  // A read error taken up as a status is not reported again by a later,
  // unrelated failure; standard output is out before the diagnostic.
  Child c;
  const auto r = harness::runprog(RECCHILD_BIN, c.f.dir, "", {"readerror"}, true);
  EXPECT_EQ(r.status, 30);
  EXPECT_EQ(r.out, "status      39\n"
                   "recchild: severe (30): open failure, unit 3, file " + c.f.dir + "/nodir/out.dat\n");
}

TEST(RunEnding, ParentFolderThatMayNotBeSearched) {
  // Files open by their relative names; the diagnostic still gives the full path.
  Child c;
  const std::string work = c.f / "work";
  ASSERT_EQ(::mkdir(work.c_str(), 0755), 0);
  writefile(work + "/in.dat", "line\nabc\n");
  ASSERT_EQ(::chmod((work + "/in.dat").c_str(), 0644), 0);
  const auto r = c.run("", {"fromwork"});
  ::chmod(c.f.dir.c_str(), 0700);
  EXPECT_EQ(r.status, 64);
  EXPECT_EQ(r.out, "status       0 read line    \n");
  EXPECT_EQ(r.err, "recchild: severe (64): input conversion error, unit 1, file " + work + "/in.dat, line 2, column 1\n");
}

}  // namespace

namespace {

// The compiled form writes the same bytes as the general one, also for values
// too wide for their fields, ties, signed zeros and values that are not finite.
// The compiled form reads what the general one reads, line by line: the same
// items, statuses and failing columns.
TEST(CompiledRecords, ReadAsTheGeneralForm) {
  const std::string lines =
      "      12       1234.5000\n"
      "     -3       -0.25 trailing\n"
      "     7\n"
      "\n"
      "  1 2 3  1.5E2\n"
      "     abc          1.0\n"
      "       5       1.2.3\n"
      "      99           338\r\n"
      "99999999999999999999999\n"
      "       8";
  harness::Folder f;
  writefile(f / "in.dat", lines);
  ASSERT_EQ(opench(1, f / "in.dat", Mode::OLD), 0);
  ASSERT_EQ(opench(2, f / "in.dat", Mode::OLD), 0);
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    std::int32_t k1 = 77, k2 = 77;
    double e1 = 7.5, e2 = 7.5;
    const int s1 = getrec<kEnergyRecord>(1, TAKEUP, k1, e1);
    const int s2 = getrec(2, TAKEUP, kEnergyRecord, k2, e2);
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(k1, k2);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(e1), std::bit_cast<std::uint64_t>(e2));
    if (s1 == kEOF || n > 20) break;
  }
  closech(1);
  closech(2);
  // Parameter records into binary128, and text fields of both kinds.
  writefile(f / "par.dat",
            "C-G    0.00    0.00    0.00    0.00    0.00    0.00   -0.10    0.47    3.38   -1.25     338   34.29\n"
            "A-T\tx\n");
  ASSERT_EQ(opench(1, f / "par.dat", Mode::OLD), 0);
  ASSERT_EQ(opench(2, f / "par.dat", Mode::OLD), 0);
  for (int n = 0; n < 3; ++n) {
    Text<3> b1, b2;
    Text<1> s1, s2;
    float128 v1[12] = {}, v2[12] = {};
    EXPECT_EQ(getrec<"A3,A1,12D8.2">(1, TAKEUP, b1, s1, v1), getrec(2, TAKEUP, "A3,A1,12D8.2", b2, s2, v2));
    EXPECT_EQ(b1, b2);
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(std::memcmp(v1, v2, sizeof v1), 0);
  }
  closech(1);
  closech(2);
}

TEST(CompiledRecords, SameBytesAsTheGeneralForm) {
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {0.0,       -0.0,      0.00005,   0.00015,        -0.00004,  -0.00005,
                           1.5,       -2.25,     123.45675, 99999999999.9999, 1e11,    -9999999999.99995,
                           1e300,     -1e-300,   inf,       -inf,           std::nan(""), 0x1.fffffffffffffp-2};
  const std::int32_t ints[] = {0, -1, 7, 99999999, 100000000, -9999999, -10000000, INT32_MIN, INT32_MAX};
  harness::Folder f;
  ASSERT_EQ(opench(2, f / "general", Mode::NEW), 0);
  ASSERT_EQ(opench(3, f / "compiled", Mode::NEW), 0);
  for (double v : values) {
    for (std::int32_t k : ints) {
      putrec(2, "I8,F16.4", k, v);
      putrec<"I8,F16.4">(3, k, v);
    }
    const double row[6] = {v, -v, v / 3, v * 7, 0.125, -0.125};
    const Text<3> name("G-C");
    putrec(2, "A3,1X,12F8.2", name, row, row);
    putrec<"A3,1X,12F8.2">(3, name, row, row);
    putrec(2, "I8,6F10.4,$", 12, row);
    putrec<"I8,6F10.4,$">(3, 12, row);
    const float128 q[3] = {v, static_cast<float128>(v) / 3, -F128(0.000005)};
    putrec(2, "A,3F20.5", "CA     ", q);
    putrec<"A,3F20.5">(3, "CA     ", q);
  }
  closech(2);
  closech(3);
  const std::string general = readfile(f / "general");
  EXPECT_GT(general.size(), 5000u);
  EXPECT_EQ(general, readfile(f / "compiled"));
}

}  // namespace
