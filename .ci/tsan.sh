#!/usr/bin/env bash
# The tests that run readers on threads at once, built with ThreadSanitizer:
# any data race between two readers fails the stage. Only those tests: the
# rest of the suite is single-threaded apart from the program's event thread,
# which the sanitizer suite covers.
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/packages.sh
ensure_packages clang libclang-rt-14-dev llvm googletest
mapfile -t packages < <(suite_packages)
ensure_packages "${packages[@]}"

build=${TSAN_BUILD:-build-tsan}
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEPTHSERIES_SANITIZE=thread \
  -DDEPTHSERIES_NETCDF=OFF -DDEPTHSERIES_PLOT=OFF -DDEPTHSERIES_PYTHON=OFF \
  -DDEPTHSERIES_WERROR="${WERROR:-OFF}" \
  ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER}
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target reader_api_tests depthseries
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  "$build/tests/reader_api_tests" --gtest_filter='ReaderApi.Threads*'
