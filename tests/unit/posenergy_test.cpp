// posenergy's profile, written without a process: one record per start
// offset, in order, across the chunks the scan works in.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "harness.h"
#include "profile.h"

namespace {

basecode SEQ[3 * kScanChunk + 2];
HPTable EQ;
HPTable DEF;
FCTable FC;
ScanStore STORE;
ScanTerms& TERMS = STORE.terms;
double CHUNK[kScanChunk];

// A deformed set of two base pairs whose one step is the equilibrium step
// with Shift 1 larger, and force constants of 2 on Shift alone: every window
// of two bases costs 0.5 * 2 * 1 * 1 = 1, and a window with a base other
// than A, C, G or T costs 99999.9999.
void maketables() {
  for (int t = 1; t <= kStepTypes; ++t) FC.f[t][SHIFT][SHIFT] = 2.0;
  DEF.row[2][SHIFT] = 1.0;
}

std::string record(int offset, const char* energy) {
  char b[32];
  std::snprintf(b, sizeof b, "%8d%16s\n", offset, energy);
  return b;
}

TEST(Profile, OneRecordPerOffsetAcrossChunks) {
  maketables();
  // 2 * kScanChunk + 2 bases: kScanChunk * 2 + 1 windows, the last chunk of
  // one window; an N at base kScanChunk + 1 spoils the windows of offsets
  // kScanChunk - 1 and kScanChunk, on both sides of a chunk's end.
  const int nbases = 2 * kScanChunk + 2;
  for (int i = 1; i <= nbases; ++i) SEQ[i] = static_cast<basecode>(1 + i % 4);
  SEQ[kScanChunk + 1] = -1;
  harness::Folder f;
  putprofile(f / "e.out", SEQ, nbases, FC, DEF, EQ, 2, TERMS, CHUNK);
  closech(3);
  std::string want;
  for (int k = 0; k <= nbases - 2; ++k)
    want += record(k, k == kScanChunk - 1 || k == kScanChunk ? "99999.9999" : "1.0000");
  EXPECT_TRUE(harness::readfile(f / "e.out") == want);
}

TEST(Profile, NoFileWhenTheSequenceIsShorterThanTheSet) {
  maketables();
  harness::Folder f;
  putprofile(f / "e.out", SEQ, 1, FC, DEF, EQ, 2, TERMS, CHUNK);
  closech(3);
  EXPECT_FALSE(harness::exists(f / "e.out"));
}

}  // namespace
