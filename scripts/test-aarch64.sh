#!/usr/bin/env bash
# Cross-builds the suite for 64-bit ARM Linux (cmake/aarch64-linux-gnu.cmake)
# into build-aarch64/ and runs its tests under qemu-aarch64: the unit tests,
# the end-to-end cases, and the same bytes as the x86-64 build (in build/,
# built here if need be) on the example chain and on the sine and cosine
# angle set. Installs g++-aarch64-linux-gnu and qemu-user with apt-get when
# they are missing (as root). GoogleTest for the target is built from the
# sources of Debian's googletest package.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
start=$SECONDS

need=()
command -v aarch64-linux-gnu-g++ >/dev/null 2>&1 || need+=(g++-aarch64-linux-gnu)
command -v qemu-aarch64 >/dev/null 2>&1 || need+=(qemu-user)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "missing: ${need[*]} (run as root to install them with apt-get)" >&2
    exit 1
  fi
  echo "installing with apt-get: ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need[@]}" >/dev/null
fi

# The x86-64 programs and trigset, for the comparison (trigset is built with
# the tests).
if ! grep -qs '^DNA_TESTS:BOOL=ON' "$top/build/CMakeCache.txt"; then
  "$top/scripts/setup.sh" "$top/build"
fi
cmake --build "$top/build" -j "$jobs" --target posenergy arrayrank sitemodel restmodel bpcoord trigset >/dev/null

cross="$top/build-aarch64"
cmake -S "$top" -B "$cross" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/aarch64-linux-gnu.cmake" -DDNA_X86_BUILD="$top/build" >/dev/null
cmake --build "$cross" -j "$jobs" --target posenergy arrayrank sitemodel restmodel bpcoord \
  unit_tests e2e_tests recchild trigset
echo "aarch64: built in $((SECONDS - start)) s"

echo "aarch64: left out: the sanitizer build and fuzzing (x86-64 only, in scripts/test.sh)"
echo "aarch64: left out: the memory-limit tests (under emulation ulimit -v and -d limit qemu's memory, not the program's)"
echo "aarch64: left out: the failure-path tests (pipes, signals, full disks: the process interface, not the arithmetic)"
echo "aarch64: left out: the benchmarks (timing only)"
ctest --test-dir "$cross" --output-on-failure --no-tests=error -j "$jobs"
grep -h '^the same bytes on x86-64 and aarch64' "$cross/Testing/Temporary/LastTest.log" | sed 's/^/aarch64: /'
echo "aarch64: all tests passed under qemu-aarch64 in $((SECONDS - start)) s"
