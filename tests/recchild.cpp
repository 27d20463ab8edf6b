// A small program of the record layer for the tests: each scenario ends the
// way a program of the suite would, so its exit status, standard output and
// standard error can be seen from outside.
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
  } else if (std::strcmp(s, "getint") == 0) {
    // Output written before a failure stays where it was written.
    opench(2, "out.dat", Mode::UNKNOWN);
    putrec(2, "A", "kept");
    putrec(kStdout, "A", "said");
    std::int32_t n = 0;
    getint(argc > 2 ? argv[2] : "", n);
    putrec(kStdout, "A,I8", "value", n);
  } else if (std::strcmp(s, "write") == 0) {
    // Writes to a named file whatever the open said.
    opench(3, argc > 2 ? argv[2] : "", Mode::UNKNOWN);
    putrec(3, "A", "record");
    closech(3);
  }
  endrun();
}
