#!/bin/sh
# Every option that --help lists is described in the manual page and in the
# user's manual, so neither falls behind the program.
# Usage: options_documented.sh PROGRAM SOURCE_DIR
program=$1
source_dir=$2
options=$("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || { echo "no option found in --help"; exit 1; }
missing=0
for option in $options; do
  # The manual page spells each hyphen \-.
  escaped=$(printf '%s' "$option" | sed 's/-/\\\\-/g')
  if ! grep -q -e "$escaped" "$source_dir/docs/depthseries.1"; then
    echo "the manual page does not describe $option"
    missing=1
  fi
  if ! cat "$source_dir"/docs/*.md | grep -qE -e "$option([^a-z-]|\$)"; then
    echo "the manual in docs/ does not describe $option"
    missing=1
  fi
done
exit $missing
