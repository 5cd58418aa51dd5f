# The options, the build and the scratch folder the timing scripts share;
# sourced by them (bash). A script sets ROUNDS, SIZE and BENCH_NAME (which
# names the scratch folder), sources this file, sets RESULTS (ROOT is set
# here), may define bench_option, and calls bench_options "$@".
# bench_option is handed the arguments from one the shared loop does not
# know and sets BENCH_TAKEN to how many it took (0: not its own either).
#
# Shared options: --rounds N, --size SIZE, --dir DIR (kept), --keep,
# --no-build, --results FILE, -h/--help (the script's opening comment).

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-release}
WORK=
KEEP=0
BUILD=1

bench_options() {
  while (($#)); do
    case $1 in
      --rounds) ROUNDS=$2; shift ;;
      --size) SIZE=$2; shift ;;
      --dir) WORK=$2; KEEP=1; shift ;;
      --keep) KEEP=1 ;;
      --no-build) BUILD=0 ;;
      --results) RESULTS=$2; shift ;;
      -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
      *)
        BENCH_TAKEN=0
        if declare -F bench_option >/dev/null; then bench_option "$@"; fi
        if ((BENCH_TAKEN == 0)); then
          echo "$(basename "$0"): unknown argument $1" >&2
          exit 2
        fi
        shift $((BENCH_TAKEN - 1))
        ;;
    esac
    shift
  done
}

# The release build of the given targets (none: the program), unless --no-build.
bench_build() {
  ((BUILD)) || return 0
  cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DDEPTHSERIES_TESTS=OFF \
    -DDEPTHSERIES_BENCH=ON >/dev/null
  cmake --build "$BUILD_DIR" -j "$(nproc)" --target "${@:-depthseries}" >/dev/null
}

# The scratch folder: DIR from --dir (kept), else a fresh one under TMPDIR
# (or /tmp), removed at the end unless --keep.
bench_workdir() {
  if [[ -z $WORK ]]; then
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/depthseries-$BENCH_NAME.XXXXXX")
  else
    mkdir -p "$WORK"
  fi
  WORK=$(cd "$WORK" && pwd)
  trap '((KEEP)) || rm -rf "$WORK"' EXIT
}
