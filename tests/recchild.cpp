// A small program of the record layer for the tests: each scenario ends the
// way a program of the suite would, so its exit status, standard output and
// standard error can be seen from outside.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "records.h"

namespace {

// Prompts, reads names and integers until the end of input, echoing each.
void console() {
  Text<25> name;
  putrec(kStdout, "A", " name: ");
  int st = getrec(kStdin, TAKEUP, "A", name);
  putrec(kStdout, "A,I8,2A", "status", st, " got ", name);
  putrec(kStdout, "A,$", "ranking..");
  putrec(kStdout, "A", "Done Ranking");
  std::int32_t v = 7;
  do {
    st = getrec(kStdin, TAKEUP, "I8,$", v);
    putrec(kStdout, "A,2I8", "int", v, st);
  } while (st != kEOF);
  st = getrec(kStdin, TAKEUP, "A", name);
  putrec(kStdout, "A,I8,2A", "status", st, " got ", name);
}

// Reads in.dat with the given layout until a failure ends the run.
void readall(const char* how) {
  opench(1, "in.dat", Mode::OLD);
  std::int32_t a = 0;
  double x = 0;
  Text<20> t;
  for (;;) {
    if (std::strcmp(how, "text") == 0) getrec(1, ENDRUN, "A", t);
    else if (std::strcmp(how, "compiled") == 0) getrec<"I8,F8.2">(1, ENDRUN, a, x);
    else getrec(1, ENDRUN, "I8,F8.2", a, x);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* s = argc > 1 ? argv[1] : "";
  if (std::strcmp(s, "console") == 0) {
    console();
  } else if (std::strcmp(s, "readnumbers") == 0) {
    readall("numbers");
  } else if (std::strcmp(s, "readtext") == 0) {
    readall("text");
  } else if (std::strcmp(s, "readcompiled") == 0) {
    readall("compiled");
  } else if (std::strcmp(s, "getint") == 0) {
    // Output written before a failure stays where it was written.
    opench(2, "out.dat", Mode::UNKNOWN);
    putrec(2, "A", "kept");
    putrec(kStdout, "A", "said");
    std::int32_t n = 0;
    getint(argc > 2 ? argv[2] : "", n);
    putrec(kStdout, "A,I8", "value", n);
  } else if (std::strcmp(s, "write") == 0 || std::strcmp(s, "writeformatted") == 0) {
    // Writes to a named file whatever the open said.
    opench(3, argc > 2 ? argv[2] : "", Mode::UNKNOWN);
    if (std::strcmp(s, "write") == 0) {
      putrec(3, "A", "record");
    } else {
      char text[8];
      putformatted(3, text, formatrec<"A">(text, "record"));
    }
    closech(3);
  } else if (std::strcmp(s, "readerror") == 0) {
    // A read error taken up as a status, then an unrelated failure: its
    // diagnostic alone, after what standard output held.
    opench(1, "/proc/self/mem", Mode::OLD);
    Text<8> t;
    const std::int32_t st = getrec(1, TAKEUP, "A", t);
    putrec(kStdout, "A,I8", "status", st);
    opench(3, "nodir/out.dat", Mode::UNKNOWN);
    putrec(3, "A", "record");
  } else if (std::strcmp(s, "fromwork") == 0) {
    // In the folder work, whose parent this process may not search: reads
    // work/in.dat by its relative name, a line of text, then a number that
    // ends the run.
    if (::chdir("work") != 0) return 2;
    if (::geteuid() == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 2;
    } else if (::chmod("..", 0600) != 0) {
      return 2;
    }
    const std::int32_t st = opench(1, "in.dat", Mode::OLD);
    Text<8> t;
    getrec(1, ENDRUN, "A", t);
    putrec(kStdout, "A,I8,2A", "status", st, " read ", t);
    std::int32_t n;
    getrec(1, ENDRUN, "I8", n);
  }
  endrun();
}
