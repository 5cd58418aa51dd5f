#!/usr/bin/env bash
# The suite in a clean build with every optional part left out (NetCDF,
# pictures, compressed profiles, and the python3 tests), as on a machine
# without those packages: every test must pass or be skipped, and every
# skipped test must say why.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S . -B "$work" -DDEPTHSERIES_NETCDF=OFF -DDEPTHSERIES_PLOT=OFF \
  -DDEPTHSERIES_COMPRESSION=OFF -DDEPTHSERIES_PYTHON=OFF \
  -DDEPTHSERIES_WERROR="${WERROR:-OFF}" \
  ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER}
cmake --build "$work" -j "$(nproc)"
ctest --test-dir "$work" --output-on-failure --no-tests=error -j "$(nproc)" | tee "$work/ctest.log"
tests/support/skipped_tests.sh --require-reasons "$work" | tee "$work/skipped.txt"
# Every test ctest counts as skipped is in the summary (with its reason).
grep -E '\(Skipped\)$' "$work/ctest.log" | sed -E 's/^[[:space:]]*[0-9]+ - (.*) \(Skipped\)$/\1/' |
  while read -r name; do
    grep -qxF "      $name" "$work/skipped.txt" || { echo "no reason shown for $name"; exit 1; }
  done
