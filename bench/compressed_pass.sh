#!/usr/bin/env bash
# Times the scripted pass over a compressed profile against the plain pass
# and against the decompressor alone (zcat | wc -l, xz -dc | wc -l, ...), in
# interleaved rounds with a warm page cache, for each format. The pass is
# bounded by the decompressor: the ratio to the tool's own pipe is the figure
# that matters (about 1 means decompression is the whole cost).
#
#   bench/compressed_pass.sh [--rounds N] [--size SIZE] [--dir DIR] [--keep]
#                            [--no-build] [--results FILE]
#
# SIZE as make_profile takes it (default 200M). Writes its table to standard
# output and to FILE (default bench/results/compressed_pass.txt).
set -euo pipefail

ROUNDS=3
SIZE=200M
BENCH_NAME=compressed
DEPTHS=0.05,0.5,2
source "$(dirname "${BASH_SOURCE[0]}")/bench_options.sh"
RESULTS=$ROOT/bench/results/compressed_pass.txt
bench_options "$@"
bench_build depthseries make_profile
PROGRAM=$BUILD_DIR/depthseries
bench_workdir

PLAIN=$WORK/profile.txt
[[ -f $PLAIN ]] || "$BUILD_DIR/bench/make_profile" "$PLAIN" --bytes "$SIZE"

# Wall seconds of one command, by bash's own clock.
seconds() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  echo "$EPOCHREALTIME - $start" | bc -l
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

pass() { (cd "$WORK" && "$PROGRAM" -o "$WORK/out" -d "$DEPTHS" "$1"); }

formats=("gzip:gz:zcat" "xz:xz:xz -dc" "zstd:zst:zstd -dcq" "bzip2:bz2:bzip2 -dc")
plain_times=()
for ((r = 0; r < ROUNDS; r++)); do plain_times+=("$(seconds pass "$PLAIN")"); done
plain=$(printf '%s\n' "${plain_times[@]}" | median)

table=$(printf 'profile %s, %d rounds, median wall seconds\n' "$(du -h "$PLAIN" | cut -f1)" "$ROUNDS"
  printf '%-6s %10s %12s %12s %14s\n' format pass "tool | wc" "pass/tool" "pass/plain"
  printf '%-6s %10.2f %12s %12s %14s\n' plain "$plain" - - 1.00
  for f in "${formats[@]}"; do
    IFS=: read -r name suffix tool <<<"$f"
    command -v "${tool%% *}" >/dev/null || continue
    packed=$WORK/profile.txt.$suffix
    [[ -f $packed ]] || $name -c <"$PLAIN" >"$packed"
    ours=() theirs=()
    for ((r = 0; r < ROUNDS; r++)); do
      ours+=("$(seconds pass "$packed")")
      theirs+=("$(seconds bash -c "$tool '$packed' | wc -l")")
    done
    o=$(printf '%s\n' "${ours[@]}" | median)
    t=$(printf '%s\n' "${theirs[@]}" | median)
    printf '%-6s %10.2f %12.2f %12.2f %14.2f\n' "$name" "$o" "$t" "$(echo "$o / $t" | bc -l)" \
      "$(echo "$o / $plain" | bc -l)"
  done)
echo "$table"
mkdir -p "$(dirname "$RESULTS")"
echo "$table" >"$RESULTS"
