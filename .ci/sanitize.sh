#!/usr/bin/env bash
# The whole test suite, end-to-end tests included, built with AddressSanitizer
# and UndefinedBehaviorSanitizer (make sanitize). Installs what it needs on a
# fresh Debian machine.
set -euo pipefail
cd "$(dirname "$0")/.."

# llvm brings the symbolizer, so that a finding shows file and line.
. .ci/packages.sh
ensure_packages clang libclang-rt-14-dev llvm googletest
# The build and the full suite: the list the install instructions name.
mapfile -t packages < <(suite_packages)
ensure_packages "${packages[@]}"

make sanitize
