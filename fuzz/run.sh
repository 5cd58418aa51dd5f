#!/usr/bin/env bash
# Runs every fuzz target (or those named) for SECONDS each, JOBS at a time,
# over its seed corpus in fuzz/corpus/<target>; what it adds to the corpus
# stays in <build>/corpus/<target>, a finding in <build>/artifacts/.
# Usage: fuzz/run.sh [-s SECONDS] [-j JOBS] [-b BUILD_DIR] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
jobs=1
build=build-fuzz
while getopts "s:j:b:" opt; do
  case $opt in
    s) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    b) build=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
if ((${#targets[@]} == 0)); then
  mapfile -t targets <fuzz/targets.txt
fi

mkdir -p "$build/logs" "$build/artifacts"

run_one() {
  local t=$1
  local extra=()
  case $t in
    # Lines longer than the 8192-byte channel buffer, so it has to grow.
    profile_reader) extra=(-max_len=24000) ;;
    short_reads) extra=(-max_len=24000) ;;
    output_fields) extra=(-max_len=64) ;;
    series_record) extra=(-max_len=128) ;;
  esac
  if [[ -f fuzz/$t.dict ]]; then extra+=(-dict=fuzz/$t.dict); fi
  mkdir -p "$build/corpus/$t"
  local log=$build/logs/$t.log
  local status=0
  "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "${extra[@]}" \
    "$build/corpus/$t" "fuzz/corpus/$t" >"$log" 2>&1 || status=$?
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  if ((status == 0)); then
    echo "$t: ${runs:-?} executions in ${seconds} s, no finding"
  else
    echo "$t: FINDING (status $status), see $log and $build/artifacts/$t-*"
    grep -E 'ERROR|check failed|runtime error' "$log" | head -5 || true
  fi
  return $status
}
export -f run_one
export build seconds

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}
