#!/usr/bin/env bash
# Times bpcoord as a whole process on a 1,000,000-record model, against the
# straightforward program (the general record layouts, sine and cosine for
# every record) and against bpcoord as it runs without AVX-512; checks that
# all three write the same bytes and reports times, ratios and peak memory.
# The model is what a model writer makes of a random sequence: the example
# equilibrium rows by step type, with the example nucleosome's 147 rows every
# 200 base pairs. A second model, whose angles differ in every record, shows
# the case where nothing repeats.
# Usage: bench/bpcoord_bench.sh [build folder] [records]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
n="${2:-1000000}"
cmake --build "$build" --target bpcoord bpcoord_ref bpcoord_onelane >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

header='BEGIN {
  printf "%10d base-pairs\n", n
  print "   0  ***local base-pair & step parameters***"
  print "       Shear  Stretch  Stagger Buckle Prop-Tw Opening   Shift  Slide    Rise    Tilt    Roll   Twist"
}'
# Records 4 on of eq.par and nuc147.par, without their base-pair names.
awk -v n="$n" "$header"'
  FNR == NR { if (FNR > 3) eq[FNR - 4] = substr($0, 4); next }
  FNR > 3 { nuc[FNR - 4] = substr($0, 4) }
  END {
    srand(20261215)
    split("A-T C-G G-C T-A", name, " ")
    prev = int(rand() * 4)
    for (i = 1; i <= n; i++) {
      b = int(rand() * 4)
      k = (i - 31) % 200
      row = (i > 30 && k < 147) ? nuc[k] : (i == 1 ? eq[0] : eq[4 * prev + b])
      print name[b + 1] row
      prev = b
    }
  }' "$top/examples/eq.par" "$top/examples/nuc147.par" > model.par
awk -v n="$n" "$header"'
  END {
    srand(7)
    for (i = 1; i <= n; i++)
      printf "A-T%s%8.2f%8.2f%8.2f%8.2f%8.2f%8.2f\n", "    0.00    0.00    0.00    0.00    0.00    0.00",
        rand() - 0.5, rand() - 0.5, 3 + rand() / 2, 10 * rand() - 5, 20 * rand() - 10, 28 + 10 * rand()
  }' /dev/null > distinct.par

run() {  # program, input, output: prints seconds and peak kilobytes
  /usr/bin/time -f '%e %M' -o time.txt "$1" <<<"$2" > "$3"
  cat time.txt
}
best() {  # program, input, output, label: best of three, prints seconds
  local b="" s kb
  for i in 1 2 3; do
    read -r s kb < <(run "$1" "$2" "$3")
    echo "$4 run $i: ${s} s, peak ${kb} kB" >&2
    if [ -z "$b" ] || awk "BEGIN{exit !($s < $b)}"; then b=$s; fi
  done
  echo "$b"
}
for model in model distinct; do
  echo "== $model.par: $n records"
  fast=$(best "$build/bin/bpcoord" "$model.par" fast.xyz bpcoord)
  one=$(best "$build/bin/bpcoord_onelane" "$model.par" one.xyz "without AVX-512")
  read -r rs rkb < <(run "$build/bin/bpcoord_ref" "$model.par" ref.xyz)
  echo "straightforward program: ${rs} s, peak ${rkb} kB"
  if cmp -s fast.xyz ref.xyz && cmp -s one.xyz ref.xyz; then same=yes; else same=NO; fi
  echo "lines: $(wc -l < fast.xyz); all three outputs identical: $same"
  echo "straightforward / bpcoord: $(awk "BEGIN{printf \"%.1f\", $rs / $fast}");" \
    "straightforward / bpcoord without AVX-512: $(awk "BEGIN{printf \"%.1f\", $rs / $one}")"
  rm -f fast.xyz one.xyz ref.xyz
  [ "$same" = yes ]
done
