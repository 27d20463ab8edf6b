#!/usr/bin/env bash
# The aarch64 build against the x86-64 build, byte for byte.
#   samebytes.sh chain X86BIN ARMBIN   the five programs on the example data,
#       as scripts/example.sh runs them (and a ranked arrayrank request on
#       its own): every file written and every program's standard output
#   samebytes.sh trig X86PROG ARMPROG  the output of tests/cross/trigset.cpp
# ARMBIN holds the aarch64 programs, or scripts that start them under an
# emulator; ARMPROG likewise.
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
what="$1"
x86="$2"
arm="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

chain() {  # folder of the programs, folder to run in
  local bin="$1" dir="$2"
  mkdir -p "$dir"
  cp "$top/examples/eq.par" "$top/examples/nuc147.par" "$top/examples/fc.dat" "$top/examples/seq.txt" "$dir/"
  (
    cd "$dir"
    printf 'eq.par\nnuc147.par\nfc.dat\nseq.txt\nseq.energy\n' | "$bin/posenergy" > posenergy.out
    printf 'eq.par\nnuc147.par\nseq.txt\nseq.energy\n5\n20\n' | "$bin/arrayrank" > ranked.out
    for f in wdna.dat wdna.par wdna.rnk; do mv "$f" "ranked-$f"; done
    printf 'eq.par\nnuc147.par\nseq.txt\nseq.energy\n5\n20\n0\n10\n' | "$bin/arrayrank" > arrayrank.out
    printf 'eq.par\nnuc147.par\nseq.txt\n100\n1000\n-1\nsite.par\n' | "$bin/sitemodel" > sitemodel.out
    printf 'eq.par\nseq.txt\nrest.par\n' | "$bin/restmodel" > restmodel.out
    for model in nuc147 ranked-wdna wdna site rest; do
      echo "$model.par" | "$bin/bpcoord" > "$model.xyz"
    done
  )
}

case "$what" in
  chain)
    chain "$x86" "$work/x86-64"
    chain "$arm" "$work/aarch64"
    ;;
  trig)
    mkdir "$work/x86-64" "$work/aarch64"
    "$x86" > "$work/x86-64/trigset.out"
    "$arm" > "$work/aarch64/trigset.out"
    ;;
  *)
    echo "samebytes.sh: chain or trig, not $what" >&2
    exit 2
    ;;
esac
if ! diff -r "$work/x86-64" "$work/aarch64" > "$work/diff.txt"; then
  echo "aarch64 and x86-64 differ:"
  head -n 40 "$work/diff.txt"
  exit 1
fi
cd "$work/aarch64"
echo "the same bytes on x86-64 and aarch64 ($what): $(ls | wc -l) files, $(cat -- * | wc -c) bytes"
