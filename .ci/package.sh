#!/usr/bin/env bash
# The Debian package: built with CPack, installed with dpkg on this machine,
# and the installed program run on the example; removed again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/packages.sh
ensure_packages cmake make g++ dpkg-dev file libnetcdf-dev pkg-config libplplot-dev \
  plplot-driver-cairo

make package
deb=$(ls build-package/depthseries_*.deb)
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
apt-get install -y --no-install-recommends "./$deb"
trap 'dpkg -r depthseries >/dev/null' EXIT

work=$(mktemp -d)
/usr/bin/depthseries --version
/usr/bin/depthseries -d 0.1,0.5 -o "$work/series" examples/soil_profile.txt
build-package/depthseries -d 0.5:"$work/built.txt" examples/soil_profile.txt
cmp "$work/series/soil_profile_0.500m.txt" "$work/built.txt"
/usr/bin/depthseries --format netcdf -d 0.5 --output "$work/s.nc" examples/soil_profile.txt
test -s "$work/s.nc"
/usr/bin/depthseries --plot section:"$work/s.png" examples/soil_profile.txt
test -s "$work/s.png"
# The formats and the pictures are modules: the program alone links neither.
ls /usr/lib/depthseries/depthseries-netcdf.so /usr/lib/depthseries/depthseries-pictures.so
! ldd /usr/bin/depthseries | grep -E 'netcdf|plplot'
test -f /usr/share/man/man1/depthseries.1.gz
test -f /usr/share/bash-completion/completions/depthseries
bash -c '. /usr/share/bash-completion/completions/depthseries && complete -p depthseries'
rm -rf "$work"
echo "package: installed, ran on the example, manual page and completion in place"
