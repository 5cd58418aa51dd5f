#!/bin/sh
# skipped_tests.sh on a ctest log made up for it: GoogleTest's and the
# stand-ins' skips are listed with their reasons, grouped; a test that passed
# or failed is not listed, even where its output says "Skipped"; a skip with
# no reason is named, and fails the run with --require-reasons.
# Usage: skipped_tests_test.sh SKIPPED_TESTS_SH
set -eu
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

block() {  # NAME ENDING OUTPUT_LINES...
  name=$1 ending=$2
  shift 2
  printf -- '----------------------------------------------------------\n'
  printf '1/9 Testing: %s\n1/9 Test: %s\nCommand: "x"\nDirectory: /b\n' "$name" "$name"
  printf '"%s" start time: Jan 01 00:00 UTC\nOutput:\n' "$name"
  printf -- '----------------------------------------------------------\n'
  for line in "$@"; do printf '%s\n' "$line"; done
  printf '<end of output>\nTest time =   0.01 sec\n'
  printf -- '----------------------------------------------------------\n'
  if [ "$ending" = skipped ]; then
    printf 'Test Pass Reason:\nSkip regular expression found in output. Regex=[x]\n'
  else
    printf 'Test %s.\n' "$ending"
  fi
  printf '"%s" end time: Jan 01 00:00 UTC\n\n' "$name"
}

{
  echo "Start testing: Jan 01 00:00 UTC"
  block Export.Nodes skipped "Running main() from gmock_main.cc" "[ RUN      ] Export.Nodes" \
    "/src/stand_in.cpp:3: Skipped" "needs NetCDF format (not installed:" \
    "  apt-get install libnetcdf-dev)" "" "[  SKIPPED ] Export.Nodes (0 ms)"
  block Plain.Passes Passed "[ RUN      ] Plain.Passes" "Skipped: not really" "[       OK ]"
  block Python.Reads skipped "Skipped: needs python3 (not installed: apt-get install python3)"
  block Export.Csv skipped "[ RUN      ] Export.Csv" "/src/stand_in.cpp:4: Skipped" \
    "needs NetCDF format (not installed: apt-get install libnetcdf-dev)" "[  SKIPPED ] Export.Csv"
  block Broken.Fails Failed "boom"
  echo "End testing: Jan 01 00:00 UTC"
} >"$work/with_reasons.log"

cat >"$work/expected" <<'END'
3 tests were skipped, by reason:
  needs NetCDF format (not installed: apt-get install libnetcdf-dev)
      Export.Nodes
      Export.Csv
  needs python3 (not installed: apt-get install python3)
      Python.Reads
END
sh "$script" --require-reasons "$work/with_reasons.log" >"$work/got"
diff "$work/expected" "$work/got"

# A build folder is read through its ctest log.
mkdir -p "$work/build/Testing/Temporary"
cp "$work/with_reasons.log" "$work/build/Testing/Temporary/LastTest.log"
sh "$script" "$work/build" | diff "$work/expected" -

{
  cat "$work/with_reasons.log"
  block Silent.Skip skipped "[ RUN      ] Silent.Skip" "/src/a.cpp:9: Skipped" \
    "[  SKIPPED ] Silent.Skip (0 ms)"
} >"$work/without.log"
# Listed either way; a failure only when reasons are required.
sh "$script" "$work/without.log" >"$work/got"
grep -q "^  (no reason given)$" "$work/got"
grep -q "^      Silent.Skip$" "$work/got"
if sh "$script" --require-reasons "$work/without.log" >"$work/got"; then
  echo "a skip without a reason passed --require-reasons"
  exit 1
fi
grep -q "^1 skipped test gave no reason$" "$work/got"

block Only.Passes Passed "fine" >"$work/none.log"
[ "$(sh "$script" --require-reasons "$work/none.log")" = "No test was skipped." ]
# No log: said, and a status of its own.
if sh "$script" "$work/missing" 2>/dev/null; then exit 1; fi
echo "skipped_tests.sh: every case as expected"
