#!/usr/bin/env bash
# Times the release depthseries side by side with `wc -l`, `cat` and an awk
# peer (depth_series.awk under mawk) on generated profile files, in
# interleaved rounds with a warm page cache, and prints a table: median wall
# seconds, MB/s (10^6 bytes of profile file per second), ratio to `wc -l`,
# peak resident memory, and the median CPU seconds (user + system; less
# disturbed than wall time when other work shares the machine). io_floor
# makes the program's reads and writes (8192-byte blocks in, one write per
# record out) and nothing else: the floor under any depth pass. Then ten
# depths: the scripted mode (one pass), the dialogue (ten passes) and ten awk
# runs, and the scripted pass writing one CSV file and one NetCDF file.
#
#   bench/depth_pass.sh [--rounds N] [--size SIZE] [--small SIZE] [--depth D]
#                       [--dir DIR] [--keep] [--no-build] [--no-ten]
#
# SIZE as make_profile takes it (default 1G; --small 1M). The files go to a
# fresh folder under TMPDIR (or /tmp) that is removed at the end, unless
# --dir names one (kept) or --keep is given. Needs bash 5, mawk and
# /usr/bin/time.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-release}
ROUNDS=5
SIZE=1G
SMALL=1M
DEPTH=0.5
WORK=
KEEP=0
BUILD=1
TEN=1
TEN_DEPTHS=(0.005 0.05 0.1 0.25 0.5 1.0 2.0 5.0 10.0 25.0)

while (($#)); do
  case $1 in
    --rounds) ROUNDS=$2; shift ;;
    --size) SIZE=$2; shift ;;
    --small) SMALL=$2; shift ;;
    --depth) DEPTH=$2; shift ;;
    --dir) WORK=$2; KEEP=1; shift ;;
    --keep) KEEP=1 ;;
    --no-build) BUILD=0 ;;
    --no-ten) TEN=0 ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) echo "depth_pass.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
if ((ROUNDS < 5)); then
  echo "depth_pass.sh: at least 5 rounds (a median of fewer says little)" >&2
  exit 2
fi
if ((BASH_VERSINFO[0] < 5)); then
  echo "depth_pass.sh: needs bash 5 or later (EPOCHREALTIME)" >&2
  exit 2
fi
for tool in mawk /usr/bin/time wc cat; do
  command -v "$tool" >/dev/null || { echo "depth_pass.sh: $tool is missing" >&2; exit 2; }
done

if ((BUILD)); then
  cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DDEPTHSERIES_TESTS=OFF \
    -DDEPTHSERIES_BENCH=ON >/dev/null
  cmake --build "$BUILD_DIR" -j "$(nproc)" --target depthseries make_profile \
    io_floor >/dev/null
fi
PROGRAM=$BUILD_DIR/depthseries
MAKE_PROFILE=$BUILD_DIR/bench/make_profile
IO_FLOOR=$BUILD_DIR/bench/io_floor
PEER=$ROOT/bench/depth_series.awk

if [[ -z $WORK ]]; then
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/depthseries-bench.XXXXXX")
else
  mkdir -p "$WORK"
fi
WORK=$(cd "$WORK" && pwd)
cleanup() { ((KEEP)) || rm -rf "$WORK"; }
trap cleanup EXIT

BIG=$WORK/profile_big.txt
SMALL_FILE=$WORK/profile_small.txt
[[ -f $BIG ]] || "$MAKE_PROFILE" "$BIG" --bytes "$SIZE"
[[ -f $SMALL_FILE ]] || "$MAKE_PROFILE" "$SMALL_FILE" --bytes "$SMALL"
BIG_BYTES=$(stat -c %s "$BIG")
SMALL_BYTES=$(stat -c %s "$SMALL_FILE")
# The dialogue reads at most 120 characters of a file name.
if ((${#BIG} > 120)); then
  echo "depth_pass.sh: folder name too long for the dialogue: $WORK" >&2
  exit 2
fi

# Answers to the dialogue: profile file, depth, output file, no more depths.
printf '%s\n%s\n%s\nn\n' "$BIG" "$DEPTH" "$WORK/program.txt" >"$WORK/answers_big"
printf '%s\n%s\n%s\nn\n' "$SMALL_FILE" "$DEPTH" "$WORK/program_small.txt" >"$WORK/answers_small"

# One timed run: wall microseconds, peak RSS (KB) and CPU seconds appended
# to NAME.times.
TIME=(/usr/bin/time -f '%M %U %S' -o "$WORK/rss")
# The clock is the shell's own (no process started for it), in microseconds.
measure() {
  local name=$1 start end
  shift
  start=${EPOCHREALTIME/[.,]/}
  "$@"
  end=${EPOCHREALTIME/[.,]/}
  echo "$((end - start)) $(tail -n 1 "$WORK/rss" | awk '{ print $1, $2 + $3 }')" \
    >>"$WORK/$name.times"
}
run_program() { "${TIME[@]}" "$PROGRAM" <"$WORK/answers_big" >/dev/null; }
run_program_small() { "${TIME[@]}" "$PROGRAM" <"$WORK/answers_small" >/dev/null; }
run_floor() { "${TIME[@]}" "$IO_FLOOR" "$BIG" "$WORK/floor.txt" >/dev/null; }
run_wc() { "${TIME[@]}" wc -l "$BIG" >/dev/null; }
run_cat() { "${TIME[@]}" cat "$BIG" >/dev/null; }
run_awk() { "${TIME[@]}" mawk -v target="$DEPTH" -f "$PEER" "$BIG" >"$WORK/awk.txt"; }
run_awk_every() {
  "${TIME[@]}" mawk -v target="$DEPTH" -v every=1 -f "$PEER" "$BIG" >"$WORK/awk_every.txt"
}

# Median seconds and median peak RSS of NAME.times.
median_seconds() {
  sort -n "$WORK/$1.times" | awk '{ t[NR] = $1 } END { printf "%.3f", (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2) / 1e6 }'
}
median_rss() {
  sort -n -k2 "$WORK/$1.times" | awk '{ r[NR] = $2 } END { print (NR % 2 ? r[(NR + 1) / 2] : int((r[NR / 2] + r[NR / 2 + 1]) / 2)) }'
}
dashes() { printf -- '-%.0s' $(seq "$1"); }
median_cpu() {
  sort -n -k3 "$WORK/$1.times" | awk '{ c[NR] = $3 } END { printf "%.3f", NR % 2 ? c[(NR + 1) / 2] : (c[NR / 2] + c[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 == 0) printf "n/a"; else printf "%.2f", a / b }'; }
mbps() { awk -v bytes="$1" -v s="$2" 'BEGIN { printf "%.0f", bytes / 1e6 / s }'; }

rm -f "$WORK"/*.times
cat "$BIG" "$SMALL_FILE" >/dev/null  # warm the page cache

# Interleaved rounds; each round starts one later in the list, so that no
# command always follows the same one.
COMMANDS=(run_program run_floor run_wc run_cat run_awk run_awk_every)
NAMES=(program floor wc cat awk awk_every)
for ((r = 0; r < ROUNDS; ++r)); do
  for ((k = 0; k < ${#COMMANDS[@]}; ++k)); do
    i=$(((r + k) % ${#COMMANDS[@]}))
    measure "${NAMES[i]}" "${COMMANDS[i]}"
  done
  measure program_small run_program_small
done

same() { cmp -s "$1" "$2" && echo "same bytes" || echo "DIFFERENT"; }

P=$(median_seconds program)
W=$(median_seconds wc)
A=$(median_seconds awk)
AE=$(median_seconds awk_every)
RSS_BIG=$(median_rss program)
RSS_SMALL=$(median_rss program_small)

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
mem=$(awk '/^MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
compiler=$(awk -F= '/^CMAKE_CXX_COMPILER:/ { print $2 }' "$BUILD_DIR/CMakeCache.txt")
compiler_version=$("$compiler" --version | head -n 1)
echo
echo "Machine: $cpu, $(nproc) cores, $mem; $(uname -sr); $compiler_version"
echo "Run: $(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "File: $BIG_BYTES bytes, $(wc -l <"$BIG") lines, 100 nodes, hourly steps; depth $DEPTH;" \
  "median of $ROUNDS interleaved rounds, warm page cache"
echo
WC_CPU=$(median_cpu wc)
printf '| %-42s | %8s | %6s | %7s | %11s | %9s | %11s |\n' command "median s" "MB/s" "/ wc -l" \
  "peak RSS KB" "CPU s" "CPU / wc -l"
printf '|%s|%s:|%s:|%s:|%s:|%s:|%s:|\n' "$(dashes 44)" "$(dashes 9)" "$(dashes 7)" "$(dashes 8)" \
  "$(dashes 12)" "$(dashes 10)" "$(dashes 12)"
row() {
  local cpu
  cpu=$(median_cpu "$2")
  printf '| %-42s | %8s | %6s | %7s | %11s | %9s | %11s |\n' "$1" "$(median_seconds "$2")" \
    "$(mbps "$BIG_BYTES" "$(median_seconds "$2")")" "$(ratio "$(median_seconds "$2")" "$W")" \
    "$(median_rss "$2")" "$cpu" "$(ratio "$cpu" "$WC_CPU")"
}
row "depthseries, dialogue, one depth" program
row "io_floor (the program's reads and writes)" floor
row "wc -l" wc
row "cat > /dev/null" cat
row "mawk depth_series.awk" awk
row "mawk depth_series.awk, every field" awk_every
echo
echo "depth pass / wc -l:            $(ratio "$P" "$W") wall, $(ratio "$(median_cpu program)" "$WC_CPU") CPU  (target at most 3)"
echo "awk peer / depth pass:         $(ratio "$A" "$P") wall, $(ratio "$(median_cpu awk)" "$(median_cpu program)") CPU  (target at least 10)"
echo "awk, every field / depth pass: $(ratio "$AE" "$P") wall, $(ratio "$(median_cpu awk_every)" "$(median_cpu program)") CPU"
echo "peak RSS: $RSS_BIG KB for the $BIG_BYTES-byte file, $RSS_SMALL KB for the" \
  "$SMALL_BYTES-byte file: $((RSS_BIG - RSS_SMALL)) KB more (target at most 1024)"
echo "output: awk peer $(same "$WORK/program.txt" "$WORK/awk.txt"), every-field awk" \
  "$(same "$WORK/program.txt" "$WORK/awk_every.txt") as depthseries" \
  "($(wc -l <"$WORK/program.txt") lines)"

((TEN)) || exit 0

# Ten depths: one scripted pass, one dialogue of ten passes, ten awk runs.
scripted_args=()
dialogue=("$BIG")
for k in "${!TEN_DEPTHS[@]}"; do
  d=${TEN_DEPTHS[k]}
  scripted_args+=(-d "$d:$WORK/scripted_$k.txt")
  dialogue+=("$d" "$WORK/dialogue_$k.txt" y)
done
dialogue[${#dialogue[@]} - 1]=n
printf '%s\n' "${dialogue[@]}" >"$WORK/answers_ten"

# Standard error to a file: on a terminal the scripted mode shows its progress.
run_scripted_ten() {
  "${TIME[@]}" "$PROGRAM" "${scripted_args[@]}" "$BIG" 2>"$WORK/scripted.err" ||
    { cat "$WORK/scripted.err" >&2; return 1; }
}
run_dialogue_ten() { "${TIME[@]}" "$PROGRAM" <"$WORK/answers_ten" >/dev/null; }
{
  echo 'set -e'
  for k in "${!TEN_DEPTHS[@]}"; do
    printf 'mawk -v target=%q -f %q %q >%q\n' "${TEN_DEPTHS[k]}" "$PEER" "$BIG" "$WORK/awk_$k.txt"
  done
} >"$WORK/awk_ten.sh"
run_awk_ten() { "${TIME[@]}" bash "$WORK/awk_ten.sh"; }

COMMANDS=(run_scripted_ten run_dialogue_ten run_awk_ten)
NAMES=(scripted_ten dialogue_ten awk_ten)

# The same ten depths into one CSV file and one NetCDF file.
export_args=()
for d in "${TEN_DEPTHS[@]}"; do export_args+=(-d "$d"); done
run_csv_ten() {
  "${TIME[@]}" "$PROGRAM" --format csv --output "$WORK/ten.csv" "${export_args[@]}" "$BIG" \
    2>"$WORK/csv.err" || { cat "$WORK/csv.err" >&2; return 1; }
}
run_netcdf_ten() {
  "${TIME[@]}" "$PROGRAM" --format netcdf --output "$WORK/ten.nc" "${export_args[@]}" "$BIG" \
    2>"$WORK/netcdf.err" || { cat "$WORK/netcdf.err" >&2; return 1; }
}
COMMANDS+=(run_csv_ten run_netcdf_ten)
NAMES+=(csv_ten netcdf_ten)
for ((r = 0; r < ROUNDS; ++r)); do
  for ((k = 0; k < ${#COMMANDS[@]}; ++k)); do
    i=$(((r + k) % ${#COMMANDS[@]}))
    measure "${NAMES[i]}" "${COMMANDS[i]}"
  done
done

S10=$(median_seconds scripted_ten)
agree=0
for k in "${!TEN_DEPTHS[@]}"; do
  cmp -s "$WORK/scripted_$k.txt" "$WORK/dialogue_$k.txt" &&
    cmp -s "$WORK/scripted_$k.txt" "$WORK/awk_$k.txt" && agree=$((agree + 1))
done
echo
echo "Ten depths (${TEN_DEPTHS[*]}), median of $ROUNDS interleaved rounds:"
echo
printf '| %-42s | %8s | %9s | %10s | %9s | %10s |\n' command "median s" "file MB/s" "/ scripted" \
  "CPU s" "CPU / scr."
printf '|%s|%s:|%s:|%s:|%s:|%s:|\n' "$(dashes 44)" "$(dashes 9)" "$(dashes 10)" "$(dashes 11)" \
  "$(dashes 10)" "$(dashes 11)"
row10() {
  printf '| %-42s | %8s | %9s | %10s | %9s | %10s |\n' "$1" "$(median_seconds "$2")" \
    "$(mbps "$BIG_BYTES" "$(median_seconds "$2")")" "$(ratio "$(median_seconds "$2")" "$S10")" \
    "$(median_cpu "$2")" "$(ratio "$(median_cpu "$2")" "$(median_cpu scripted_ten)")"
}
row10 "depthseries -d x10, one pass" scripted_ten
row10 "depthseries, dialogue, ten passes" dialogue_ten
row10 "mawk depth_series.awk, ten runs" awk_ten
row10 "depthseries -d x10 --format csv" csv_ten
row10 "depthseries -d x10 --format netcdf" netcdf_ten
echo
echo "output: $agree of ${#TEN_DEPTHS[@]} depths give the same bytes from all three"

# The export formats against the text pass, and their record counts.
text_records=0
for k in "${!TEN_DEPTHS[@]}"; do
  text_records=$((text_records + $(wc -l <"$WORK/scripted_$k.txt") - 3))
done
echo "csv / text pass:    $(ratio "$(median_seconds csv_ten)" "$S10") wall," \
  "$(ratio "$(median_cpu csv_ten)" "$(median_cpu scripted_ten)") CPU  (target at most 1.5);" \
  "peak RSS $(median_rss csv_ten) KB; $(($(wc -l <"$WORK/ten.csv") - 1)) records for" \
  "$text_records text records; $(stat -c %s "$WORK/ten.csv") bytes"
echo "netcdf / text pass: $(ratio "$(median_seconds netcdf_ten)" "$S10") wall," \
  "$(ratio "$(median_cpu netcdf_ten)" "$(median_cpu scripted_ten)") CPU  (target at most 2);" \
  "peak RSS $(median_rss netcdf_ten) KB; $(stat -c %s "$WORK/ten.nc") bytes"
