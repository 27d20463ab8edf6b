#!/usr/bin/env bash
# Times bpcoord as a whole process on a 1,000,000-record model, against the
# straightforward program (the general record layouts, sine and cosine of
# every angle by a call each, for every record) and against bpcoord as it
# runs without AVX-512; checks that all of them write the same bytes and
# reports, for each, the best time and the range over several rounds, the
# straightforward program's time over each one's in the same round, and peak
# memory. The model is what a model writer makes of a random sequence: the
# example equilibrium rows by step type, with the example nucleosome's 147
# rows every 200 base pairs. A second model, whose angles differ in every
# record, shows the case where nothing repeats.
#
# Usage: bench/bpcoord_bench.sh [build folder] [records] [build folder of an earlier bpcoord] [rounds]
# With an earlier build, its bpcoord and bpcoord_onelane run in each round as
# well, and their output must be the same bytes too.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
n="${2:-1000000}"
earlier="${3:+$(cd "$3" && pwd)}"
rounds="${4:-5}"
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

# The programs: a label and a path each.
labels=(bpcoord "without AVX-512")
paths=("$build/bin/bpcoord" "$build/bin/bpcoord_onelane")
if [ -n "$earlier" ]; then
  labels+=("earlier bpcoord" "earlier without AVX-512")
  paths+=("$earlier/bin/bpcoord" "$earlier/bin/bpcoord_onelane")
fi
labels+=("straightforward program")
paths+=("$build/bin/bpcoord_ref")
last=$((${#paths[@]} - 1))

run() {  # program, input, output: prints elapsed seconds and peak kilobytes
  /usr/bin/time -f '%e %M' -o time.txt "$1" <<<"$2" > "$3"
  cat time.txt
}
# Best, then the range, of a column of seconds.
spread() { sort -n | awk '{ v[NR] = $1 } END { printf "best %.2f s, range %.2f to %.2f s", v[1], v[1], v[NR] }'; }
ratios() { sort -n | awk '{ v[NR] = $1 } END { printf "median %.2f, range %.2f to %.2f", v[int((NR + 1) / 2)], v[1], v[NR] }'; }

status=0
for model in model distinct; do
  echo "== $model.par: $n records, $rounds rounds"
  rm -f times.* kb.*
  same=yes
  for r in $(seq "$rounds"); do
    for i in $(seq 0 $last); do
      read -r s kb < <(run "${paths[$i]}" "$model.par" "out.$i")
      echo "$s" >> "times.$i"
      echo "$kb" >> "kb.$i"
    done
    for i in $(seq 0 $((last - 1))); do cmp -s "out.$i" "out.$last" || same=NO; done
    echo "round $r: $(for i in $(seq 0 $last); do printf '%s %s s; ' "${labels[$i]}" "$(tail -1 "times.$i")"; done)"
  done
  for i in $(seq 0 $last); do
    peak=$(sort -n "kb.$i" | tail -1)
    line="${labels[$i]}: $(spread < "times.$i"), peak ${peak} kB"
    if [ "$i" -lt "$last" ]; then
      # The straightforward program's time over this one's, round by round.
      line+="; straightforward / this: $(paste "times.$last" "times.$i" | awk '{ print $1 / $2 }' | ratios)"
    fi
    echo "$line"
  done
  if [ -n "$earlier" ]; then
    echo "earlier bpcoord / bpcoord, round by round: $(paste times.2 times.0 | awk '{ print $1 / $2 }' | ratios)"
    echo "earlier / now without AVX-512, round by round: $(paste times.3 times.1 | awk '{ print $1 / $2 }' | ratios)"
  fi
  echo "lines: $(wc -l < out.0); every output identical to the straightforward program's, every round: $same"
  rm -f out.*
  [ "$same" = yes ] || status=1
done
exit $status
