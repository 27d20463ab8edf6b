#!/usr/bin/env bash
# Builds the fuzz targets with clang (into build-fuzz) and runs each one for
# the given number of seconds (default 60), one after another, starting from
# its seeds (tests/fuzz/seeds/<target>) and the corpus it grew in earlier
# runs (build-fuzz/corpus/<target>). A finding stops that target: the input
# that caused it is left in build-fuzz/findings/<target>/, the other targets
# still run, and the script fails.
#   scripts/fuzz.sh 600            every target ten minutes
#   scripts/fuzz.sh 600 gete       one target
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="$top/build-fuzz"

if ! command -v clang++ >/dev/null 2>&1 && [ "$(id -u)" != 0 ]; then
  echo "fuzzing needs clang++ and libFuzzer's runtime (scripts/setup.sh installs them as root)" >&2
  exit 1
fi
# setup.sh installs clang where it is missing, then configures with it.
CXX=clang++ "$top/scripts/setup.sh" "$build" -DDNA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(records getint gethp getseq getfc gete bpcoord)
fi

failed=()
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  log="$build/fuzz-$t.log"
  echo "fuzzing $t for ${seconds}s"
  # -timeout: an input that runs 10 s is a hang; the seeds are read, never written.
  if "$build/bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$top/tests/fuzz/seeds/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2 || true)
    echo "  $t: ${runs:-?} runs, coverage ${cov:-?} edges, corpus $(ls "$corpus" | wc -l) inputs"
  else
    echo "  $t: FINDING; the fuzzer's report:" >&2
    grep -E 'ERROR|finding|SUMMARY|Test unit written|deadly|timeout' "$log" | head -20 >&2 || true
    echo "  whole log: $log; the input: $findings/" >&2
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing: no findings"
