#!/usr/bin/env bash
# The whole test suite, end-to-end tests included, built with AddressSanitizer
# and UndefinedBehaviorSanitizer (make sanitize). Installs what it needs on a
# fresh Debian machine.
set -euo pipefail
cd "$(dirname "$0")/.."

# llvm brings the symbolizer, so that a finding shows file and line.
. .ci/packages.sh
ensure_packages cmake make clang libclang-rt-14-dev llvm g++ googletest libgtest-dev
ensure_packages libnetcdf-dev netcdf-bin cdo python3-xarray python3-pandas python3-netcdf4
# Pictures: PLplot with its cairo drivers; libpng decodes them in the tests.
ensure_packages pkg-config libplplot-dev plplot-driver-cairo libpng-dev

make sanitize
