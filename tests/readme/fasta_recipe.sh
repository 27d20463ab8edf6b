#!/bin/sh
# Runs the FASTA recipe of README.md, taken from the README as it stands, on a
# small FASTA file with LF line ends and on one with CR LF line ends, and
# checks the sequence file it makes and the base-pair count it prints.
#   fasta_recipe.sh README.md
set -eu
readme="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The one sh block of the README that ends in fold -w 1.
awk '/^```sh$/ { inside = 1; block = ""; next }
     inside && /^```$/ { inside = 0; if (block ~ /fold -w 1/) { print block; found++ }; next }
     inside { block = block $0 "\n" }
     END { if (found != 1) { print "README: " found + 0 " FASTA recipes, not one" > "/dev/stderr"; exit 1 } }' \
  "$readme" > "$work/recipe.sh"

# The record chr2 of each file below: soft-masked bases, N, a blank, digits
# and an empty line in it; chr22 must not match the name chr2.
expected='A C G T N N A C G T A C G T'
count=14
failed=0
check() {  # check NAME: runs the recipe on genome.fa in $work/NAME
  (cd "$work/$1" && sh "$work/recipe.sh" > printed)
  got="$(tr '\n' ' ' < "$work/$1/seq.txt" | sed 's/ $//')"
  printed="$(tr -d ' ' < "$work/$1/printed")"
  if [ "$got" != "$expected" ] || [ "$printed" != "$count" ]; then
    echo "$1: seq.txt holds '$got' and the recipe printed '$printed';" \
         "expected '$expected' and $count" >&2
    failed=1
  fi
}

mkdir "$work/lf" "$work/crlf"
printf '>chr1 first record\nACGTACGT\n>chr2 the record wanted\nacgtNN\n\nACGT ACGT 60\n>chr22\nGGGG\n' \
  > "$work/lf/genome.fa"
# As a Windows editor writes it, the header holding the record's name alone.
printf '>chr1\r\nACGTACGT\r\n>chr2\r\nacgtNN\r\n\r\nACGT ACGT 60\r\n>chr22\r\nGGGG\r\n' \
  > "$work/crlf/genome.fa"
check lf
check crlf
exit "$failed"
