#!/usr/bin/env bash
# Times posenergy as a whole process on a 4,999,999-base-pair random sequence
# with the example 147-base-pair deformed set, sets the whole run beside the
# scan alone (bench/posenergy_parts), reports peak memory, and checks the
# energy file byte for byte against the straightforward program (one
# energy() call per window).
#
# The whole run and the scan are timed in turn, each round a whole run and a
# process that runs only the scan, on processor time (user and system), which
# other work on a shared machine disturbs less than elapsed time; the ratio of
# a round's two times is taken, and the median of the rounds reported.
#
# Usage: bench/posenergy_bench.sh [build folder] [build folder of an earlier posenergy]
# With an earlier build, its posenergy runs in each round as well.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
earlier="${2:+$(cd "$2" && pwd)}"
cmake --build "$build" --target posenergy posenergy_ref posenergy_parts >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$top/examples/eq.par" "$top/examples/nuc147.par" "$top/examples/fc.dat" "$work/"
cd "$work"
# A random sequence, the same every time.
awk 'BEGIN { srand(20261214); for (i = 0; i < 4999999; i++) print substr("ACGT", int(rand() * 4) + 1, 1) }' > seq.txt
answers='eq.par\nnuc147.par\nfc.dat\nseq.txt\n%s\n'
inputs="eq.par nuc147.par fc.dat seq.txt"

run() {  # program, output name: prints elapsed seconds, processor seconds and peak kilobytes
  /usr/bin/time -f '%e %U %S %M' -o time.txt "$1" < <(printf "$answers" "$2") > /dev/null
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' time.txt
}
median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.3f (%.3f to %.3f)", v[int((NR + 1) / 2)], v[1], v[NR] }'; }
rounds=7
: > ratios.txt
: > earlier.txt
for i in $(seq $rounds); do
  read -r s cpu kb < <(run "$build/bin/posenergy" fast.energy)
  scan=$("$build/bin/posenergy_parts" $inputs scan.energy scan | awk '/^scan / {print $2}')
  echo "round $i: posenergy ${s} s elapsed, ${cpu} s processor, peak ${kb} kB; scan alone ${scan} s"
  awk "BEGIN { print $cpu / $scan }" >> ratios.txt
  if [ -n "$earlier" ]; then
    read -r s cpu kb < <(run "$earlier/bin/posenergy" earlier.energy)
    echo "         earlier posenergy ${s} s elapsed, ${cpu} s processor, peak ${kb} kB"
    awk "BEGIN { print $cpu / $scan }" >> earlier.txt
  fi
done
echo "parts of a run (in process, processor time, best of several each):"
"$build/bin/posenergy_parts" $inputs parts.energy
read -r rs rcpu rkb < <(run "$build/bin/posenergy_ref" ref.energy)
echo "straightforward program: ${rs} s elapsed, peak ${rkb} kB"
same=yes
for f in fast.energy parts.energy ${earlier:+earlier.energy}; do cmp -s "$f" ref.energy || same=NO; done
echo "records: $(wc -l < fast.energy); identical to the straightforward program's file: $same"
echo "whole run / scan, median of $rounds rounds: $(median < ratios.txt)"
if [ -n "$earlier" ]; then
  echo "earlier posenergy, whole run / scan: $(median < earlier.txt)"
fi
[ "$same" = yes ]
