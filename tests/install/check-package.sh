#!/usr/bin/env bash
# Builds the Debian package as "cpack -G DEB" does and checks what it declares and holds: the
# libraries it depends on, the menu entry, the icon and the help, and a loftwing-cli that runs.
#   check-package.sh BUILD_FOLDER PROGRAM_VERSION
set -euo pipefail
build="$1"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; exit 1; }
deb="$(ls "$work"/loftwing_"$version"*.deb)"

failed=0
depends="$(dpkg-deb -f "$deb" Depends)"
for package in libqt6widgets6 libqt6network6 libzip4 qt6-qpa-plugins; do
  [[ "$depends" == *"$package"* ]] || { echo "Depends lacks $package: $depends"; failed=1; }
done
contents="$(dpkg-deb -c "$deb")"
for file in ./usr/bin/loftwing ./usr/bin/loftwing-cli ./usr/share/applications/Loftwing.desktop \
  ./usr/share/metainfo/de.orvanta.Loftwing.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/loftwing.svg \
  ./usr/share/icons/hicolor/48x48/apps/loftwing.png ./usr/share/loftwing/help/index.html \
  ./usr/share/man/man1/loftwing-cli.1.gz ./usr/share/bash-completion/completions/loftwing-cli; do
  grep -q " $file\$" <<<"$contents" || { echo "the package lacks $file"; failed=1; }
done

dpkg-deb -x "$deb" "$work/root"
mkdir -p "$work/home"
output="$(env -i PATH=/usr/bin:/bin HOME="$work/home" "$work/root/usr/bin/loftwing-cli" --version)"
[[ "$output" == *"loftwing-cli $version"* ]] || { echo "loftwing-cli --version printed: $output"; failed=1; }

((failed == 0)) && echo "$(basename "$deb"): Depends: $depends"
exit "$failed"
