#!/usr/bin/env bash
# Builds the suite and runs it on the example data in examples/, writing into
# a fresh folder (default: example-run/), and says what it wrote where.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$top/example-run}"

"$top/scripts/setup.sh" "$top/build" >/dev/null
bin="$top/build/bin"

rm -rf "$out"
mkdir -p "$out"
cp "$top/examples/eq.par" "$top/examples/nuc147.par" "$top/examples/fc.dat" "$top/examples/seq.txt" "$out/"
cd "$out"

echo "== posenergy: energy profile of seq.txt =="
printf 'eq.par\nnuc147.par\nfc.dat\nseq.txt\nseq.energy\n' | "$bin/posenergy"
echo
echo "wrote $out/seq.energy ($(wc -l < seq.energy) records: start offset, energy)"
echo "lowest energies:"
sort -k2,2g seq.energy | sed -n 1,3p
