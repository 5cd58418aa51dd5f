#!/usr/bin/env bash
# The Windows build: cross-compiled with mingw-w64, its unit tests run under
# wine through ctest, then the end-to-end suite of the native test program
# driven against the .exe. A fresh wine prefix, removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/packages.sh
ensure_packages g++-mingw-w64-x86-64-posix wine64 wine cmake make g++ googletest libgtest-dev
# The native build the end-to-end suite runs from has the netcdf format.
ensure_packages libnetcdf-dev

work=$(mktemp -d)
chmod 755 "$work"
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset DISPLAY

# An ordinary user with a prefix of its own: wine refuses a prefix that
# another user owns.
nobody_home="$work/nobody"
as_nobody() {
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME="$nobody_home" WINEPREFIX="$nobody_home/wine" WINEDEBUG=-all \
    WINEDLLOVERRIDES="$WINEDLLOVERRIDES" "$@"
}

cleanup() {
  wineserver -k 2>/dev/null || true
  if [ -d "$nobody_home/wine" ]; then as_nobody wineserver -k 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Whichever wine process comes first starts wineserver, which inherits that
# process's output pipes and holds them for seconds after every run. Start it
# first, persistent, and warm up outside any harness that captures output.
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i </dev/null >/dev/null 2>&1
wine cmd /c exit 0 </dev/null >/dev/null 2>&1

make windows
ctest --test-dir build-win -L windows --output-on-failure -j 2 --timeout 120

# A read-only file refuses writers only to an ordinary user, not to root.
mkdir -p "$nobody_home"
cp build-win/tests/windows_tests.exe "$nobody_home/"
chown -R 65534:65534 "$nobody_home"
as_nobody wineboot -i </dev/null >/dev/null 2>&1
log=$(cd "$nobody_home" && as_nobody timeout 120 wine windows_tests.exe \
  --gtest_filter='*ReadOnly*' </dev/null 2>&1) || { echo "$log"; exit 1; }
echo "$log" | tail -n 3
if echo "$log" | grep -q '\[  SKIPPED \]'; then
  echo "read-only tests skipped as an ordinary user" >&2
  exit 1
fi

# The end-to-end suite (the native e2e_tests program, tests/e2e/) against the
# .exe.
[ -x build/tests/e2e_tests ] || make build
DEPTHSERIES_COMMAND="wine $PWD/build-win/depthseries.exe" \
  timeout 600 ./build/tests/e2e_tests </dev/null

# The export formats: no NetCDF library here, so netcdf is a wrong command
# line (status 3, no file); CSV gives the same bytes as the Linux build.
csv_dir=$(mktemp -d -p "$work")
set +e
(cd "$csv_dir" && wine "$OLDPWD/build-win/depthseries.exe" --format netcdf -d 0.5 \
  "$OLDPWD/examples/soil_profile.txt" </dev/null >/dev/null 2>netcdf.err)
status=$?
set -e
if [ "$status" -ne 3 ] || ! grep -q 'netcdf format is not available' "$csv_dir/netcdf.err" ||
  [ -e "$csv_dir/soil_profile.nc" ]; then
  echo "windows: --format netcdf gave status $status" >&2
  cat "$csv_dir/netcdf.err" >&2
  exit 1
fi
wine build-win/depthseries.exe --format csv -d 0.1 -d 0.5 --output "$csv_dir/win.csv" \
  examples/soil_profile.txt </dev/null
./build/depthseries --format csv -d 0.1 -d 0.5 --output "$csv_dir/linux.csv" \
  examples/soil_profile.txt </dev/null
cmp "$csv_dir/win.csv" "$csv_dir/linux.csv"
echo "windows: netcdf refused, CSV the same bytes as on Linux"
