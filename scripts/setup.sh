#!/usr/bin/env bash
# Installs what the build needs on a fresh Debian machine (when run as root)
# and configures and builds the suite into the folder given (default: build).
#   scripts/setup.sh [FOLDER] [CMAKE OPTIONS...]   everything: the programs,
#       tests and benchmarks (GoogleTest, and clang for fuzzing, installed too)
#   scripts/setup.sh --programs [FOLDER]           the five programs alone
#       (cmake, g++ and ninja only); a folder configured before keeps its
#       settings, tests included, but only the programs are built
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
programs=0
if [ "${1:-}" = --programs ]; then
  programs=1
  shift
fi
build="${1:-$top/build}"
shift || true

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v ninja >/dev/null 2>&1 || need+=(ninja-build)
fuzz=()
if [ $programs = 0 ]; then
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  # clang with libFuzzer's runtime, for the fuzz targets (scripts/fuzz.sh);
  # the programs and tests build without it.
  fuzzer_runtime() {
    command -v clang++ >/dev/null 2>&1 &&
      ls "$(clang++ -print-resource-dir)"/lib/linux/libclang_rt.fuzzer-*.a >/dev/null 2>&1
  }
  command -v clang++ >/dev/null 2>&1 || fuzz+=(clang)
  fuzzer_runtime || fuzz+=(libclang-rt-dev)
fi
if [ $((${#need[@]} + ${#fuzz[@]})) -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "installing with apt-get: ${need[*]} ${fuzz[*]}"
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

if [ $programs = 1 ]; then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    echo "configuring $build (Release, without the tests)"
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDNA_TESTS=OFF "$@" >/dev/null
  fi
  echo "building posenergy, arrayrank, sitemodel, restmodel and bpcoord into $build/bin"
  start=$SECONDS
  cmake --build "$build" -j "$(nproc)" --target posenergy arrayrank sitemodel restmodel bpcoord
  echo "built the five programs in $((SECONDS - start)) s"
else
  # The tests are asked for explicitly: a folder that an example run
  # configured without them gets them now, and a missing GoogleTest stops here.
  # A fuzzing build has no tests to ask for.
  tests=(-DDNA_TESTS=ON)
  case " $* " in *" -DDNA_FUZZ=ON "*) tests=() ;; esac
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${tests[@]}" "$@" >/dev/null
  cmake --build "$build" -j "$(nproc)"
fi
