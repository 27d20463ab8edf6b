#!/usr/bin/env bash
# Builds the five programs (no tests) and runs them on the example data in
# examples/, writing into a folder (default: example-run/), and says what it
# wrote where. The folder must be new or empty, or one that an earlier run of
# this script made (it holds the marker file .example-run): only such a folder
# is cleared.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$top/example-run}"
marker=".example-run"

if [ -e "$out" ] || [ -L "$out" ]; then
  if [ ! -d "$out" ]; then
    echo "example.sh: $out exists and is not a folder; name a new or empty folder" >&2
    exit 1
  elif [ -f "$out/$marker" ]; then
    rm -rf "$out"  # made by an earlier example run
  elif [ -n "$(ls -A "$out")" ]; then
    echo "example.sh: $out is not empty and was not made by an example run; it is left as it is." >&2
    echo "Name a new or empty folder: scripts/example.sh FOLDER" >&2
    exit 1
  fi
fi

"$top/scripts/setup.sh" --programs "$top/build"
echo
bin="$top/build/bin"

mkdir -p "$out"
touch "$out/$marker"
cp "$top/examples/eq.par" "$top/examples/nuc147.par" "$top/examples/fc.dat" "$top/examples/seq.txt" "$out/"
cd "$out"

echo "== posenergy: energy profile of seq.txt =="
printf 'eq.par\nnuc147.par\nfc.dat\nseq.txt\nseq.energy\n' | "$bin/posenergy"
echo
echo "wrote $out/seq.energy ($(wc -l < seq.energy) records: start offset, energy)"
echo "lowest energies:"
sort -k2,2g seq.energy | sed -n 1,3p

echo
echo "== arrayrank: the 5 best places with linkers of 20, then an even array with linkers of 10 =="
printf 'eq.par\nnuc147.par\nseq.txt\nseq.energy\n5\n20\n0\n10\n' | "$bin/arrayrank"
echo
echo "wrote $out/wdna.rnk (rank and energy of the 5 nucleosomes placed by rank):"
cat wdna.rnk
echo "and, for the even array (the last request), $out/wdna.par (3 header lines, then"
echo "$(($(wc -l < wdna.par) - 3)) base-pair records) and $out/wdna.dat (per base pair: energy of a"
echo "nucleosome starting there, energy of the nucleosome covering it)"

echo
echo "== sitemodel: seq.txt with nucleosomes starting at base pairs 100 and 1000 =="
printf 'eq.par\nnuc147.par\nseq.txt\n100\n1000\n-1\nsite.par\n' | "$bin/sitemodel"
echo
echo "wrote $out/site.par (3 header lines, then $(($(wc -l < site.par) - 3)) base-pair records)"

echo
echo "== restmodel: seq.txt without nucleosomes =="
printf 'eq.par\nseq.txt\nrest.par\n' | "$bin/restmodel"
echo
echo "wrote $out/rest.par (3 header lines, then $(($(wc -l < rest.par) - 3)) base-pair records)"

echo
echo "== bpcoord: base-pair frames of nuc147.par, wdna.par, site.par and rest.par =="
for model in nuc147 wdna site rest; do
  echo $model.par | "$bin/bpcoord" > $model.xyz
  echo "wrote $out/$model.xyz ($(sed -n 1p $model.xyz | tr -d ' ') points: the origin and the tips of the three unit axes"
  echo "  of each base-pair frame of $model.par)"
done
echo "the nucleosome's 147 base pairs wind into a left-handed superhelix; its first and last base pair:"
sed -n 3,6p nuc147.xyz
tail -n 4 nuc147.xyz
