#!/usr/bin/env bash
# An ensemble the way the README shows it: the same depths from many profiles
# with GNU parallel, two profiles sharing a file name in different folders,
# each written into an output folder of its own. Every file must equal a run
# of the program on that profile alone.
# Usage: ensemble_parallel.sh PROGRAM EXAMPLES_DIR
set -euo pipefail
program=$1 examples=$2
command -v parallel >/dev/null || { echo "GNU parallel is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

for site in a b c d; do
  mkdir -p "runs/$site"
  cp "$examples/soil_profile.txt" "runs/$site/profile.txt"
done
# Different contents under one name: site b is the example cut to its first
# 40 steps of 24 nodes.
head -n $((3 + 40 * 24)) "$examples/soil_profile.txt" >runs/b/profile.txt

parallel --will-cite -j2 "$program" -d 0.1,0.5 -o out/{//} {} ::: runs/*/profile.txt

for site in a b c d; do
  mkdir -p "alone/$site"
  "$program" -d 0.1 -d 0.5 -o "alone/$site" "runs/$site/profile.txt"
  for f in profile_0.100m.txt profile_0.500m.txt; do
    cmp "out/runs/$site/$f" "alone/$site/$f"
  done
done
if cmp -s out/runs/a/profile_0.500m.txt out/runs/b/profile_0.500m.txt; then
  echo "two different profiles gave one file" >&2
  exit 1
fi
echo "ensemble of 4 profiles: every file equals its run alone"
