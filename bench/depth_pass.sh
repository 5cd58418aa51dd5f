#!/usr/bin/env bash
# Times the release depthseries side by side with `wc -l`, `cat` and an awk
# peer (depth_series.awk under mawk) on generated profile files, in
# interleaved rounds with a warm page cache, and prints tables: median wall
# seconds, MB/s (10^6 bytes of profile file per second), ratio to `wc -l`,
# peak resident memory, and the median CPU seconds (user + system; less
# disturbed than wall time when other work shares the machine). io_floor
# makes the program's reads and writes (256 KiB reads, one write per record
# out, as the dialogue writes) and nothing else.
#
# Then many depths in one scripted pass (one, ten, and MANY: 64 by default,
# or as many as the program's unit table takes), and profiles of 20 and of
# 999 nodes (the node column holds three digits; the same file size: other
# ratios of rows to records).
#
# Then start-up (`depthseries --version` beside `wc --version`: wall time,
# peak RSS, instructions), and instructions per profile row and per output
# record on a file of ICOUNT size (default 20M), counted by the hardware
# counters where perf has them and by valgrind (callgrind) elsewhere: the
# machine's other work does not disturb a count.
#
#   bench/depth_pass.sh [--rounds N] [--size SIZE] [--small SIZE] [--depth D]
#                       [--many N] [--dir DIR] [--keep] [--no-build]
#                       [--no-many] [--no-nodes] [--icount SIZE] [--no-icount]
#                       [--results FILE]
#
# The tables go to standard output and to FILE (default
# bench/results/depth_pass.md, which the README points to).
#
# SIZE as make_profile takes it (default 1G; --small 1M). The files go to a
# fresh folder under TMPDIR (or /tmp) that is removed at the end, unless
# --dir names one (kept) or --keep is given. Needs bash 5, mawk and
# /usr/bin/time.
set -euo pipefail

ROUNDS=5
SIZE=1G
SMALL=1M
DEPTH=0.5
MANY=64
DO_MANY=1
DO_NODES=1
ICOUNT=20M
DO_ICOUNT=1
BENCH_NAME=depth_pass
TEN_DEPTHS=(0.005 0.05 0.1 0.25 0.5 1.0 2.0 5.0 10.0 25.0)
source "$(dirname "${BASH_SOURCE[0]}")/bench_options.sh"
RESULTS=$ROOT/bench/results/depth_pass.md

bench_option() {
  case $1 in
    --small) SMALL=$2; BENCH_TAKEN=2 ;;
    --depth) DEPTH=$2; BENCH_TAKEN=2 ;;
    --many) MANY=$2; BENCH_TAKEN=2 ;;
    --no-many) DO_MANY=0; BENCH_TAKEN=1 ;;
    --no-nodes) DO_NODES=0; BENCH_TAKEN=1 ;;
    --icount) ICOUNT=$2; BENCH_TAKEN=2 ;;
    --no-icount) DO_ICOUNT=0; BENCH_TAKEN=1 ;;
  esac
}
bench_options "$@"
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

bench_build depthseries make_profile io_floor
PROGRAM=$BUILD_DIR/depthseries
MAKE_PROFILE=$BUILD_DIR/bench/make_profile
IO_FLOOR=$BUILD_DIR/bench/io_floor
PEER=$ROOT/bench/depth_series.awk

bench_workdir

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
run_scripted() {
  "${TIME[@]}" "$PROGRAM" -d "$DEPTH:$WORK/scripted.txt" "$BIG" 2>"$WORK/scripted.err" ||
    { cat "$WORK/scripted.err" >&2; return 1; }
}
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

mkdir -p "$(dirname "$RESULTS")"
exec > >(tee "$RESULTS")

rm -f "$WORK"/*.times
cat "$BIG" "$SMALL_FILE" >/dev/null  # warm the page cache

# Interleaved rounds; each round starts one later in the list, so that no
# command always follows the same one.
COMMANDS=(run_program run_scripted run_floor run_wc run_cat run_awk run_awk_every)
NAMES=(program scripted floor wc cat awk awk_every)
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
row "depthseries -d, scripted, one depth" scripted
row "io_floor (the program's reads and writes)" floor
row "wc -l" wc
row "cat > /dev/null" cat
row "mawk depth_series.awk" awk
row "mawk depth_series.awk, every field" awk_every
echo
S=$(median_seconds scripted)
echo "dialogue / wc -l:              $(ratio "$P" "$W") wall, $(ratio "$(median_cpu program)" "$WC_CPU") CPU  (target at most 3)"
echo "scripted / wc -l:              $(ratio "$S" "$W") wall, $(ratio "$(median_cpu scripted)" "$WC_CPU") CPU  (target at most 2.0)"
echo "awk peer / dialogue:           $(ratio "$A" "$P") wall, $(ratio "$(median_cpu awk)" "$(median_cpu program)") CPU"
echo "awk, every field / dialogue:   $(ratio "$AE" "$P") wall, $(ratio "$(median_cpu awk_every)" "$(median_cpu program)") CPU  (target at least 25)"
echo "peak RSS: $RSS_BIG KB for the $BIG_BYTES-byte file, $RSS_SMALL KB for the" \
  "$SMALL_BYTES-byte file: $((RSS_BIG - RSS_SMALL)) KB more (target: flat)"
echo "output: scripted $(same "$WORK/program.txt" "$WORK/scripted.txt"), awk peer" \
  "$(same "$WORK/program.txt" "$WORK/awk.txt"), every-field awk" \
  "$(same "$WORK/program.txt" "$WORK/awk_every.txt") as the dialogue" \
  "($(wc -l <"$WORK/program.txt") lines)"

# Many depths: one scripted pass for one, ten and MANY depths. MANY depths
# run between 0.001 m and the bottom; the program's unit table may hold fewer.
if ((DO_MANY)); then
  many_args() {  # many_args COUNT PREFIX: the -d arguments of COUNT depths
    local n=$1 prefix=$2 k
    for ((k = 0; k < n; ++k)); do
      printf -- '-d\n%s:%s_%d.txt\n' "$(awk -v k="$k" -v n="$n" 'BEGIN { printf "%.3f", 0.001 + k * 29.0 / n }')" "$prefix" "$k"
    done
  }
  mapfile -t try_args < <(many_args "$MANY" "$WORK/try")
  if ! "$PROGRAM" "${try_args[@]}" "$SMALL_FILE" 2>"$WORK/try.err"; then
    echo
    echo "$MANY depths refused on the small file: $(head -n 1 "$WORK/try.err")"
    MANY=15
    echo "measuring $MANY depths instead (the unit table: 16 units, one for the profile)"
  fi
  rm -f "$WORK"/try_*.txt
  mapfile -t many < <(many_args "$MANY" "$WORK/many")
  ten_args=()
  for k in "${!TEN_DEPTHS[@]}"; do ten_args+=(-d "${TEN_DEPTHS[k]}:$WORK/scripted_$k.txt"); done
  run_scripted_ten() {
    "${TIME[@]}" "$PROGRAM" "${ten_args[@]}" "$BIG" 2>"$WORK/scripted.err" ||
      { cat "$WORK/scripted.err" >&2; return 1; }
  }
  run_scripted_many() {
    "${TIME[@]}" "$PROGRAM" "${many[@]}" "$BIG" 2>"$WORK/scripted.err" ||
      { cat "$WORK/scripted.err" >&2; return 1; }
  }
  # The floor under them: the reads, and the records written to as many
  # files, gathered as the depth files are (io_floor with FILES).
  run_floor_files() { "${TIME[@]}" "$IO_FLOOR" "$BIG" "$WORK/floor_files" 100 "$1" >/dev/null; }
  run_floor_one() { run_floor_files 1; }
  run_floor_ten() { run_floor_files 10; }
  run_floor_many() { run_floor_files "$MANY"; }
  rm -f "$WORK"/scripted_one.times "$WORK"/scripted_ten.times "$WORK"/scripted_many.times \
    "$WORK"/floor_one.times "$WORK"/floor_ten.times "$WORK"/floor_many.times
  COMMANDS=(run_scripted run_scripted_ten run_scripted_many run_floor_one run_floor_ten
    run_floor_many)
  NAMES=(scripted_one scripted_ten scripted_many floor_one floor_ten floor_many)
  for ((r = 0; r < ROUNDS; ++r)); do
    for ((k = 0; k < ${#COMMANDS[@]}; ++k)); do
      i=$(((r + k) % ${#COMMANDS[@]}))
      measure "${NAMES[i]}" "${COMMANDS[i]}"
    done
  done
  # Not timed: each of the ten files against the dialogue's file of its depth.
  dialogue=("$BIG")
  for k in "${!TEN_DEPTHS[@]}"; do dialogue+=("${TEN_DEPTHS[k]}" "$WORK/dialogue_$k.txt" y); done
  dialogue[${#dialogue[@]} - 1]=n
  printf '%s\n' "${dialogue[@]}" | "$PROGRAM" >/dev/null
  agree=0
  for k in "${!TEN_DEPTHS[@]}"; do
    cmp -s "$WORK/scripted_$k.txt" "$WORK/dialogue_$k.txt" && agree=$((agree + 1))
  done
  S1=$(median_seconds scripted_one)
  S1_CPU=$(median_cpu scripted_one)
  echo
  echo "Many depths in one scripted pass (ten: ${TEN_DEPTHS[*]}; $MANY: 0.001 m to 29 m)," \
    "median of $ROUNDS interleaved rounds:"
  echo
  printf '| %-42s | %8s | %9s | %8s | %11s | %9s | %8s |\n' command "median s" "file MB/s" "/ one" \
    "peak RSS KB" "CPU s" "CPU / one"
  printf '|%s|%s:|%s:|%s:|%s:|%s:|%s:|\n' "$(dashes 44)" "$(dashes 9)" "$(dashes 10)" "$(dashes 9)" \
    "$(dashes 12)" "$(dashes 10)" "$(dashes 10)"
  row_many() {
    printf '| %-42s | %8s | %9s | %8s | %11s | %9s | %8s |\n' "$1" "$(median_seconds "$2")" \
      "$(mbps "$BIG_BYTES" "$(median_seconds "$2")")" "$(ratio "$(median_seconds "$2")" "$S1")" \
      "$(median_rss "$2")" "$(median_cpu "$2")" "$(ratio "$(median_cpu "$2")" "$S1_CPU")"
  }
  row_many "depthseries -d x1, one pass" scripted_one
  row_many "depthseries -d x10, one pass" scripted_ten
  row_many "depthseries -d x$MANY, one pass" scripted_many
  row_many "io_floor, records to one file" floor_one
  row_many "io_floor, records to ten files" floor_ten
  row_many "io_floor, records to $MANY files" floor_many
  echo
  echo "the reads and writes alone (io_floor), against the scripted one depth:" \
    "ten files $(ratio "$(median_seconds floor_ten)" "$S1"), $MANY files $(ratio "$(median_seconds floor_many)" "$S1") wall"
  echo
  echo "ten / one:  $(ratio "$(median_seconds scripted_ten)" "$S1") wall, $(ratio "$(median_cpu scripted_ten)" "$S1_CPU") CPU  (target at most 1.3)"
  echo "$MANY / one:  $(ratio "$(median_seconds scripted_many)" "$S1") wall, $(ratio "$(median_cpu scripted_many)" "$S1_CPU") CPU  (target at most 2.5 for 64)"
  echo "peak RSS with $MANY depths: $(median_rss scripted_many) KB (target at most 8192 for 64)"
  echo "output: $agree of ${#TEN_DEPTHS[@]} scripted files the same bytes as the dialogue's"
fi

# Profiles of 20 and of 999 nodes (the node column holds three digits), the
# same size: the dialogue, the scripted
# form with one and ten depths, and `wc -l` on each.
if ((DO_NODES)); then
  for nodes in 20 999; do
    f=$WORK/profile_$nodes.txt
    [[ -f $f ]] || "$MAKE_PROFILE" "$f" --nodes "$nodes" --bytes "$SIZE"
    cat "$f" >/dev/null
    printf '%s\n%s\n%s\nn\n' "$f" "$DEPTH" "$WORK/nodes_dialogue.txt" >"$WORK/answers_$nodes"
    eval "run_n${nodes}_dialogue() { \"\${TIME[@]}\" \"\$PROGRAM\" <\"\$WORK/answers_$nodes\" >/dev/null; }"
    eval "run_n${nodes}_scripted() { \"\${TIME[@]}\" \"\$PROGRAM\" -d \"\$DEPTH:\$WORK/nodes_scripted.txt\" \"$f\" 2>/dev/null; }"
    eval "run_n${nodes}_ten() { \"\${TIME[@]}\" \"\$PROGRAM\" \"\${ten_args[@]}\" \"$f\" 2>/dev/null; }"
    eval "run_n${nodes}_wc() { \"\${TIME[@]}\" wc -l \"$f\" >/dev/null; }"
  done
  ten_args=()
  for k in "${!TEN_DEPTHS[@]}"; do ten_args+=(-d "${TEN_DEPTHS[k]}:$WORK/nodes_ten_$k.txt"); done
  COMMANDS=() NAMES=()
  for nodes in 20 999; do
    for what in dialogue scripted ten wc; do
      COMMANDS+=("run_n${nodes}_$what")
      NAMES+=("n${nodes}_$what")
    done
  done
  rm -f "$WORK"/n20_*.times "$WORK"/n999_*.times
  for ((r = 0; r < ROUNDS; ++r)); do
    for ((k = 0; k < ${#COMMANDS[@]}; ++k)); do
      i=$(((r + k) % ${#COMMANDS[@]}))
      measure "${NAMES[i]}" "${COMMANDS[i]}"
    done
  done
  echo
  echo "Profiles of 20 and of 999 nodes, $SIZE each, depth $DEPTH (ten: as above)," \
    "median of $ROUNDS interleaved rounds:"
  echo
  printf '| %-42s | %8s | %6s | %7s | %11s | %9s | %11s |\n' command "median s" "MB/s" "/ wc -l" \
    "peak RSS KB" "CPU s" "CPU / wc -l"
  printf '|%s|%s:|%s:|%s:|%s:|%s:|%s:|\n' "$(dashes 44)" "$(dashes 9)" "$(dashes 7)" "$(dashes 8)" \
    "$(dashes 12)" "$(dashes 10)" "$(dashes 12)"
  for nodes in 20 999; do
    f=$WORK/profile_$nodes.txt
    bytes=$(stat -c %s "$f")
    w=$(median_seconds "n${nodes}_wc")
    wcpu=$(median_cpu "n${nodes}_wc")
    for what in dialogue scripted ten wc; do
      name=n${nodes}_$what
      case $what in
        dialogue) label="$nodes nodes: dialogue, one depth" ;;
        scripted) label="$nodes nodes: scripted, one depth" ;;
        ten) label="$nodes nodes: scripted, ten depths" ;;
        wc) label="$nodes nodes: wc -l" ;;
      esac
      printf '| %-42s | %8s | %6s | %7s | %11s | %9s | %11s |\n' "$label" "$(median_seconds "$name")" \
        "$(mbps "$bytes" "$(median_seconds "$name")")" "$(ratio "$(median_seconds "$name")" "$w")" \
        "$(median_rss "$name")" "$(median_cpu "$name")" "$(ratio "$(median_cpu "$name")" "$wcpu")"
    done
  done
  echo
  echo "output: scripted $(same "$WORK/nodes_dialogue.txt" "$WORK/nodes_scripted.txt") as the dialogue (999 nodes, the last run)"
fi

# Start-up: a run that does nothing but start and stop, beside `wc --version`;
# STARTS runs of each a round, interleaved.
STARTS=20
run_version() { for ((j = 0; j < STARTS; ++j)); do "$PROGRAM" --version >/dev/null; done; }
run_wc_version() { for ((j = 0; j < STARTS; ++j)); do wc --version >/dev/null; done; }
rm -f "$WORK"/start_*.times
for ((r = 0; r < ROUNDS; ++r)); do
  for name in version wc_version; do
    start=${EPOCHREALTIME/[.,]/}
    "run_$name"
    end=${EPOCHREALTIME/[.,]/}
    echo "$(((end - start) / STARTS))" >>"$WORK/start_$name.times"
  done
done
median_us() {
  sort -n "$WORK/$1.times" | awk '{ t[NR] = $1 } END { printf "%.2f", (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2) / 1e3 }'
}
peak_kb() { /usr/bin/time -f '%M' -o "$WORK/rss1" "$@" >/dev/null 2>&1; tail -n 1 "$WORK/rss1"; }

# Instructions of one run (user space), by perf where the processor's counters
# are there, else by callgrind.
if perf stat -x, -e instructions:u true 2>&1 | grep -q '^[0-9]'; then
  COUNTER="perf (instructions:u)"
  icount() {
    perf stat -x, -e instructions:u -o "$WORK/perf.out" "$@" >/dev/null 2>&1
    awk -F, '/instructions/ { print $1 }' "$WORK/perf.out"
  }
else
  COUNTER="valgrind --tool=callgrind (no hardware counters)"
  icount() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
      awk '/Collected :/ { print $NF }'
  }
fi
command -v perf >/dev/null || command -v valgrind >/dev/null || DO_ICOUNT=0
per() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 == 0) printf "n/a"; else printf "%.0f", a / b }'; }

echo
echo "Start-up, median of $ROUNDS interleaved rounds of $STARTS runs:"
echo
printf '| %-32s | %9s | %7s | %11s | %14s |\n' command "median ms" "/ wc" "peak RSS KB" instructions
printf '|%s|%s:|%s:|%s:|%s:|\n' "$(dashes 34)" "$(dashes 10)" "$(dashes 8)" "$(dashes 12)" "$(dashes 15)"
WV=$(median_us start_wc_version)
for name in version wc_version; do
  case $name in
    version) label="depthseries --version"; cmd=("$PROGRAM" --version) ;;
    wc_version) label="wc --version"; cmd=(wc --version) ;;
  esac
  ins=n/a
  ((DO_ICOUNT)) && ins=$(icount "${cmd[@]}" </dev/null)
  printf '| %-32s | %9s | %7s | %11s | %14s |\n' "$label" "$(median_us "start_$name")" \
    "$(ratio "$(median_us "start_$name")" "$WV")" "$(peak_kb "${cmd[@]}")" "$ins"
done
echo
echo "depthseries --version / wc --version: $(ratio "$(median_us start_version)" "$WV") (target at most 2)"
echo "libraries mapped: $(ldd "$PROGRAM" | wc -l)"

if ((DO_ICOUNT)); then
  ICOUNT_FILE=$WORK/profile_icount.txt
  [[ -f $ICOUNT_FILE ]] || "$MAKE_PROFILE" "$ICOUNT_FILE" --bytes "$ICOUNT"
  rows=$(wc -l <"$ICOUNT_FILE")
  printf '%s\n%s\n%s\nn\n' "$ICOUNT_FILE" "$DEPTH" "$WORK/icount_dialogue.txt" >"$WORK/answers_icount"
  one=(-d "$DEPTH:$WORK/icount_one.txt")
  ten=()
  for k in "${!TEN_DEPTHS[@]}"; do ten+=(-d "${TEN_DEPTHS[k]}:$WORK/icount_ten_$k.txt"); done
  many=()
  for ((k = 0; k < MANY; ++k)); do
    many+=(-d "$(awk -v k="$k" -v n="$MANY" 'BEGIN { printf "%.3f", 0.001 + k * 29.0 / n }'):$WORK/icount_many_$k.txt")
  done
  records() { cat "$@" | wc -l | awk -v files=$# '{ print $1 - 3 * files }'; }
  I_DIALOGUE=$(icount "$PROGRAM" <"$WORK/answers_icount")
  I_ONE=$(icount "$PROGRAM" "${one[@]}" "$ICOUNT_FILE" </dev/null)
  I_TEN=$(icount "$PROGRAM" "${ten[@]}" "$ICOUNT_FILE" </dev/null)
  I_MANY=$(icount "$PROGRAM" "${many[@]}" "$ICOUNT_FILE" </dev/null)
  I_WC=$(icount wc -l "$ICOUNT_FILE" </dev/null)
  # Start-up, taken off before the per-row figures: it does not grow with the file.
  I_START=$(icount "$PROGRAM" --version </dev/null)
  I_WC_START=$(icount wc --version </dev/null)
  I_FLOOR=$(icount "$IO_FLOOR" "$ICOUNT_FILE" "$WORK/icount_floor.txt" </dev/null)
  R_ONE=$(records "$WORK/icount_one.txt")
  R_TEN=$(records "$WORK"/icount_ten_*.txt)
  R_MANY=$(records "$WORK"/icount_many_*.txt)
  echo
  echo "Instructions, $(stat -c %s "$ICOUNT_FILE")-byte profile ($rows rows), by $COUNTER;" \
    "per row: after start-up (a --version run) is taken off; per record: the instructions" \
    "the extra depths add, over the records they add:"
  echo
  printf '| %-32s | %14s | %9s | %11s | %10s |\n' command instructions "per row" "per record" \
    "/ one, run"
  printf '|%s|%s:|%s:|%s:|%s:|\n' "$(dashes 34)" "$(dashes 15)" "$(dashes 10)" "$(dashes 12)" "$(dashes 11)"
  irow() {  # irow LABEL INSTRUCTIONS START PER_RECORD
    printf '| %-32s | %14s | %9s | %11s | %10s |\n' "$1" "$2" "$(per "$(($2 - $3))" "$rows")" \
      "$4" "$(ratio "$(($2 - $3))" "$((I_ONE - I_START))")"
  }
  irow "dialogue, one depth" "$I_DIALOGUE" "$I_START" "$(per "$((I_DIALOGUE - I_START))" "$R_ONE")"
  irow "scripted, one depth" "$I_ONE" "$I_START" "$(per "$((I_ONE - I_START))" "$R_ONE")"
  irow "scripted, ten depths" "$I_TEN" "$I_START" "$(per "$((I_TEN - I_ONE))" "$((R_TEN - R_ONE))")"
  irow "scripted, $MANY depths" "$I_MANY" "$I_START" \
    "$(per "$((I_MANY - I_ONE))" "$((R_MANY - R_ONE))")"
  irow "wc -l" "$I_WC" "$I_WC_START" -
  irow "io_floor" "$I_FLOOR" 0 -
fi
