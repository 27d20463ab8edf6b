#!/usr/bin/env bash
# Builds the suite and runs every test; then builds the tests again with the
# address and undefined-behaviour sanitizers and runs them once more. A build
# folder without tests (ctest finds none) is a failure, never a pass.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"

# ctest lists the tests it skipped without their reasons; each reason is in
# the test's own output (GoogleTest's "Skipped" line, then the reason), which
# ctest keeps in LastTest.log.
skip_reasons() {
  local log="$1/Testing/Temporary/LastTest.log"
  [ -f "$log" ] || return 0
  awk '/: Skipped$/ { inside = 1; why = ""; next }
       inside && /^\[  SKIPPED \] / {
         sub(/^\[  SKIPPED \] /, ""); sub(/ \([0-9]+ ms\)$/, "")
         if (!shown++) print "Skipped, and why:"
         print "  " $0 ": " (why == "" ? "(no reason given)" : why); inside = 0; next }
       inside { why = why (why == "" ? "" : " ") $0 }' "$log"
}

"$top/scripts/setup.sh" "$top/build"
ctest --test-dir "$top/build" --output-on-failure --no-tests=error -j "$jobs"
skip_reasons "$top/build"

# The aarch64 cross build, its tests under qemu-aarch64 and its bytes against
# the x86-64 build's (scripts/test-aarch64.sh).
"$top/scripts/test-aarch64.sh"

"$top/scripts/setup.sh" "$top/build-san" -DDNA_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$top/build-san" --output-on-failure --no-tests=error -j "$jobs"
skip_reasons "$top/build-san"

# Each fuzz target for a short while, so that a regression shows; longer runs
# are made by hand with scripts/fuzz.sh.
if command -v clang++ >/dev/null 2>&1; then
  "$top/scripts/fuzz.sh" "${FUZZ_SECONDS:-20}"
else
  echo "fuzzing skipped: no clang++ (scripts/setup.sh installs it as root)"
fi
echo "all tests passed"
