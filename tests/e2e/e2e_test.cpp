// End-to-end cases: each folder tests/e2e/<program>/<case>/ holds
//   stdin           what the program reads
//   stdout          the exact bytes expected on standard output
//   status          optional: the exit status (absent: 0)
//   stderr          optional: standard error, {DIR} standing for the working
//                   folder (absent: empty)
//   in/             files copied into the working folder, over <program>/common/
//   out/            files expected in the working folder afterwards, byte for byte
//   absent          optional: names of files that must not be there afterwards
// The program runs in a fresh temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "programs.h"

namespace fs = std::filesystem;

namespace {

struct Case {
  std::string program;
  std::string dir;  // the case's folder
};

std::vector<Case> cases() {
  std::vector<Case> all;
  for (const auto& [prog, bin] : programs()) {
    const fs::path root = fs::path(E2E_CASES_DIR) / prog;
    if (!fs::exists(root)) continue;
    for (const auto& e : fs::directory_iterator(root))
      if (e.is_directory() && fs::exists(e.path() / "stdin")) all.push_back({prog, e.path().string()});
  }
  std::sort(all.begin(), all.end(), [](const Case& a, const Case& b) { return a.dir < b.dir; });
  return all;
}

std::string replaceall(std::string s, const std::string& from, const std::string& to) {
  for (auto p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
  return s;
}

// Expected and actual text side by side, line by line, where they differ.
std::string linediff(const std::string& want, const std::string& got) {
  std::istringstream a(want), b(got);
  std::string la, lb, out;
  for (int n = 1; n < 10000; ++n) {
    const bool ha = static_cast<bool>(std::getline(a, la));
    const bool hb = static_cast<bool>(std::getline(b, lb));
    if (!ha && !hb) break;
    if (!ha) la = "<none>";
    if (!hb) lb = "<none>";
    if (la != lb) out += "line " + std::to_string(n) + "\n  want [" + la + "]\n  got  [" + lb + "]\n";
  }
  return out.empty() ? "(differ only in the bytes after the last line feed)" : out;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.dir; }

class EndToEnd : public testing::TestWithParam<Case> {};

TEST_P(EndToEnd, Runs) {
  const Case& c = GetParam();
  const fs::path cd(c.dir);
  harness::Folder work;
  const fs::path common = fs::path(E2E_CASES_DIR) / c.program / "common";
  if (fs::exists(common)) harness::copyfiles(common.string(), work.dir);
  if (fs::exists(cd / "in")) {
    for (const auto& e : fs::directory_iterator(cd / "in"))
      fs::copy_file(e.path(), fs::path(work.dir) / e.path().filename(), fs::copy_options::overwrite_existing);
  }
  const auto r = harness::runprog(programs().at(c.program), work.dir, harness::readfile((cd / "stdin").string()));

  const int status = fs::exists(cd / "status") ? std::stoi(harness::readfile((cd / "status").string())) : 0;
  EXPECT_EQ(r.status, status);
  const std::string out = harness::readfile((cd / "stdout").string());
  EXPECT_TRUE(r.out == out) << "standard output:\n" << linediff(out, r.out);
  const std::string err =
      fs::exists(cd / "stderr") ? replaceall(harness::readfile((cd / "stderr").string()), "{DIR}", work.dir) : "";
  EXPECT_EQ(r.err, err);
  if (fs::exists(cd / "out")) {
    for (const auto& e : fs::directory_iterator(cd / "out")) {
      const fs::path got = fs::path(work.dir) / e.path().filename();
      ASSERT_TRUE(fs::exists(got)) << got << " was not written";
      const std::string want = harness::readfile(e.path().string());
      const std::string have = harness::readfile(got.string());
      EXPECT_TRUE(want == have) << e.path().filename() << ":\n" << linediff(want, have);
    }
  }
  if (fs::exists(cd / "absent")) {
    std::istringstream names(harness::readfile((cd / "absent").string()));
    for (std::string n; std::getline(names, n);) {
      if (!n.empty()) {
        EXPECT_FALSE(fs::exists(fs::path(work.dir) / n)) << n << " should not exist";
      }
    }
  }
}

// Instance names: program and case, letters and digits only.
std::string casename(const testing::TestParamInfo<Case>& info) {
  std::string s = info.param.program + "_" + fs::path(info.param.dir).filename().string();
  std::string n;
  for (char ch : s)
    if (std::isalnum(static_cast<unsigned char>(ch))) n += ch;
  return n;
}

INSTANTIATE_TEST_SUITE_P(Cases, EndToEnd, testing::ValuesIn(cases()), casename);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EndToEnd);

}  // namespace
