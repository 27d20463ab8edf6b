#!/usr/bin/env bash
# Times arrayrank as a whole process on a 4,999,999-base-pair random sequence
# with the example 147-base-pair deformed set and the energy file posenergy
# writes for them: reading and ranking alone (no request), then with one
# ranked request for as many nucleosomes with linker 20 as fit, then with one
# homogeneous request (count 0, linker 20); elapsed time, processor time
# (user and system, which other work on a shared machine disturbs less) and
# peak memory of each, and the median processor time of the five runs. The request's own time is in build/bin/arrayrank_bench.
# Usage: bench/arrayrank_bench.sh [build folder] [work folder] [build folder
# of an earlier arrayrank]. Needs about 1.4 GB in the work folder (default: a
# fresh one under $TMPDIR or /tmp); the files are removed at the end. With an
# earlier build, its arrayrank runs right after each run of this one, so both
# meet the same load of a shared machine.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
cmake --build "$build" --target arrayrank posenergy >/dev/null
work="$(mktemp -d "${2:-${TMPDIR:-/tmp}}/arrayrank-bench.XXXXXX")"
earlier="${3:+$(cd "$3" && pwd)}"
trap 'rm -rf "$work"' EXIT
cp "$top/examples/eq.par" "$top/examples/nuc147.par" "$top/examples/fc.dat" "$work/"
cd "$work"
# A random sequence, the same every time, and its energy profile.
awk 'BEGIN { srand(20261214); for (i = 0; i < 4999999; i++) print substr("ACGT", int(rand() * 4) + 1, 1) }' > seq.txt
printf 'eq.par\nnuc147.par\nfc.dat\nseq.txt\nseq.energy\n' | "$build/bin/posenergy" > /dev/null
names='eq.par\nnuc147.par\nseq.txt\nseq.energy\n'

# How many fit: a request for more runs out and says how many it placed.
fit=$(printf "${names}99999999\n20\n" | "$build/bin/arrayrank" | sed -n 's/^Only room for *\([0-9]*\)nucs$/\1/p')
echo "$(wc -l < seq.energy) start positions; $fit nucleosomes of 147 base pairs with linker 20 fit"

timed() {  # answers [build]: prints "seconds processor-seconds peak-kB" of one run
  rm -f wdna.dat wdna.par wdna.rnk
  /usr/bin/time -f '%e %U %S %M' -o time.txt "${2:-$build}/bin/arrayrank" < <(printf "$1") > /dev/null
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' time.txt
}
median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.2f", v[int((NR + 1) / 2)] }'; }
for what in "reading and ranking, no request|" "one ranked request|${fit}\n20\n" \
            "one homogeneous request|0\n20\n"; do
  label="${what%%|*}"
  request="${what#*|}"
  runs=""
  before=""
  : > cpu.txt
  : > cpu-earlier.txt
  for i in 1 2 3 4 5; do
    read -r s cpu kb < <(timed "${names}${request}")
    runs="$runs $s s ($cpu s processor, ${kb} kB),"
    echo "$cpu" >> cpu.txt
    if [ -n "$earlier" ]; then
      read -r s cpu kb < <(timed "${names}${request}" "$earlier")
      before="$before $s s ($cpu s processor, ${kb} kB),"
      echo "$cpu" >> cpu-earlier.txt
    fi
  done
  echo "$label:${runs%,}; median processor time $(median < cpu.txt) s"
  [ -z "$earlier" ] || echo "  earlier arrayrank:${before%,}; median processor time $(median < cpu-earlier.txt) s"
done
