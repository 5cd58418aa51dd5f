#!/bin/sh
# The tests of the last ctest run that were skipped, grouped by their reason,
# read from ctest's log (ctest itself prints only their names).
# Usage: skipped_tests.sh [--require-reasons] BUILD_DIR|LOG_FILE
# With --require-reasons, a skipped test whose output gives no reason makes
# the status 1.
# A test is skipped through its output (SKIP_REGULAR_EXPRESSION): GoogleTest's
# "[  SKIPPED ]" after the reason, or a stand-in's "Skipped: REASON" line.
strict=0
if [ "${1-}" = --require-reasons ]; then
  strict=1
  shift
fi
log=${1:?usage: skipped_tests.sh [--require-reasons] BUILD_DIR|LOG_FILE}
[ -d "$log" ] && log=$log/Testing/Temporary/LastTest.log
if [ ! -f "$log" ]; then
  echo "skipped_tests.sh: no ctest log at $log" >&2
  exit 2
fi

awk -v strict="$strict" '
  function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t\r]+$/, "", s); return s }
  # A test block: "N/M Testing: NAME", its output, then how it ended.
  /^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); name = trim(name)
                                in_output = 0; reason = ""; taking = 0; next }
  /^Output:$/ { in_output = 1; next }
  /^<end of output>$/ { in_output = 0; next }
  in_output {
    if ($0 ~ /^-+$/ && reason == "" && !taking) next
    if ($0 ~ /^Skipped: /) { r = $0; sub(/^Skipped: /, "", r); reason = trim(r); next }
    if ($0 ~ /: Skipped$/) { taking = 1; next }
    if (taking) {
      if ($0 ~ /^\[  SKIPPED \]/) { taking = 0; next }
      line = trim($0)
      if (line != "") reason = reason == "" ? line : reason " " line
    }
    next
  }
  /^Skip regular expression found in output/ {
    if (name in seen) next
    seen[name] = 1
    if (reason == "") { reason = "(no reason given)"; unexplained++ }
    if (!(reason in count)) { order[++reasons] = reason; count[reason] = 0 }
    names[reason, ++count[reason]] = name
    skipped++
  }
  END {
    if (skipped == 0) { print "No test was skipped."; exit 0 }
    printf "%d test%s skipped, by reason:\n", skipped, skipped == 1 ? " was" : "s were"
    for (i = 1; i <= reasons; i++) {
      r = order[i]
      printf "  %s\n", r
      for (k = 1; k <= count[r]; k++) printf "      %s\n", names[r, k]
    }
    if (unexplained && strict) {
      printf "%d skipped test%s gave no reason\n", unexplained, unexplained == 1 ? "" : "s"
      exit 1
    }
  }
' "$log"
