// Base codes, base-pair names, step types, the step-parameter tables and the
// capacities of every table the programs own.
#pragma once

#include <cstdint>

// A base code: 1 A, 2 C, 3 G, 4 T, -1 any other character, 0 a position that no
// reader has filled. Stored in one byte; every value keeps its meaning.
using basecode = std::int8_t;

// Longest sequence: the largest position an 8-column field can carry. Code
// tables hold one entry more (kCodeEntries), since the model writer reads the
// position after the last base pair.
inline constexpr int kMaxBases = 99'999'999;
inline constexpr int kCodeEntries = 100'000'000;
// Energy tables hold one energy per start position.
inline constexpr int kEnergyEntries = 100'000'000;
// Rows of an HPTable: the largest count the 4-column header field can carry.
inline constexpr int kHPRows = 9'999;
// The least capacity of the tables under a memory limit (ulimit -v, -d):
// code tables hold the codes of any parameter file (gethp stores them there),
// and a sequence of as many base pairs.
inline constexpr int kLeastEntries = kHPRows + 1;
inline constexpr int kStepTypes = 16;

// The six step parameters, in their fixed order (column index of a row).
enum StepParam { SHIFT = 0, SLIDE, RISE, TILT, ROLL, TWIST, kStepParams };

// Rows from 1 (row 0 unused); parameters 0..5 in the order above.
struct HPTable {
  double row[kHPRows + 1][kStepParams];
};

// Force constants: f[t][k][m] couples parameters k and m of step type t (1..16).
struct FCTable {
  double f[kStepTypes + 1][kStepParams][kStepParams];
};

namespace bases_detail {
struct LetterTable {
  basecode code[256];
  constexpr LetterTable() : code{} {
    for (auto& c : code) c = -1;
    code[static_cast<unsigned char>('A')] = 1;
    code[static_cast<unsigned char>('C')] = 2;
    code[static_cast<unsigned char>('G')] = 3;
    code[static_cast<unsigned char>('T')] = 4;
  }
};
inline constexpr LetterTable kLetters{};
inline constexpr char kBPNames[5][4] = {"X-X", "A-T", "C-G", "G-C", "T-A"};
}  // namespace bases_detail

// "A" 1, "C" 2, "G" 3, "T" 4; any other character -1 (upper case only).
constexpr basecode lettercode(char c) {
  return bases_detail::kLetters.code[static_cast<unsigned char>(c)];
}

// 1..4 give "A", "C", "G", "T"; any other value "X".
constexpr char codeletter(int code) {
  return code >= 1 && code <= 4 ? "ACGT"[code - 1] : 'X';
}

// Exactly "A-T", "C-G", "G-C", "T-A" give 1..4; any other three characters -1.
constexpr basecode bpnamecode(const char* name) {
  for (int b = 1; b <= 4; ++b) {
    const char* n = bases_detail::kBPNames[b];
    if (name[0] == n[0] && name[1] == n[1] && name[2] == n[2]) return static_cast<basecode>(b);
  }
  return -1;
}

// The three-character name of a code: "A-T" .. "T-A", "X-X" for any other value.
constexpr const char* codebpname(int code) {
  return bases_detail::kBPNames[code >= 1 && code <= 4 ? code : 0];
}

constexpr bool isbase(int code) { return code >= 1 && code <= 4; }

// Step type of the step from base b1 to the base b2 after it: AA 1 .. TT 16.
// Defined only when both are bases (isbase).
constexpr int steptype(int b1, int b2) { return 4 * (b1 - 1) + b2; }
