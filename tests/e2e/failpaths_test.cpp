// Failure paths of the programs that a folder of files cannot set up: a full
// device, outputs that cannot be created, inputs beyond the tables, very long
// lines, binary garbage, empty names, named pipes (inputs, and outputs whose
// reader comes late or leaves early), files with the immutable or append-only
// attribute, closed standard streams and the end of input at every prompt.
// Every run has a time limit, so a hang fails rather than blocking. The
// fixtures are the case folders' own files (tests/e2e/<program>/common and
// the cases named below).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "programs.h"

namespace fs = std::filesystem;

namespace {

// Lines of a dialogue, each ended by a line feed.
std::string lines(const std::vector<std::string>& answers) {
  std::string s;
  for (const auto& a : answers) s += a + "\n";
  return s;
}

std::string replaceall(std::string s, const std::string& from, const std::string& to) {
  for (auto p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
  return s;
}

std::string casefile(const std::string& rel) { return harness::readfile(std::string(E2E_CASES_DIR) + "/" + rel); }

// A working folder holding the program's common fixtures.
struct Work : harness::Folder {
  std::string prog;
  explicit Work(const std::string& program) : prog(program) {
    const fs::path common = fs::path(E2E_CASES_DIR) / prog / "common";
    if (fs::exists(common)) harness::copyfiles(common.string(), dir);
  }
  // Copies the files of a case folder's in/ over those here.
  void take(const std::string& casein) const {
    for (const auto& e : fs::directory_iterator(fs::path(E2E_CASES_DIR) / casein))
      fs::copy_file(e.path(), fs::path(dir) / e.path().filename(), fs::copy_options::overwrite_existing);
  }
  // Takes the in/ files of the case <prog>/<name>, if it has any, and gives
  // the case's folder.
  fs::path usecase(const std::string& name) const {
    const fs::path cd = fs::path(E2E_CASES_DIR) / prog / name;
    if (fs::exists(cd / "in")) take(prog + "/" + name + "/in");
    return cd;
  }
  // Checks that the folder holds every file of the case's out/, the file
  // named `piped` in the form that the file `drained` holds.
  void expectoutputs(const fs::path& cd, const std::string& piped = "") const {
    if (!fs::exists(cd / "out")) return;
    for (const auto& e : fs::directory_iterator(cd / "out")) {
      const std::string name = e.path().filename();
      EXPECT_EQ(harness::readfile(*this / (name == piped ? "drained" : name)), harness::readfile(e.path())) << name;
    }
  }
  // The program run in this folder; {DIR} in its standard error stands for
  // the folder.
  harness::Run run(harness::Options o) const {
    harness::Started p(programs().at(prog), dir, o);
    return finish(p);
  }
  // The end of a run started here in the background.
  harness::Run finish(harness::Started& p) const {
    auto r = p.finish();
    r.err = replaceall(r.err, dir, "{DIR}");
    return r;
  }
  harness::Run run(const std::string& input) const {
    harness::Options o;
    o.input = input;
    return run(o);
  }
};

#define NEED(prog)                                                       \
  if (!programs().count(prog)) GTEST_SKIP() << prog " is not built"

// The usual answers of each program, out naming the output file (arrayrank's
// have fixed names: it is given one ranked request, then its input ends).
std::vector<std::string> answers(const std::string& prog, const std::string& out) {
  if (prog == "posenergy") return {"eq.par", "def.par", "fc.dat", "seq.txt", out};
  if (prog == "sitemodel") return {"eq.par", "def.par", "seq.txt", "2", "-1", out};
  if (prog == "arrayrank") return {"eq.par", "def.par", "seq.txt", "seq.energy", "2", "0"};
  return {"eq.par", "seq.txt", out};  // restmodel
}

// The answer that names the sequence file.
std::size_t seqanswer(const std::string& prog) { return prog == "restmodel" ? 1 : prog == "posenergy" ? 3 : 2; }

// A model file of n equal records, for bpcoord.
std::string model(int n) {
  std::string s = std::to_string(n);
  s = std::string(10 - s.size(), ' ') + s + " base-pairs\n";
  s += "   0  ***local base-pair & step parameters***\n";
  s += "       Shear  Stretch  Stagger Buckle Prop-Tw Opening   Shift  Slide    Rise    Tilt    Roll   Twist\n";
  for (int i = 0; i < n; ++i)
    s += "A-T     0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00    3.38    0.00    0.00   36.00\n";
  return s;
}

// restmodel's line of the count of base pairs it read.
std::string readcount(long n) {
  const std::string d = std::to_string(n);
  return "   read " + std::string(10 - d.size(), ' ') + d + " values from seq.txt";
}

// A sequence of n bases, a line each.
std::string sequence(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "ACGT"[i % 4], s += '\n';
  return s;
}

// The programs that write an output file named in their dialogue, and those
// that read a sequence.
const std::vector<std::string> kWriters = {"posenergy", "sitemodel", "restmodel"};
const std::vector<std::string> kSequences = {"posenergy", "sitemodel", "arrayrank", "restmodel"};

// ---------------------------------------------------------------------------
// A full device: the run ends with 38 and the system's reason, whether the
// device refuses the last records (written when the file is closed) or the
// first buffer of a large output.

TEST(FullDevice, OutputFileLinkedToDevFull) {
  for (const auto& prog : kWriters) {
    for (const bool large : {false, true}) {
      if (!programs().count(prog)) continue;
      SCOPED_TRACE(prog + (large ? " large" : " small"));
      Work w(prog);
      if (large) harness::writefile(w / "seq.txt", sequence(100000));  // megabytes of output
      fs::create_symlink("/dev/full", w / "full.out");
      const auto r = w.run(lines(answers(prog, "full.out")));
      EXPECT_FALSE(r.timedout);
      EXPECT_EQ(r.status, 38);
      EXPECT_EQ(r.err, prog + ": system error: No space left on device\n" + prog +
                           ": severe (38): error during write, unit 3, file {DIR}/full.out\n");
    }
  }
}

TEST(FullDevice, ArrayrankOutputsLinkedToDevFull) {
  NEED("arrayrank");
  const struct {
    const char* file;
    int unit;
  } cases[] = {{"wdna.dat", 2}, {"wdna.par", 3}, {"wdna.rnk", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Work w("arrayrank");
    fs::create_symlink("/dev/full", w / c.file);
    const auto r = w.run(lines(answers("arrayrank", "")));
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 38);
    EXPECT_EQ(r.err, "arrayrank: system error: No space left on device\narrayrank: severe (38): error during write, unit " +
                         std::to_string(c.unit) + ", file {DIR}/" + c.file + "\n");
  }
}

TEST(FullDevice, BpcoordStandardOutputIsDevFull) {
  NEED("bpcoord");
  for (const int records : {2, 5000}) {
    SCOPED_TRACE(records);
    Work w("bpcoord");
    harness::writefile(w / "m.par", model(records));
    harness::Options o;
    o.input = "m.par\n";
    o.stdoutto = "/dev/full";
    const auto r = w.run(o);
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 38);
    EXPECT_EQ(r.err, "bpcoord: system error: No space left on device\n"
                     "bpcoord: severe (38): error during write, unit -1, file /dev/stdout\n");
  }
}

// ---------------------------------------------------------------------------
// An output file that cannot be created ends the run with the open's failure,
// and nothing is written anywhere else.

TEST(CannotCreate, OutputNameIsAFolder) {
  for (const auto& prog : kWriters) {
    if (!programs().count(prog)) continue;
    SCOPED_TRACE(prog);
    Work w(prog);
    fs::create_directory(w / "adir");
    const auto r = w.run(lines(answers(prog, "adir")));
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 30);
    EXPECT_EQ(r.err, prog + ": severe (30): open failure, unit 3, file {DIR}/adir\n");
    EXPECT_TRUE(fs::is_empty(w / "adir"));
  }
}

TEST(CannotCreate, ArrayrankOutputIsAFolder) {
  NEED("arrayrank");
  Work w("arrayrank");
  fs::create_directory(w / "wdna.par");
  const auto r = w.run(lines(answers("arrayrank", "")));
  EXPECT_FALSE(r.timedout);
  EXPECT_EQ(r.status, 30);
  EXPECT_EQ(r.err, "arrayrank: severe (30): open failure, unit 3, file {DIR}/wdna.par\n");
  EXPECT_TRUE(fs::is_empty(w / "wdna.par"));
}

TEST(CannotCreate, ArrayrankWdnaDatEndsTheRunAtItsFirstRecord) {
  // wdna.par is written record by record, each followed by its wdna.dat
  // record: the ranked request writes its two wdna.rnk records, then the
  // header of wdna.par and its record 1, and the first wdna.dat record ends
  // the run. wdna.par then holds those four lines and nothing of later ones.
  NEED("arrayrank");
  Work w("arrayrank");
  w.take("arrayrank/highestrank/in");
  fs::create_directory(w / "wdna.dat");
  const auto r = w.run(casefile("arrayrank/highestrank/stdin"));
  EXPECT_FALSE(r.timedout);
  EXPECT_EQ(r.status, 30);
  EXPECT_EQ(r.err, "arrayrank: severe (30): open failure, unit 2, file {DIR}/wdna.dat\n");
  const std::string par = casefile("arrayrank/highestrank/out/wdna.par");
  std::size_t four = 0;
  for (int k = 0; k < 4; ++k) four = par.find('\n', four) + 1;
  EXPECT_EQ(harness::readfile(w / "wdna.par"), par.substr(0, four));
  EXPECT_EQ(harness::readfile(w / "wdna.rnk"), casefile("arrayrank/highestrank/out/wdna.rnk"));
  EXPECT_TRUE(fs::is_empty(w / "wdna.dat"));
}

// Whether a child running as user `uid` can run bin and enter dir.
bool canrunas(int uid, const std::string& bin, const std::string& dir) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const bool ok = ::setgid(static_cast<gid_t>(uid)) == 0 && ::setuid(static_cast<uid_t>(uid)) == 0 &&
                    ::access(bin.c_str(), X_OK) == 0 && ::access(dir.c_str(), R_OK | X_OK) == 0;
    ::_exit(ok ? 0 : 1);
  }
  int ws = 0;
  while (::waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(ws) && WEXITSTATUS(ws) == 0;
}

TEST(CannotCreate, FolderWithoutWritePermission) {
  // As root every folder is writable: the programs then run as the user
  // nobody, where the system allows. arrayrank writes into its working
  // folder, the others into the folder ro/; its ranked request writes
  // wdna.rnk first.
  constexpr int kNobody = 65534;
  const auto readonly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  for (const auto& prog : kSequences) {
    if (!programs().count(prog)) continue;
    SCOPED_TRACE(prog);
    Work w(prog);
    const bool arrayrank = prog == "arrayrank";
    if (!arrayrank) fs::create_directory(w / "ro");
    fs::permissions(arrayrank ? w.dir : w / "ro", readonly);
    fs::permissions(w.dir, readonly, fs::perm_options::add);
    harness::Options o;
    o.input = lines(answers(prog, "ro/out.par"));
    if (::geteuid() == 0) {
      if (!canrunas(kNobody, programs().at(prog), w.dir))
        GTEST_SKIP() << "running as root, and the user nobody cannot reach the programs here";
      o.uid = kNobody;
    }
    const auto r = w.run(o);
    fs::permissions(w.dir, fs::perms::owner_all, fs::perm_options::add);  // for the clean-up
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 9);
    EXPECT_EQ(r.err, prog + ": severe (9): permission to access file denied, unit " +
                         (arrayrank ? "4, file {DIR}/wdna.rnk\n" : "3, file {DIR}/ro/out.par\n"));
    EXPECT_FALSE(fs::exists(w / (arrayrank ? "wdna.rnk" : "ro/out.par")));
  }
}

// ---------------------------------------------------------------------------
// A sequence beyond the tables (99,999,999 base pairs) ends the run with 95 at
// the first line too many; nothing is written. The file is a named pipe fed
// 100,000,000 lines, so no disk space is needed.

// Runs prog with answer `which` naming a pipe fed `block` `times` times: the
// run must end with 95 at line `line` of it, before any output file is made.
void pastcapacity(const std::string& prog, std::size_t which, const std::string& block, long long times,
                  const std::string& line) {
  SCOPED_TRACE(prog);
  Work w(prog);
  const harness::Feed feed(w / "big", block, times * harness::linesof(block));
  std::vector<std::string> a = answers(prog, "out.par");
  a[which] = "big";
  harness::Options o;
  o.input = lines(a);
  o.seconds = 600;
  const auto r = w.run(o);
  EXPECT_FALSE(r.timedout);
  EXPECT_EQ(r.status, 95);
  EXPECT_EQ(r.err, prog + ": severe (95): capacity exceeded, unit 1, file {DIR}/big, line " + line + "\n");
  EXPECT_FALSE(fs::exists(w / (prog == "arrayrank" ? "wdna.par" : "out.par")));
}

TEST(Capacity, SequenceBeyondTheTable) {
  std::string block;
  for (int i = 0; i < 16384; ++i) block += "ACGT"[i % 4], block += '\n';
  for (const auto& prog : kSequences) {
    if (programs().count(prog)) pastcapacity(prog, seqanswer(prog), block, 100'000'000 / 16384 + 1, "100000000");
  }
}

TEST(Capacity, EnergyFileBeyondTheTable) {
  // One record more than the start positions of the longest sequence.
  NEED("arrayrank");
  std::string block;
  for (int i = 0; i < 20000; ++i) block += "       0          3.0000\n";
  pastcapacity("arrayrank", 3, block, 100'000'001 / 20000 + 1, "100000001");
}

// ---------------------------------------------------------------------------
// Lines far longer than a buffer (a megabyte and more without a line feed)
// are read as one record each: a name keeps its first 25 characters, a
// sequence line its first, a header line what its fields take.

const std::string kLong(3 << 20, 'x');

TEST(LongLines, AnswerOfThreeMegabytes) {
  NEED("restmodel");
  Work w("restmodel");
  const auto r = w.run(lines({"eq.par" + kLong, "seq.txt", "out.par"}));
  EXPECT_FALSE(r.timedout);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\neq.parxxxxxxxxxxxxxxxxxxxcannot be opened\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(readcount(12)), std::string::npos) << r.out;
}

TEST(LongLines, SequenceLines) {
  NEED("restmodel");
  static const struct {
    const char* what;
    std::string seq;
    int bases;
  } cases[] = {
      {"a long line between two", "A\n" + std::string(3 << 20, 'C') + "\nG\n", 3},
      {"no line feed at all", std::string(3 << 20, 'T'), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Work w("restmodel");
    harness::writefile(w / "seq.txt", c.seq);
    const auto r = w.run(lines(answers("restmodel", "out.par")));
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(readcount(c.bases)), std::string::npos) << r.out;
    const std::string out = harness::readfile(w / "out.par");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3 + c.bases);
  }
}

TEST(LongLines, ParameterFileHeaders) {
  NEED("posenergy");
  // A title line of megabytes: the 16 records after it are read as usual.
  Work w("posenergy");
  std::string eq = harness::readfile(w / "eq.par");
  const auto second = eq.find('\n') + 1;
  eq.insert(eq.find('\n', second), kLong);
  harness::writefile(w / "eq.par", eq);
  const auto r = w.run(lines(answers("posenergy", "energy.out")));
  EXPECT_FALSE(r.timedout);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, casefile("posenergy/normal/stdout"));
  EXPECT_EQ(harness::readfile(w / "energy.out"), casefile("posenergy/normal/out/energy.out"));
}

TEST(LongLines, BpcoordNameAndCountLine) {
  NEED("bpcoord");
  Work w("bpcoord");
  std::string m = casefile("bpcoord/modelform/in/m.par");
  m.insert(m.find('\n'), std::string(3 << 20, ' '));
  harness::writefile(w / "m.par", m);
  const auto r = w.run("m.par" + std::string(3 << 20, ' ') + "\n");
  EXPECT_FALSE(r.timedout);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, casefile("bpcoord/modelform/stdout"));
}

// ---------------------------------------------------------------------------
// Binary garbage in place of a file or of the answers.

// Bytes of a fixed pseudo-random stream, the first one given.
std::string garbage(std::size_t n, char first, bool linefeeds) {
  std::string s(n, '\0');
  std::uint32_t x = 12345;
  for (auto& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 23);
    if (!linefeeds && c == '\n') c = '\r';
  }
  s[0] = first;
  return s;
}

TEST(Garbage, InPlaceOfEachFile) {
  const std::string bad = garbage(100000, '\xff', true);
  // A sequence: one base code per line, so as many base pairs as lines.
  const long seqlines = std::count(bad.begin(), bad.end(), '\n') + (bad.back() != '\n');
  const struct {
    const char* prog;
    const char* file;
    int status;
    const char* err;   // {DIR} the working folder
    std::string out;   // a line that standard output must hold
  } cases[] = {
      {"posenergy", "eq.par", 64,
       "posenergy: severe (64): input conversion error, unit 1, file {DIR}/eq.par, line 1, column 1\n", ""},
      {"posenergy", "fc.dat", 0, "",
       "ERROR: reading bp 1 in bpstep type in fc\nERROR: Number of Force Constants Parms:        0\n"},
      {"restmodel", "seq.txt", 0, "", readcount(seqlines)},
      {"sitemodel", "def.par", 64,
       "sitemodel: severe (64): input conversion error, unit 1, file {DIR}/def.par, line 1, column 1\n", ""},
      {"bpcoord", "m.par", 24, "bpcoord: severe (24): end-of-file during read, unit internal, file \"\"\n", ""},
      {"arrayrank", "seq.energy", 0, "", "\nError: read energy       0      12       4\n"},
  };
  for (const auto& c : cases) {
    if (!programs().count(c.prog)) continue;
    SCOPED_TRACE(std::string(c.prog) + " " + c.file);
    Work w(c.prog);
    harness::writefile(w / c.file, bad);
    const auto r = w.run(c.prog == std::string("bpcoord") ? "m.par\n" : lines(answers(c.prog, "out.par")));
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
  }
}

TEST(Garbage, AsTheAnswers) {
  // One line of garbage holding zero characters: a name that names no file;
  // the end of input then leaves it, and the output name is never answered.
  const std::string bad = garbage(4000, '\0', false);
  for (const auto& prog : kSequences) {
    if (!programs().count(prog)) continue;
    SCOPED_TRACE(prog);
    Work w(prog);
    const auto r = w.run(bad);
    EXPECT_FALSE(r.timedout);
    // posenergy stops at its force constants, arrayrank at its energy count.
    const bool stops = prog == "posenergy" || prog == "arrayrank";
    EXPECT_EQ(r.status, stops ? 0 : 43);
    if (!stops) {
      EXPECT_EQ(r.err, prog + ": severe (43): file name specification error, unit 3, file {DIR}/\n");
    }
    EXPECT_NE(r.out.find("cannot be opened"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(w.dir), fs::directory_iterator{}),
              std::distance(fs::directory_iterator(fs::path(E2E_CASES_DIR) / prog / "common"), fs::directory_iterator{}))
        << "a file was made";
  }
}

// ---------------------------------------------------------------------------
// Empty names: an input that names no file reads as a missing one, an output
// that names no file ends the run with 43 at its first record.

TEST(EmptyNames, InputsAndOutputs) {
  const std::string blank25(25, ' ');
  const struct {
    const char* prog;
    std::vector<std::string> answers;
    int status;
    std::string err;
    std::string out;  // a line that standard output must hold
  } cases[] = {
      {"restmodel", {"", "seq.txt", "out.par"}, 0, "", "\n" + blank25 + "cannot be opened\n"},
      {"restmodel", {"eq.par", "seq.txt", ""}, 43,
       "restmodel: severe (43): file name specification error, unit 3, file {DIR}/" + blank25 + "\n", ""},
      {"posenergy", {"eq.par", "def.par", "fc.dat", "seq.txt", "   "}, 43,
       "posenergy: severe (43): file name specification error, unit 3, file {DIR}/" + blank25 + "\n", ""},
      {"sitemodel", {"eq.par", "", "seq.txt", "-1", ""}, 43,
       "sitemodel: severe (43): file name specification error, unit 3, file {DIR}/" + blank25 + "\n",
       "\n" + blank25 + "cannot be opened\n"},
      {"bpcoord", {""}, 0, "", "ERROR: cannot open" + std::string(80, ' ') + "\n"},
      {"arrayrank", {"eq.par", "def.par", "seq.txt", ""}, 0, "",
       "\n" + blank25 + "cannot be opened\n    read       -2 energies from " + blank25 +
           "\nError: read energy      -2      12       4\n"},
  };
  for (const auto& c : cases) {
    if (!programs().count(c.prog)) continue;
    SCOPED_TRACE(std::string(c.prog) + " " + std::to_string(c.status));
    Work w(c.prog);
    const auto r = w.run(lines(c.answers));
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
  }
}

TEST(EmptyNames, InputThatIsAFolder) {
  // A folder names no file to read: the same as a missing file.
  for (const std::string prog : {"restmodel", "bpcoord"}) {
    if (!programs().count(prog)) continue;
    SCOPED_TRACE(prog);
    Work w(prog);
    fs::create_directory(w / "adir");
    const bool bp = prog == "bpcoord";
    const auto r = w.run(bp ? "adir\n" : lines({"adir", "seq.txt", "out.par"}));
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(bp ? "ERROR: cannot openadir" + std::string(76, ' ') + "\n"
                            : "\nadir                     cannot be opened\n"),
              std::string::npos)
        << r.out;
  }
}

// ---------------------------------------------------------------------------
// Named pipes in place of files, inputs and an output: the same run as with
// the files of the case folder.

TEST(NamedPipes, InPlaceOfFiles) {
  static const struct {
    const char* prog;
    const char* casedir;  // under tests/e2e/<prog>/
    const char* pipe;     // the file a pipe replaces
    bool output;
  } cases[] = {
      {"posenergy", "normal", "seq.txt", false},
      {"posenergy", "normal", "fc.dat", false},  // read with steps back
      {"posenergy", "normal", "energy.out", true},
      {"sitemodel", "abutting", "eq.par", false},
      {"restmodel", "normal", "out.par", true},
      {"bpcoord", "modelform", "m.par", false},
      {"arrayrank", "afterranked", "seq.energy", false},
  };
  for (const auto& c : cases) {
    if (!programs().count(c.prog)) continue;
    SCOPED_TRACE(std::string(c.prog) + " " + c.pipe);
    Work w(c.prog);
    const fs::path cd = w.usecase(c.casedir);
    const auto run = [&] { return w.run(harness::readfile((cd / "stdin").string())); };
    harness::Run r;
    std::string piped;
    if (c.output) {
      harness::Drain drain(w / c.pipe, w / "drained");
      r = run();
      EXPECT_EQ(drain.waited(10), "");
      piped = harness::readfile(w / "drained");
      EXPECT_EQ(piped, harness::readfile((cd / "out" / c.pipe).string()));
    } else {
      const std::string content = harness::readfile(w / c.pipe);
      fs::remove(w / c.pipe);
      harness::Feed feed(w / c.pipe, content, harness::linesof(content));
      r = run();
      EXPECT_EQ(feed.waited(10), "");
    }
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, harness::readfile((cd / "stdout").string()));
    EXPECT_EQ(r.err, "");
  }
}

// ---------------------------------------------------------------------------
// Named pipes as outputs: a program waits for its reader, as any writer does,
// and a reader that leaves early ends the run with 38, never a hang and never
// status 0.

const struct PipedOutput {
  const char* prog;
  const char* casedir;  // a case under tests/e2e/<prog>/ that writes the file
  const char* file;
  const char* unit;
} kPipedOutputs[] = {
    {"posenergy", "normal", "energy.out", "3"}, {"sitemodel", "abutting", "out.par", "3"},
    {"restmodel", "normal", "out.par", "3"},    {"arrayrank", "highestrank", "wdna.dat", "2"},
    {"arrayrank", "highestrank", "wdna.par", "3"}, {"arrayrank", "highestrank", "wdna.rnk", "4"},
};

TEST(PipedOutputs, WaitForTheirReaderThenCarryEveryByte) {
  for (const auto& c : kPipedOutputs) {
    if (!programs().count(c.prog)) continue;
    SCOPED_TRACE(std::string(c.prog) + " " + c.file);
    Work w(c.prog);
    const fs::path cd = w.usecase(c.casedir);
    harness::makefifo(w / c.file);
    harness::Options o;
    o.input = harness::readfile(cd / "stdin");
    o.seconds = 30;
    harness::Started p(programs().at(c.prog), w.dir, o);
    // These outputs fit in a pipe's buffer: a program that held a reading end
    // of its own would be done by now, its output lost with the pipe.
    EXPECT_TRUE(p.running(500)) << "the run ended while its output had no reader";
    harness::Drain drain(w / c.file, w / "drained");
    const auto r = w.finish(p);
    EXPECT_EQ(drain.waited(10), "");
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, harness::readfile(cd / "stdout"));
    w.expectoutputs(cd, c.file);
  }
}

// An energy file of `count` start positions whose energies rise with the
// position: ranked placement then goes from base pair 1 on.
std::string risingenergies(int count) {
  std::string s;
  char rec[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(rec, sizeof rec, "%8d%16.4f\n", i, i + 1.0);
    s += rec;
  }
  return s;
}

// The diagnostic of a write to a pipe whose reader has gone.
std::string brokenpipe(const std::string& prog, const std::string& unit, const std::string& file) {
  return prog + ": system error: Broken pipe\n" + prog + ": severe (38): error during write, unit " + unit +
         ", file " + file + "\n";
}

TEST(PipedOutputs, AReaderThatLeavesEndsTheRunWith38) {
  // Outputs far beyond a pipe's buffer (64 KiB): of 40,000 base pairs, and
  // for arrayrank a ranked request of 8,000 nucleosomes (its deformed set has
  // 4 base pairs; placed at 1, 5, 9, ...), so wdna.rnk takes 152,000 bytes.
  // The reader takes 100 bytes and leaves.
  constexpr int kBases = 40000;
  for (const auto& c : kPipedOutputs) {
    if (!programs().count(c.prog)) continue;
    SCOPED_TRACE(std::string(c.prog) + " " + c.file);
    Work w(c.prog);
    harness::writefile(w / "seq.txt", sequence(kBases));
    std::vector<std::string> a = answers(c.prog, c.file);
    if (c.prog == std::string("arrayrank")) {
      harness::writefile(w / "seq.energy", risingenergies(kBases - 3));
      a[4] = "8000";
    }
    harness::Drain drain(w / c.file, w / "drained", 100);
    harness::Options o;
    o.input = lines(a);
    o.seconds = 30;
    const auto r = w.run(o);
    EXPECT_EQ(drain.waited(10), "");
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 38);
    EXPECT_EQ(r.err, brokenpipe(c.prog, c.unit, std::string("{DIR}/") + c.file));
    EXPECT_EQ(harness::readfile(w / "drained").size(), 100u);
  }
}

TEST(PipedOutputs, StandardOutputWhoseReaderLeaves) {
  // bpcoord's coordinates of 5,000 base pairs, and arrayrank's answers to
  // 2,000 requests that find no room (nine notices each): far beyond a
  // pipe's buffer either way.
  std::string requests;
  for (int i = 0; i < 2000; ++i) requests += "1\n99999999\n";
  const struct {
    const char* prog;
    std::string input;
  } cases[] = {
      {"bpcoord", "m.par\n"},
      {"arrayrank", lines({"eq.par", "def.par", "seq.txt", "seq.energy"}) + requests},
  };
  for (const auto& c : cases) {
    if (!programs().count(c.prog)) continue;
    SCOPED_TRACE(c.prog);
    Work w(c.prog);
    harness::writefile(w / "m.par", model(5000));
    harness::Drain drain(w / "out.fifo", w / "drained", 100);
    harness::Options o;
    o.input = c.input;
    o.stdoutto = w / "out.fifo";
    o.seconds = 30;
    const auto r = w.run(o);
    EXPECT_EQ(drain.waited(10), "");
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 38);
    EXPECT_EQ(r.err, brokenpipe(c.prog, "-1", "/dev/stdout"));
    EXPECT_EQ(harness::readfile(w / "drained").size(), 100u);
  }
}

// ---------------------------------------------------------------------------
// Files with the immutable or append-only attribute (chattr +i, +a), which
// refuse every opening for writing: an input is read like any other, an
// output is refused as a file that may not be written.

// Sets an attribute (FS_IMMUTABLE_FL or FS_APPEND_FL) on files for the scope
// and takes it off at its end, also when the test fails: the folder could
// not be removed otherwise. why says what stopped it, where it could not.
struct Attribute {
  std::vector<std::string> set;
  int flag;
  std::string why;
  Attribute(const std::vector<std::string>& files, int f) : flag(f) {
    for (const auto& file : files) {
      if (!change(file, true)) return;
      set.push_back(file);
    }
  }
  ~Attribute() {
    for (const auto& file : set) change(file, false);
  }
  bool change(const std::string& file, bool on) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    const bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                    (flags = on ? flags | flag : flags & ~flag, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (!ok) why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return ok;
  }
  Attribute(const Attribute&) = delete;
  Attribute& operator=(const Attribute&) = delete;
};

#define NEED_ATTRIBUTE(a)                                                                              \
  if (!(a).why.empty())                                                                                \
  GTEST_SKIP() << "cannot set a file attribute here (" << (a).why                                   \
               << "): it takes root and a file system with attributes"

TEST(Attributes, ProtectedInputsAreRead) {
  const struct {
    const char* prog;
    const char* casedir;
    std::vector<std::string> inputs;
  } cases[] = {
      {"posenergy", "normal", {"eq.par", "def.par", "fc.dat", "seq.txt"}},
      {"sitemodel", "abutting", {"eq.par", "def.par", "seq.txt"}},
      {"arrayrank", "highestrank", {"eq.par", "def.par", "seq.txt", "seq.energy"}},
      {"restmodel", "normal", {"eq.par", "seq.txt"}},
      {"bpcoord", "modelform", {"m.par"}},
  };
  for (const int flag : {FS_IMMUTABLE_FL, FS_APPEND_FL}) {
    for (const auto& c : cases) {
      if (!programs().count(c.prog)) continue;
      SCOPED_TRACE(std::string(c.prog) + (flag == FS_IMMUTABLE_FL ? " +i" : " +a"));
      Work w(c.prog);
      const fs::path cd = w.usecase(c.casedir);
      std::vector<std::string> paths;
      for (const auto& f : c.inputs) paths.push_back(w / f);
      const Attribute attr(paths, flag);
      NEED_ATTRIBUTE(attr);
      const auto r = w.run(harness::readfile(cd / "stdin"));
      EXPECT_FALSE(r.timedout);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out, harness::readfile(cd / "stdout"));
      w.expectoutputs(cd);
    }
  }
}

TEST(Attributes, ProtectedOutputIsRefused) {
  NEED("restmodel");
  for (const int flag : {FS_IMMUTABLE_FL, FS_APPEND_FL}) {
    SCOPED_TRACE(flag == FS_IMMUTABLE_FL ? "+i" : "+a");
    Work w("restmodel");
    harness::writefile(w / "out.par", "old\n");
    const Attribute attr({w / "out.par"}, flag);
    NEED_ATTRIBUTE(attr);
    const auto r = w.run(lines(answers("restmodel", "out.par")));
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 9);
    EXPECT_EQ(r.err, "restmodel: severe (9): permission to access file denied, unit 3, file {DIR}/out.par\n");
    EXPECT_EQ(harness::readfile(w / "out.par"), "old\n");
  }
}

// ---------------------------------------------------------------------------
// Standard streams the program was started without. Console output and
// diagnostics then go nowhere; they must never land in a file the program
// opened.

TEST(ClosedStreams, BpcoordWithoutStandardOutput) {
  NEED("bpcoord");
  Work w("bpcoord");
  const std::string m = model(5000);  // more than a buffer of coordinates
  harness::writefile(w / "m.par", m);
  harness::Options o;
  o.input = "m.par\n";
  o.closeout = true;
  const auto r = w.run(o);
  EXPECT_FALSE(r.timedout);
  EXPECT_EQ(r.status, 38);
  EXPECT_EQ(r.err, "bpcoord: system error: Bad file descriptor\n"
                   "bpcoord: severe (38): error during write, unit -1, file /dev/stdout\n");
  EXPECT_TRUE(harness::readfile(w / "m.par") == m) << "the input file was written to";
}

TEST(ClosedStreams, DiagnosticWithoutStandardError) {
  NEED("posenergy");
  Work w("posenergy");
  w.take("posenergy/malformed/in");
  const std::string eq = harness::readfile(w / "eq.par");
  harness::Options o;
  o.input = lines(answers("posenergy", "energy.out"));
  o.closeerr = true;
  const auto r = w.run(o);
  EXPECT_FALSE(r.timedout);
  EXPECT_EQ(r.status, 64);
  EXPECT_EQ(r.out, casefile("posenergy/malformed/stdout"));
  EXPECT_TRUE(harness::readfile(w / "eq.par") == eq) << "the diagnostic went into the input file";
}

TEST(ClosedStreams, NoStandardInput) {
  NEED("restmodel");
  Work w("restmodel");
  harness::Options o;
  o.closein = true;
  const auto r = w.run(o);
  EXPECT_FALSE(r.timedout);
  EXPECT_EQ(r.status, 43);
  EXPECT_EQ(r.err, "restmodel: severe (43): file name specification error, unit 3, file {DIR}/\n");
}

// ---------------------------------------------------------------------------
// Requests at the edges of what an I8 answer can hold: window ends and
// offsets far off the sequence are computed without overflow (the sanitizer
// build checks), and each request gets its plain answer. The sequence (12
// base pairs, a nucleosome of 4, energies 1 at starts 2, 4 and 6, 2 at 1, 3
// and 5, 3 at 7, 8 and 9) is arrayrank's common one.

TEST(Arithmetic, ArrayrankRequestsAtTheEdges) {
  NEED("arrayrank");
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += "N1 too low: continuing\n";
  const struct {
    const char* request;  // count and linker lines
    std::string out;      // what standard output must hold after the request's line
    int datlines;         // wdna.dat's lines afterwards (the model is written)
    int rnklines;         // wdna.rnk's lines afterwards
  } cases[] = {
      // A linker of 99,999,999: every window starts before base pair 1.
      {"1\n99999999\n", nine + "Only room for        0nucs\nTry fewer nucs or shorter linker\n", -1, 0},
      // As many as fit: whichever of the three lowest comes first, two do;
      // start 9's window ends past base pair 12.
      {"99999999\n0\n", "N2 too hi: continuing\nOnly room for        2nucs\nTry fewer nucs or shorter linker\n", -1, 2},
      // A window whose end lies before its start is not looked at: placed.
      {"1\n-9999999\n", "writing helical parm headers\n", 12, 1},
      // Homogeneous spacing with an offset and a linker past the sequence:
      // nothing placed, every base pair free.
      {"-9999999\n99999999\n", "Homogenous Spacing: Lk-Nuc-Lk-Nuc-Lk\nwriting helical parm headers\n", 12, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    Work w("arrayrank");
    std::vector<std::string> a = answers("arrayrank", "");
    a.resize(4);
    const auto r = w.run(lines(a) + c.request);
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const auto at = r.out.find("Attempting inuc: ilink: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string after = r.out.substr(r.out.find('\n', at) + 1);
    EXPECT_EQ(after, c.out + " input inuc and ilink\n");
    const std::string dat = harness::readfile(w / "wdna.dat");
    if (c.datlines < 0) {
      EXPECT_EQ(dat, "");
    } else {
      EXPECT_EQ(std::count(dat.begin(), dat.end(), '\n'), c.datlines);
    }
    const std::string rnk = harness::readfile(w / "wdna.rnk");
    EXPECT_EQ(std::count(rnk.begin(), rnk.end(), '\n'), c.rnklines);
  }
}

// ---------------------------------------------------------------------------
// The end of input at every prompt: each program given only its first k
// answers ends by itself, the way its dialogue says. A name never answered
// names no file; one answered keeps its answer; an output name never answered
// ends the run with 43 once its first record is due.

TEST(EndOfInput, AtEveryPrompt) {
  const std::string never = "file name specification error, unit 3, file {DIR}/\n";
  const struct {
    const char* prog;
    int k;  // answers given
    int status;
    std::string lastline;  // the last line of standard output
  } cases[] = {
      // posenergy stops at its force constants unless it is given a file of
      // 16 blocks; then, with the sequence read, it opens its output.
      {"posenergy", 0, 0, "ERROR: Number of Force Constants Parms:        0"},
      {"posenergy", 1, 0, "ERROR: Number of Force Constants Parms:        0"},
      {"posenergy", 2, 0, "ERROR: Number of Force Constants Parms:        0"},
      {"posenergy", 3, 43, "   will write to " + std::string(25, '\0')},  // fc.dat read as the sequence too
      {"posenergy", 4, 43, "   will write to " + std::string(25, '\0')},
      {"posenergy", 5, 0, "   will write to out.par                  "},
      {"sitemodel", 0, 43, "   writing to " + std::string(25, '\0')},
      {"sitemodel", 1, 43, "   writing to " + std::string(25, '\0')},
      {"sitemodel", 2, 43, "   writing to " + std::string(25, '\0')},
      {"sitemodel", 3, 43, "   writing to " + std::string(25, '\0')},
      {"sitemodel", 4, 43, "   writing to " + std::string(25, '\0')},  // the end of input ends the sites
      {"sitemodel", 5, 43, "   writing to " + std::string(25, '\0')},
      {"sitemodel", 6, 0, "   writing to out.par                  "},
      {"restmodel", 0, 43, "   writing to " + std::string(25, '\0')},
      {"restmodel", 1, 43, "   writing to " + std::string(25, '\0')},
      {"restmodel", 2, 43, "   writing to " + std::string(25, '\0')},
      {"restmodel", 3, 0, "   writing to out.par                  "},
      // arrayrank: each unanswered name reads the previous file again, whose
      // energies (none) do not match; then the requests end at the end of
      // input.
      {"arrayrank", 0, 0, "Error: read energy      -2       0       0"},
      {"arrayrank", 1, 0, "Error: read energy       0      19      16"},
      {"arrayrank", 2, 0, "Error: read energy       0       7       4"},
      {"arrayrank", 3, 0, "Error: read energy       0      12       4"},
      {"arrayrank", 4, 0, " input inuc and ilink"},
      {"arrayrank", 5, 0, " input inuc and ilink"},
      {"arrayrank", 6, 0, " input inuc and ilink"},
      {"bpcoord", 0, 0, "ERROR: cannot open" + std::string(80, ' ')},
      {"bpcoord", 1, 0, "H3                  0.00000             0.00000             4.38000"},
  };
  for (const auto& c : cases) {
    if (!programs().count(c.prog)) continue;
    SCOPED_TRACE(std::string(c.prog) + " after " + std::to_string(c.k) + " answers");
    Work w(c.prog);
    std::vector<std::string> a = c.prog == std::string("bpcoord") ? std::vector<std::string>{"m.par"}
                                                                   : answers(c.prog, "out.par");
    if (c.prog == std::string("bpcoord")) w.take("bpcoord/modelform/in");
    a.resize(static_cast<std::size_t>(c.k));
    const auto r = w.run(lines(a));
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.status == 43 ? c.prog + std::string(": severe (43): ") + never : "");
    const std::string out = r.out.substr(0, r.out.size() - 1);
    EXPECT_EQ(out.substr(out.rfind('\n') + 1), c.lastline);
  }
}

TEST(EndOfInput, LastAnswerWithoutLineFeed) {
  NEED("restmodel");
  Work w("restmodel");
  const auto r = w.run("eq.par\nseq.txt\nout.par");
  EXPECT_FALSE(r.timedout);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, casefile("restmodel/normal/stdout"));
  EXPECT_EQ(harness::readfile(w / "out.par"), casefile("restmodel/normal/out/out.par"));
}

// ---------------------------------------------------------------------------
// Standard streams named as files, a file-size limit, outputs seen in the
// middle of a run, and two runs writing one file.

// The program run by /bin/sh in the folder: in script, "$0" is the program.
harness::Run shrun(const Work& w, const std::string& script, harness::Options o = {}) {
  o.args = {"-c", script, programs().at(w.prog)};
  o.seconds = 60;
  harness::Started p("/bin/sh", w.dir, o);
  return w.finish(p);
}

// A name as the dialogue echoes it: in 25 columns.
std::string col25(const std::string& name) { return name + std::string(25 - name.size(), ' '); }

TEST(StandardInputAsAnInput, SequenceAfterTheAnswers) {
  // 1,500,000 base pairs, 3 MB: far beyond a pipe's buffer and a megabyte.
  // The sequence takes every byte after the answer that named it, to the end
  // of standard input, so the output name is never answered (43).
  NEED("restmodel");
  constexpr int kBases = 1500000;
  for (const char* script : {"cat input | \"$0\"", "\"$0\" < input"}) {
    SCOPED_TRACE(script);
    Work w("restmodel");
    harness::writefile(w / "input", "eq.par\n/dev/stdin\n" + sequence(kBases));
    const auto r = shrun(w, script);
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 43);
    EXPECT_NE(r.out.find("\n   read    1500000 values from " + col25("/dev/stdin") + "\n"), std::string::npos)
        << r.out.substr(0, 200);
  }
}

TEST(StandardInputAsAnInput, ParameterFileThenTheOtherAnswers) {
  // The equilibrium table on standard input, between the answers: the
  // dialogue goes on after its last record, pipe or file. Its lines carry
  // 70,000 blanks past their fields, so the table passes a megabyte.
  NEED("restmodel");
  for (const char* script : {"cat input | \"$0\"", "\"$0\" < input"}) {
    SCOPED_TRACE(script);
    Work w("restmodel");
    const fs::path cd = w.usecase("normal");
    const std::string eq = replaceall(harness::readfile(w / "eq.par"), "\n", std::string(70000, ' ') + "\n");
    harness::writefile(w / "input", "/dev/stdin\n" + eq + "seq.txt\nout.par\n");
    const auto r = shrun(w, script);
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, replaceall(casefile("restmodel/normal/stdout"), col25("eq.par"), col25("/dev/stdin")));
    w.expectoutputs(cd);
  }
}

TEST(StandardStreamAsAnOutput, EveryLineAndRecordWhole) {
  // Standard output is a file; the output names it (or, with standard error
  // apart, standard error's file). The dialogue goes first, its last line
  // included, then the records.
  const struct {
    const char* prog;
    const char* name;
    bool mergeerr;  // standard error into standard output's file
  } cases[] = {
      {"posenergy", "/dev/stdout", false}, {"posenergy", "/dev/fd/1", false}, {"posenergy", "log.txt", false},
      {"posenergy", "/dev/stderr", true},  {"posenergy", "/dev/stderr", false}, {"restmodel", "/dev/stdout", false},
  };
  for (const auto& c : cases) {
    if (!programs().count(c.prog)) continue;
    SCOPED_TRACE(std::string(c.prog) + " " + c.name + (c.mergeerr ? " 2>&1" : ""));
    const std::string prog = c.prog;
    Work w(prog);
    const std::string file = prog == "posenergy" ? "energy.out" : "out.par";
    const std::string dialogue =
        replaceall(casefile(prog + "/normal/stdout"), col25(file), col25(c.name));
    const std::string records = casefile(prog + "/normal/out/" + file);
    harness::Options o;
    o.input = replaceall(casefile(prog + "/normal/stdin"), file + "\n", std::string(c.name) + "\n");
    o.stdoutto = w / "log.txt";
    o.mergeerr = c.mergeerr;
    o.seconds = 30;
    const auto r = w.run(o);
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 0);
    const bool ownerr = c.name == std::string("/dev/stderr") && !c.mergeerr;
    EXPECT_EQ(harness::readfile(w / "log.txt"), ownerr ? dialogue : dialogue + records);
    EXPECT_EQ(r.err, ownerr ? records : "");
  }
}

TEST(FileSizeLimit, EndsWith38AndKeepsWhatWasWritten) {
  // ulimit -f 1: 512 bytes (POSIX counts the shell's limit in blocks of 512),
  // less than restmodel's model or bpcoord's coordinates. The output holds
  // its first 512 bytes, the dialogue is whole.
  {
    NEED("restmodel");
    Work w("restmodel");
    harness::Options o;
    o.input = casefile("restmodel/normal/stdin");
    const auto r = shrun(w, "ulimit -f 1 && exec \"$0\"", o);
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 38);
    EXPECT_EQ(r.err, "restmodel: system error: File too large\n"
                     "restmodel: severe (38): error during write, unit 3, file {DIR}/out.par\n");
    EXPECT_EQ(r.out, casefile("restmodel/normal/stdout"));
    EXPECT_EQ(harness::readfile(w / "out.par"), casefile("restmodel/normal/out/out.par").substr(0, 512));
  }
  {
    NEED("bpcoord");
    Work w("bpcoord");
    harness::writefile(w / "m.par", model(50));
    harness::Options o;
    o.input = "m.par\n";
    o.stdoutto = w / "xyz";
    const auto r = shrun(w, "ulimit -f 1 && exec \"$0\"", o);
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 38);
    EXPECT_EQ(r.err, "bpcoord: system error: File too large\n"
                     "bpcoord: severe (38): error during write, unit -1, file /dev/stdout\n");
    EXPECT_EQ(harness::readfile(w / "xyz").size(), 512u);
  }
}

TEST(OutputsInTheMiddleOfARun, HoldOnlyBytesThatRecordsWrote) {
  // arrayrank places one nucleosome (wdna.rnk's record is formed), then
  // writes its model of 5,000 base pairs into wdna.par, a named pipe that is
  // open but not read: the program stops there once the pipe is full, and
  // wdna.rnk is seen as it stands. It may hold its record or be empty, never
  // zero bytes, nor an older file's text.
  NEED("arrayrank");
  constexpr int kBases = 5000;
  const std::string rank1 = "       1    1.0000\n";
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "wdna.rnk held an older, longer text" : "no wdna.rnk before");
    Work w("arrayrank");
    harness::writefile(w / "seq.txt", sequence(kBases));
    harness::writefile(w / "seq.energy", risingenergies(kBases - 3));
    if (older) harness::writefile(w / "wdna.rnk", std::string(40, 'o') + "\n");
    harness::makefifo(w / "wdna.par");
    const int pipe = ::open((w / "wdna.par").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(pipe, 0);
    harness::Options o;
    o.input = lines({"eq.par", "def.par", "seq.txt", "seq.energy", "1", "0"});
    o.seconds = 30;
    harness::Started p(programs().at("arrayrank"), w.dir, o);
    int inpipe = 0;
    while (p.running(2) && ::ioctl(pipe, FIONREAD, &inpipe) == 0 && inpipe == 0) {
    }
    ASSERT_GT(inpipe, 0) << "the model never reached wdna.par";
    const std::string seen = harness::readfile(w / "wdna.rnk");
    EXPECT_EQ(seen, rank1.substr(0, seen.size())) << "wdna.rnk holds bytes no record wrote";
    ::fcntl(pipe, F_SETFL, 0);
    char buf[65536];
    while (::read(pipe, buf, sizeof buf) > 0) {
    }
    ::close(pipe);
    const auto r = w.finish(p);
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(harness::readfile(w / "wdna.rnk"), rank1);
  }
}

// An exclusive lock on a file, as a run writing it holds one, until released.
struct Held {
  int fd;
  explicit Held(const std::string& path) : fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ADD_FAILURE() << "cannot lock " << path;
  }
  void release() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  ~Held() { release(); }
};

TEST(RunsSideBySide, ALaterRunWaitsForTheFileThenWritesItWhole) {
  // The test holds the lock on an output, as another run writing it would:
  // the program says that it waits, and for which file, and writes nothing
  // into it; once the lock is released, it writes the file whole.
  const struct {
    const char* prog;
    const char* casedir;
    const char* file;
  } cases[] = {
      {"posenergy", "normal", "energy.out"},
      {"restmodel", "normal", "out.par"},
      {"arrayrank", "highestrank", "wdna.par"},
  };
  for (const auto& c : cases) {
    if (!programs().count(c.prog)) continue;
    SCOPED_TRACE(c.prog);
    Work w(c.prog);
    const fs::path cd = w.usecase(c.casedir);
    const std::string older = std::string(2000, 'o') + "\n";
    harness::writefile(w / c.file, older);
    Held held(w / c.file);
    harness::Options o;
    o.input = harness::readfile(cd / "stdin");
    o.seconds = 30;
    harness::Started p(programs().at(c.prog), w.dir, o);
    const std::string waits =
        std::string(c.prog) + ": waiting for " + w.dir + "/" + c.file + ", which another run is writing\n";
    while (p.running(2) && harness::readfile(p.io + "/stderr").find(waits) == std::string::npos) {
    }
    ASSERT_TRUE(p.running(0)) << "the run ended without waiting for " << c.file;
    EXPECT_EQ(harness::readfile(w / c.file), older);
    held.release();
    const auto r = w.finish(p);
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, replaceall(waits, w.dir, "{DIR}"));
    EXPECT_EQ(r.out, harness::readfile(cd / "stdout"));
    w.expectoutputs(cd);
  }
}

TEST(RunsSideBySide, InputsAndARunsOwnFilesAreNotWaitedFor) {
  // An input held by another run is read at once; arrayrank's wdna.rnk made
  // a second name of its own wdna.dat is no other run's file.
  {
    NEED("restmodel");
    Work w("restmodel");
    const fs::path cd = w.usecase("normal");
    Held held(w / "eq.par");
    const auto r = w.run(harness::readfile(cd / "stdin"));
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    w.expectoutputs(cd);
  }
  {
    NEED("arrayrank");
    Work w("arrayrank");
    const fs::path cd = w.usecase("highestrank");
    harness::writefile(w / "wdna.dat", "");
    fs::create_hard_link(w / "wdna.dat", w / "wdna.rnk");
    const auto r = w.run(harness::readfile(cd / "stdin"));
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
