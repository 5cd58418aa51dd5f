#!/usr/bin/env bash
# The suite in a clean build without the optional formats (NetCDF, pictures),
# as on a machine without those libraries: what the build leaves out must be
# skipped with its reason, never fail.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S . -B "$work" -DDEPTHSERIES_NETCDF=OFF -DDEPTHSERIES_PLOT=OFF \
  ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER}
cmake --build "$work" -j "$(nproc)"
ctest --test-dir "$work" --output-on-failure --no-tests=error -j "$(nproc)" | tee "$work/ctest.log"
# The skipped tests, listed with their reasons above.
grep -E "Skipped|Not Run" "$work/ctest.log" || true
