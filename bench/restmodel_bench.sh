#!/usr/bin/env bash
# Times restmodel as a whole process on a 4,999,999-base-pair random sequence
# against copying the 505 MB model it writes (cp), and checks its model byte
# for byte against the straightforward program (one dumphp per record).
# Usage: bench/restmodel_bench.sh [build folder]. The big files are removed.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build}"
cmake --build "$build" --target restmodel restmodel_ref >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$top/examples/eq.par" "$work/"
cd "$work"
# A random sequence, the same every time.
awk 'BEGIN { srand(20261214); for (i = 0; i < 4999999; i++) print substr("ACGT", int(rand() * 4) + 1, 1) }' > seq.txt

timed() {  # command...: prints seconds and peak kilobytes
  /usr/bin/time -f '%e %M' -o time.txt "$@" > /dev/null
  cat time.txt
}
lo=""; hi=""
for i in 1 2 3 4 5; do
  rm -f fast.par
  read -r s kb < <(timed "$build/bin/restmodel" < <(printf 'eq.par\nseq.txt\nfast.par\n'))
  echo "restmodel run $i: ${s} s, peak ${kb} kB"
  if [ -z "$lo" ] || awk "BEGIN{exit !($s < $lo)}"; then lo=$s; fi
  if [ -z "$hi" ] || awk "BEGIN{exit !($s > $hi)}"; then hi=$s; fi
done
clo=""; chi=""
for i in 1 2 3 4 5; do
  rm -f copy.par
  read -r s kb < <(timed cp fast.par copy.par)
  echo "cp of the model, run $i: ${s} s"
  if [ -z "$clo" ] || awk "BEGIN{exit !($s < $clo)}"; then clo=$s; fi
  if [ -z "$chi" ] || awk "BEGIN{exit !($s > $chi)}"; then chi=$s; fi
done
rm -f copy.par
read -r rs rkb < <(timed "$build/bin/restmodel_ref" < <(printf 'eq.par\nseq.txt\nref.par\n'))
echo "straightforward program: ${rs} s, peak ${rkb} kB"
if cmp -s fast.par ref.par; then same=yes; else same=NO; fi
echo "model: $(wc -c < fast.par) bytes; identical to the straightforward program's: $same"
echo "restmodel ${lo} to ${hi} s; cp ${clo} to ${chi} s; best restmodel / best cp: $(awk "BEGIN{printf \"%.2f\", $lo / $clo}")"
[ "$same" = yes ]
