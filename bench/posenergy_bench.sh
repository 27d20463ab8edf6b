#!/usr/bin/env bash
# Times posenergy as a whole process on a 4,999,999-base-pair random sequence
# with the example 147-base-pair deformed set, sets the whole run beside the
# scan alone (bench/posenergy_parts), reports peak memory, and checks the
# energy file byte for byte against the straightforward program (one
# energy() call per window). The ratio of the whole run to the scan is taken
# on processor time (user and system), which other work on a shared machine
# disturbs less than elapsed time; both are shown.
#
# Usage: bench/posenergy_bench.sh [build folder] [build folder of an earlier posenergy]
# With an earlier build, its posenergy is timed in turn with this one, and both
# whole runs are set beside the same scan.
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

run() {  # program, output name: prints elapsed seconds, processor seconds and peak kilobytes
  /usr/bin/time -f '%e %U %S %M' -o time.txt "$1" < <(printf "$answers" "$2") > /dev/null
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' time.txt
}
less() { awk "BEGIN{exit !($1 < $2)}"; }
best="" bestcpu="" bestkb="" prior="" priorcpu="" scan=""
for i in 1 2 3 4 5; do
  read -r s cpu kb < <(run "$build/bin/posenergy" fast.energy)
  echo "posenergy run $i: ${s} s elapsed, ${cpu} s processor, peak ${kb} kB"
  if [ -z "$best" ] || less "$s" "$best"; then best=$s bestkb=$kb; fi
  if [ -z "$bestcpu" ] || less "$cpu" "$bestcpu"; then bestcpu=$cpu; fi
  if [ -n "$earlier" ]; then
    read -r s cpu kb < <(run "$earlier/bin/posenergy" earlier.energy)
    echo "earlier posenergy run $i: ${s} s elapsed, ${cpu} s processor, peak ${kb} kB"
    if [ -z "$prior" ] || less "$s" "$prior"; then prior=$s; fi
    if [ -z "$priorcpu" ] || less "$cpu" "$priorcpu"; then priorcpu=$cpu; fi
  fi
  if [ "$i" -le 3 ]; then
    s=$("$build/bin/posenergy_parts" eq.par nuc147.par fc.dat seq.txt parts.energy | tee parts.txt | awk '/^scan / {print $2}')
    if [ -z "$scan" ] || less "$s" "$scan"; then scan=$s; cp parts.txt bestparts.txt; fi
  fi
done
echo "parts of the run with the fastest scan (in process, processor time, best of several each):"
grep -v '^scan ' bestparts.txt
read -r rs rcpu rkb < <(run "$build/bin/posenergy_ref" ref.energy)
echo "straightforward program: ${rs} s, peak ${rkb} kB"
if cmp -s fast.energy ref.energy && cmp -s parts.energy ref.energy; then same=yes; else same=NO; fi
if [ -n "$earlier" ] && ! cmp -s earlier.energy ref.energy; then same=NO; fi
echo "records: $(wc -l < fast.energy); identical to the straightforward program's file: $same"
echo "best posenergy time: ${best} s elapsed, ${bestcpu} s processor (peak ${bestkb} kB); straightforward / posenergy: $(awk "BEGIN{printf \"%.1f\", $rs / $best}")"
echo "whole run / scan: $(awk "BEGIN{printf \"%.3f\", $bestcpu / $scan}") (${bestcpu} s / ${scan} s processor)"
if [ -n "$earlier" ]; then
  echo "earlier posenergy: ${prior} s elapsed, ${priorcpu} s processor; whole run / scan: $(awk "BEGIN{printf \"%.3f\", $priorcpu / $scan}")"
fi
[ "$same" = yes ]
