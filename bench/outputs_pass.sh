#!/usr/bin/env bash
# Times the scripted pass's other outputs against the scripted text pass for
# the same ten depths, on a generated profile file, in interleaved rounds with
# a warm page cache: one CSV file (target at most 1.5 times the text pass),
# one NetCDF file (at most 2), and the three pictures with the three products
# (at most 2). Prints median wall and CPU seconds, the ratios and the peak
# resident memory for the big and a small file (flat: about the same).
#
#   bench/outputs_pass.sh [--rounds N] [--size SIZE] [--dir DIR] [--no-build]
#                         [--results FILE]
#
# The tables go to standard output and to FILE (default
# bench/results/outputs_pass.md, which the README points to).
#
# SIZE as make_profile takes it (default 1G). Needs bash 5 and /usr/bin/time.
set -euo pipefail

ROUNDS=5
SIZE=1G
BENCH_NAME=outputs
DEPTHS=(0.005 0.02 0.05 0.1 0.2 0.5 1 2 5 25)
source "$(dirname "${BASH_SOURCE[0]}")/bench_options.sh"
RESULTS=$ROOT/bench/results/outputs_pass.md
bench_options "$@"
bench_build depthseries make_profile
PROGRAM=$BUILD_DIR/depthseries
bench_workdir

mkdir -p "$(dirname "$RESULTS")"
exec > >(tee "$RESULTS")

BIG=$WORK/profile_big.txt
SMALL=$WORK/profile_small.txt
[[ -f $BIG ]] || "$BUILD_DIR/bench/make_profile" "$BIG" --bytes "$SIZE"
[[ -f $SMALL ]] || "$BUILD_DIR/bench/make_profile" "$SMALL" --bytes 1M

depth_args=()
for k in "${!DEPTHS[@]}"; do depth_args+=(-d "${DEPTHS[k]}:$WORK/series_$k.txt"); done
extra_args=(--plot "section:$WORK/section.png" --plot "series:$WORK/series.png"
  --plot "trumpet:$WORK/trumpet.png" --thaw "$WORK/thaw.csv" --active-layer "$WORK/layer.csv"
  --yearly "$WORK/yearly.csv")
list=$(IFS=,; echo "${DEPTHS[*]}")
csv_args=(--format csv --output "$WORK/ten.csv" -d "$list")
netcdf_args=(--format netcdf --output "$WORK/ten.nc" -d "$list")

TIME=(/usr/bin/time -f '%M %U %S' -o "$WORK/rss")
measure() {
  local name=$1 start end
  shift
  start=${EPOCHREALTIME/[.,]/}
  # Status 4: a depth below the profile, every file written.
  "${TIME[@]}" "$@" 2>"$WORK/err" || (($? == 4)) || { cat "$WORK/err" >&2; exit 1; }
  end=${EPOCHREALTIME/[.,]/}
  echo "$((end - start)) $(tail -n 1 "$WORK/rss" | awk '{ print $1, $2 + $3 }')" >>"$WORK/$name.times"
}
median() {  # file, column (1 wall us, 2 RSS KB, 3 CPU s)
  sort -n -k"$2" "$WORK/$1.times" | awk -v c="$2" '{ v[NR] = $c } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m }'
}

rm -f "$WORK"/*.times
cat "$BIG" >/dev/null
NAMES=(text csv netcdf all)
for ((r = 0; r < ROUNDS; ++r)); do
  for ((k = 0; k < ${#NAMES[@]}; ++k)); do
    case ${NAMES[(r + k) % ${#NAMES[@]}]} in
      text) measure text "$PROGRAM" "${depth_args[@]}" "$BIG" ;;
      csv) measure csv "$PROGRAM" "${csv_args[@]}" "$BIG" ;;
      netcdf) measure netcdf "$PROGRAM" "${netcdf_args[@]}" "$BIG" ;;
      all) measure all "$PROGRAM" "${depth_args[@]}" "${extra_args[@]}" "$BIG" ;;
    esac
  done
  measure netcdf_small "$PROGRAM" "${netcdf_args[@]}" "$SMALL"
  measure all_small "$PROGRAM" "${depth_args[@]}" "${extra_args[@]}" "$SMALL"
done

T=$(median text 1)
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
row "--format csv, ${#DEPTHS[@]} depths" csv
row "--format netcdf, ${#DEPTHS[@]} depths" netcdf
row "--format netcdf, 1 MB file" netcdf_small
echo
vs_text() {  # name, target
  echo "$1 / text pass: $(awk -v a="$(median "$1" 1)" -v t="$T" 'BEGIN { printf "%.2f", a / t }') wall," \
    "$(awk -v a="$(median "$1" 3)" -v t="$(median text 3)" 'BEGIN { printf "%.2f", a / t }') CPU (target at most $2)"
}
vs_text csv 1.5
vs_text netcdf 2
vs_text all 2
echo "peak RSS: pictures and products $(median all 2) KB for the big file, $(median all_small 2) KB" \
  "for the 1 MB file; NetCDF $(median netcdf 2) KB and $(median netcdf_small 2) KB"
