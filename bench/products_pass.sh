#!/usr/bin/env bash
# Times the scripted pass with the pictures and permafrost products against
# the scripted text pass for the same depths, on a generated profile file, in
# interleaved rounds with a warm page cache; prints the median wall and CPU
# seconds, their ratio (target at most 2) and the peak resident memory for
# the big and a small file (flat: about the same).
#
#   bench/products_pass.sh [--rounds N] [--size SIZE] [--dir DIR] [--no-build]
#
# SIZE as make_profile takes it (default 1G). Needs bash 5 and /usr/bin/time.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-release}
ROUNDS=5
SIZE=1G
WORK=
KEEP=0
BUILD=1
DEPTHS=(0.1 0.5 1.0 5.0)

while (($#)); do
  case $1 in
    --rounds) ROUNDS=$2; shift ;;
    --size) SIZE=$2; shift ;;
    --dir) WORK=$2; KEEP=1; shift ;;
    --no-build) BUILD=0 ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) echo "products_pass.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

if ((BUILD)); then
  cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DDEPTHSERIES_TESTS=OFF \
    -DDEPTHSERIES_BENCH=ON >/dev/null
  cmake --build "$BUILD_DIR" -j 2 --target depthseries make_profile >/dev/null
fi
PROGRAM=$BUILD_DIR/depthseries
if [[ -z $WORK ]]; then
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/depthseries-products.XXXXXX")
else
  mkdir -p "$WORK"
fi
cleanup() { ((KEEP)) || rm -rf "$WORK"; }
trap cleanup EXIT

BIG=$WORK/profile_big.txt
SMALL=$WORK/profile_small.txt
[[ -f $BIG ]] || "$BUILD_DIR/bench/make_profile" "$BIG" --bytes "$SIZE"
[[ -f $SMALL ]] || "$BUILD_DIR/bench/make_profile" "$SMALL" --bytes 1M

depth_args=()
for k in "${!DEPTHS[@]}"; do depth_args+=(-d "${DEPTHS[k]}:$WORK/series_$k.txt"); done
extra_args=(--plot "section:$WORK/section.png" --plot "series:$WORK/series.png"
  --plot "trumpet:$WORK/trumpet.png" --thaw "$WORK/thaw.csv" --active-layer "$WORK/layer.csv"
  --yearly "$WORK/yearly.csv")

TIME=(/usr/bin/time -f '%M %U %S' -o "$WORK/rss")
measure() {
  local name=$1 start end
  shift
  start=${EPOCHREALTIME/[.,]/}
  "${TIME[@]}" "$@" 2>"$WORK/err" || { cat "$WORK/err" >&2; exit 1; }
  end=${EPOCHREALTIME/[.,]/}
  echo "$((end - start)) $(tail -n 1 "$WORK/rss" | awk '{ print $1, $2 + $3 }')" >>"$WORK/$name.times"
}
median() {  # file, column (1 wall us, 2 RSS KB, 3 CPU s)
  sort -n -k"$2" "$WORK/$1.times" | awk -v c="$2" '{ v[NR] = $c } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m }'
}

rm -f "$WORK"/*.times
cat "$BIG" >/dev/null
for ((r = 0; r < ROUNDS; ++r)); do
  if ((r % 2)); then
    measure all "$PROGRAM" "${depth_args[@]}" "${extra_args[@]}" "$BIG"
    measure text "$PROGRAM" "${depth_args[@]}" "$BIG"
  else
    measure text "$PROGRAM" "${depth_args[@]}" "$BIG"
    measure all "$PROGRAM" "${depth_args[@]}" "${extra_args[@]}" "$BIG"
  fi
  measure all_small "$PROGRAM" "${depth_args[@]}" "${extra_args[@]}" "$SMALL"
done

T=$(median text 1)
A=$(median all 1)
echo "File: $(stat -c %s "$BIG") bytes, $(wc -l <"$BIG") lines; depths ${DEPTHS[*]};" \
  "median of $ROUNDS interleaved rounds; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '| %-44s | %8s | %7s | %11s |\n' command "median s" "CPU s" "peak RSS KB"
printf '|%s|%s:|%s:|%s:|\n' "----------------------------------------------" "---------" \
  "--------" "------------"
row() {
  printf '| %-44s | %8.3f | %7.3f | %11s |\n' "$1" "$(awk -v t="$(median "$2" 1)" 'BEGIN { print t / 1e6 }')" \
    "$(median "$2" 3)" "$(median "$2" 2)"
}
row "scripted text pass, ${#DEPTHS[@]} depths" text
row "same + 3 pictures + 3 products" all
row "same + 3 pictures + 3 products, 1 MB file" all_small
echo
echo "pictures and products / text pass: $(awk -v a="$A" -v t="$T" 'BEGIN { printf "%.2f", a / t }') wall," \
  "$(awk -v a="$(median all 3)" -v t="$(median text 3)" 'BEGIN { printf "%.2f", a / t }') CPU (target at most 2)"
echo "peak RSS: $(median all 2) KB for the big file, $(median all_small 2) KB for the 1 MB file"
