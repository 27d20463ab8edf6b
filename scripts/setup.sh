#!/usr/bin/env bash
# Installs what the build needs on a fresh Debian machine (when run as root)
# and configures and builds the suite into the folder given (default: build).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build}"
shift || true

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v ninja >/dev/null 2>&1 || need+=(ninja-build)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
# clang with libFuzzer's runtime, for the fuzz targets (scripts/fuzz.sh); the
# programs and tests build without it.
fuzzer_runtime() {
  command -v clang++ >/dev/null 2>&1 &&
    ls "$(clang++ -print-resource-dir)"/lib/linux/libclang_rt.fuzzer-*.a >/dev/null 2>&1
}
fuzz=()
command -v clang++ >/dev/null 2>&1 || fuzz+=(clang)
fuzzer_runtime || fuzz+=(libclang-rt-dev)
if [ $((${#need[@]} + ${#fuzz[@]})) -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "installing: ${need[*]} ${fuzz[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${need[@]}" "${fuzz[@]}" >/dev/null
  elif [ ${#need[@]} -gt 0 ]; then
    echo "missing: ${need[*]} (run as root to install them with apt-get)" >&2
    exit 1
  else
    echo "missing: ${fuzz[*]}, for fuzzing only (run as root to install them with apt-get)" >&2
  fi
fi

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
