#!/usr/bin/env bash
# Start-up and memory of text runs, for one or more builds of the program,
# beside `wc --version`: the median wall time of `--version` (STARTS runs a
# round, the programs and wc interleaved, ROUNDS rounds), its instructions
# (callgrind: the machine's other work does not disturb a count), the shared
# libraries the program maps at start, and the peak RSS (/usr/bin/time) of
# `--version`, of one depth of a 1 MB profile and of 64 depths of a large one.
#
#   bench/startup.sh [--rounds N] [--starts N] [--big SIZE] [--no-build]
#                    [PROGRAM...]
#
# PROGRAM defaults to the release build (build-release/depthseries, built
# here unless --no-build). Give several to compare builds (with and without
# modules, -static-libstdc++). SIZE as make_profile takes it (default 1G).
# Targets: --version at most 2x wc --version; a text run's peak RSS at most
# 4 MiB for one depth and 8 MiB for 64 depths.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-release}
ROUNDS=7
STARTS=50
BIG=1G
BUILD=1
PROGRAMS=()
while (($#)); do
  case $1 in
    --rounds) ROUNDS=$2; shift ;;
    --starts) STARTS=$2; shift ;;
    --big) BIG=$2; shift ;;
    --no-build) BUILD=0 ;;
    -h | --help) sed -n '2,17p' "$0"; exit 0 ;;
    *) PROGRAMS+=("$1") ;;
  esac
  shift
done

if ((BUILD)); then
  cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DDEPTHSERIES_TESTS=OFF \
    -DDEPTHSERIES_BENCH=ON >/dev/null
  cmake --build "$BUILD_DIR" -j "$(nproc)" --target depthseries make_profile >/dev/null
fi
((${#PROGRAMS[@]})) || PROGRAMS=("$BUILD_DIR/depthseries")
for ((p = 0; p < ${#PROGRAMS[@]}; ++p)); do PROGRAMS[p]=$(realpath "${PROGRAMS[p]}"); done
MAKE_PROFILE=$BUILD_DIR/bench/make_profile

WORK=$(mktemp -d "${TMPDIR:-/tmp}/startup.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
"$MAKE_PROFILE" "$WORK/small.txt" --bytes 1M >/dev/null
"$MAKE_PROFILE" "$WORK/big.txt" --bytes "$BIG" >/dev/null
MANY=$(awk 'BEGIN { for (k = 1; k <= 64; ++k) printf "%s%.3f", (k > 1 ? "," : ""), k * 0.45 }')

# One round: each command STARTS times, in turn.
runs() { for ((j = 0; j < STARTS; ++j)); do "$@" >/dev/null; done; }
for ((r = 0; r < ROUNDS; ++r)); do
  for ((p = 0; p <= ${#PROGRAMS[@]}; ++p)); do
    if ((p == ${#PROGRAMS[@]})); then cmd=(wc --version); else cmd=("${PROGRAMS[p]}" --version); fi
    start=${EPOCHREALTIME/[.,]/}
    runs "${cmd[@]}"
    end=${EPOCHREALTIME/[.,]/}
    echo "$(((end - start) / STARTS))" >>"$WORK/wall_$p"
  done
done
median_ms() {
  sort -n "$WORK/wall_$1" | awk '{ t[NR] = $1 } END { printf "%.2f", (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2) / 1e3 }'
}
peak_kb() { /usr/bin/time -f '%M' -o "$WORK/rss" "$@" >/dev/null 2>&1 || true; tail -n 1 "$WORK/rss"; }
icount() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/Collected :/ { print $NF }'
}
libraries() { ldd "$1" | grep -c '=>' || true; }

WC=$(median_ms ${#PROGRAMS[@]})
echo "Start-up: median of $ROUNDS interleaved rounds of $STARTS runs; RSS by /usr/bin/time;"
echo "instructions by valgrind --tool=callgrind. $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)."
echo
printf '| %-48s | %8s | %5s | %12s | %4s | %8s | %8s | %8s |\n' command "ms" "/ wc" instructions libs \
  "KB -V" "KB 1 MB" "KB x64"
printf '|%s|%s:|%s:|%s:|%s:|%s:|%s:|%s:|\n' "--------------------------------------------------" \
  "---------" "------" "-------------" "-----" "---------" "---------" "---------"
for ((p = 0; p < ${#PROGRAMS[@]}; ++p)); do
  prog=${PROGRAMS[p]}
  ms=$(median_ms "$p")
  printf '| %-48s | %8s | %5s | %12s | %4s | %8s | %8s | %8s |\n' "$prog --version" "$ms" \
    "$(awk -v a="$ms" -v b="$WC" 'BEGIN { printf "%.2f", a / b }')" "$(icount "$prog" --version)" \
    "$(libraries "$prog")" "$(peak_kb "$prog" --version)" \
    "$(cd "$WORK" && peak_kb "$prog" -d 0.5:one.txt small.txt)" \
    "$(cd "$WORK" && peak_kb "$prog" -d "$MANY" -o many big.txt)"
  rm -rf "$WORK/many" "$WORK/one.txt"
done
printf '| %-48s | %8s | %5s | %12s | %4s | %8s | %8s | %8s |\n' "wc --version" "$WC" 1.00 \
  "$(icount wc --version)" "$(libraries "$(command -v wc)")" "$(peak_kb wc --version)" \
  "$(cd "$WORK" && peak_kb wc -l small.txt)" "$(cd "$WORK" && peak_kb wc -l big.txt)"
echo
echo "Targets: --version at most 2x wc --version; one depth at most 4096 KB, 64 depths at most 8192 KB."
