#!/usr/bin/env bash
# Installs the build into a temporary prefix as "cmake --install" does for a user, checks that
# every file a desktop installation needs is there and valid, and that the installed programs run
# and find their data from there.
#   check-install.sh BUILD_FOLDER PROGRAM_VERSION
set -euo pipefail
build="$1"
version="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

failed=0
expect_file() {
  if [[ ! -s "$prefix/$1" ]]; then
    echo "missing: $1"
    failed=1
  fi
}

expect_file bin/loftwing
expect_file bin/loftwing-cli
expect_file share/applications/Loftwing.desktop
expect_file share/metainfo/de.orvanta.Loftwing.metainfo.xml
expect_file share/icons/hicolor/scalable/apps/loftwing.svg
for size in 16 22 24 32 48 64 128 256; do
  png="share/icons/hicolor/${size}x${size}/apps/loftwing.png"
  expect_file "$png"
  # The PNG header holds width and height at bytes 16 to 23.
  if [[ -s "$prefix/$png" ]]; then
    dimensions="$(od -An -tu1 -j16 -N8 "$prefix/$png" | tr -s ' ')"
    high=$((size / 256)) low=$((size % 256))
    if [[ "$dimensions" != " 0 0 $high $low 0 0 $high $low" ]]; then
      echo "wrong size: $png ($dimensions)"
      failed=1
    fi
  fi
done
expect_file share/loftwing/help/index.html
expect_file share/loftwing/help/loftwing.css
for skin in hell dunkel; do expect_file "share/loftwing/Skins/$skin.ssk"; done
expect_file "share/loftwing/syntax/html.sch"
for sound in ok fehler box-hinweis box-frage box-warnung box-fehler; do
  expect_file "share/loftwing/Sounds/$sound.wav"
done
expect_file share/man/man1/loftwing-cli.1.gz
expect_file share/bash-completion/completions/loftwing-cli

# The menu entry starts the installed program and shows the installed icon.
grep -qx 'Exec=loftwing' "$prefix/share/applications/Loftwing.desktop" || { echo "Exec is not loftwing"; failed=1; }
grep -qx 'Icon=loftwing' "$prefix/share/applications/Loftwing.desktop" || { echo "Icon is not loftwing"; failed=1; }
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/de.orvanta.Loftwing.metainfo.xml" \
  || { echo "the metainfo names another version"; failed=1; }

desktop-file-validate "$prefix/share/applications/Loftwing.desktop" || failed=1
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/de.orvanta.Loftwing.metainfo.xml" >/dev/null \
  || { appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/de.orvanta.Loftwing.metainfo.xml"; failed=1; }

# The installed command line program runs from the prefix, with a data folder of its own.
home="$prefix/home"
mkdir -p "$home"
output="$(env -i PATH=/usr/bin:/bin HOME="$home" "$prefix/bin/loftwing-cli" --version)"
if [[ "$output" != *"loftwing-cli $version"* ]]; then
  echo "loftwing-cli --version printed: $output"
  failed=1
fi
projects="$(env -i PATH=/usr/bin:/bin HOME="$home" "$prefix/bin/loftwing-cli" projects)" || failed=1
[[ -z "$projects" ]] || { echo "a fresh data folder lists projects: $projects"; failed=1; }

# The manual page renders from the prefix, and the completion asks the installed program.
if [[ -s "$prefix/share/man/man1/loftwing-cli.1.gz" ]]; then
  page="$(MANWIDTH=80 man -l "$prefix/share/man/man1/loftwing-cli.1.gz" 2>&1)" || failed=1
  [[ "$page" == *"Loftwing ohne Fenster"* && "$page" == *"BEFEHLE"* ]] || { echo "the manual page does not render: $page"; failed=1; }
fi
if [[ -s "$prefix/share/bash-completion/completions/loftwing-cli" ]]; then
  offered="$(env -i PATH=/usr/bin:/bin HOME="$home" bash --norc -c \
    'source "$1"; COMP_WORDS=("$2" up); COMP_CWORD=1; _loftwing_cli; echo "${COMPREPLY[*]}"' \
    _ "$prefix/share/bash-completion/completions/loftwing-cli" "$prefix/bin/loftwing-cli")"
  [[ "$offered" == "upload" ]] || { echo "the completion of \"up\" offered: $offered"; failed=1; }
fi

if ((failed)); then
  echo "installed files in $prefix:"
  (cd "$prefix" && find . -type f | sort)
  exit 1
fi
echo "installation complete in a temporary prefix"
