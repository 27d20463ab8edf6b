#!/usr/bin/env bash
# Times posenergy as a whole process on a 4,999,999-base-pair random sequence
# with the example 147-base-pair deformed set, reports its peak memory, and
# checks its energy file byte for byte against the straightforward program
# (one energy() call per window). Usage: bench/posenergy_bench.sh [build folder]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build}"
cmake --build "$build" --target posenergy posenergy_ref >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$top/examples/eq.par" "$top/examples/nuc147.par" "$top/examples/fc.dat" "$work/"
cd "$work"
# A random sequence, the same every time.
awk 'BEGIN { srand(20261214); for (i = 0; i < 4999999; i++) print substr("ACGT", int(rand() * 4) + 1, 1) }' > seq.txt
answers='eq.par\nnuc147.par\nfc.dat\nseq.txt\n%s\n'

run() {  # program, output name: prints seconds and peak kilobytes
  /usr/bin/time -f '%e %M' -o time.txt "$1" < <(printf "$answers" "$2") > /dev/null
  cat time.txt
}
best=""
for i in 1 2 3; do
  read -r s kb < <(run "$build/bin/posenergy" fast.energy)
  echo "posenergy run $i: ${s} s, peak ${kb} kB"
  if [ -z "$best" ] || awk "BEGIN{exit !($s < $best)}"; then best=$s; fi
done
read -r rs rkb < <(run "$build/bin/posenergy_ref" ref.energy)
echo "straightforward program: ${rs} s, peak ${rkb} kB"
if cmp -s fast.energy ref.energy; then same=yes; else same=NO; fi
echo "records: $(wc -l < fast.energy); identical to the straightforward program's file: $same"
echo "best posenergy time: ${best} s; straightforward / posenergy: $(awk "BEGIN{printf \"%.1f\", $rs / $best}")"
[ "$same" = yes ]
