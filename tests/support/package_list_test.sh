#!/bin/sh
# The apt-get line of docs/install.md names exactly the packages of
# .ci/debian-packages.txt, the list the CI installs, in the same order.
# Usage: package_list_test.sh SOURCE_DIR
set -eu
src=$1
list=$(grep -v -e '^#' -e '^[[:space:]]*$' "$src/.ci/debian-packages.txt" | tr '\n' ' ')
# The command from "apt-get install" to its end, over continued lines.
line=$(awk '/apt-get install/ && !done { taking = 1 }
            taking { l = $0; cont = sub(/\\[ \t]*$/, "", l); printf "%s ", l
                     if (!cont) { taking = 0; done = 1 } }' "$src/docs/install.md")
if [ -z "$line" ]; then
  echo "docs/install.md holds no apt-get install line"
  exit 1
fi
# Its package names: what follows "install", options left out.
named=$(printf '%s\n' "$line" | tr -s ' \t' '\n' |
  awk 'seen && !/^-/ && $0 != "" { printf "%s ", $0 } $0 == "install" { seen = 1 }')
if [ "$named" != "$list" ]; then
  echo "docs/install.md installs:"
  echo "  $named"
  echo ".ci/debian-packages.txt lists:"
  echo "  $list"
  exit 1
fi
echo "docs/install.md names the $(echo $list | wc -w) packages of .ci/debian-packages.txt"
