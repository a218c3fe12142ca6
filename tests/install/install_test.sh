#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop and a
# user meet there: the files in their freedesktop places, the launcher and the
# AppStream data accepted by their validators (when these are installed), and
# an installed program that keeps its catalogue in the user's data folder.
# usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

fail=0
problem() { echo "FAIL: $*" >&2; fail=1; }

id=org.marvisto.Marvisto
for f in bin/marvisto bin/marvisto-cli \
         share/marvisto/FL.mdd share/marvisto/FB.mdd share/marvisto/About.jpg \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg \
         share/icons/hicolor/48x48/apps/$id.png share/icons/hicolor/128x128/apps/$id.png \
         share/icons/hicolor/256x256/apps/$id.png share/doc/Marvisto/LICENSE; do
  [ -f "$prefix/$f" ] || problem "not installed: $f"
done
for size in 48 128 256; do
  # A PNG header holds width and height as big-endian words at bytes 16 and 20.
  dims=$(od -An -tu1 -j16 -N8 "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" | tr -s ' ')
  want=" 0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))"
  [ "$dims" = "$want" ] || problem "the ${size}x${size} icon is not $size pixels square:$dims"
done
# Test data stays in the source tree.
stray=$(find "$prefix" -iname '*.jpg' ! -name About.jpg)
[ -z "$stray" ] || problem "test pictures installed: $stray"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/$id.desktop" || problem "desktop-file-validate"
else
  echo "desktop-file-validate is not installed: launcher not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || problem "appstreamcli validate"
else
  echo "appstreamcli is not installed: metainfo not validated"
fi

# The installed batch tool: its folder holds no templates, so the catalogue
# goes to the data folder and the templates come from the install.
export HOME=$scratch/home XDG_DATA_HOME=$scratch/data
mkdir -p "$HOME"
"$prefix/bin/marvisto-cli" init >/dev/null || problem "installed marvisto-cli init failed"
for f in PhotoList.mdb PhotoBase1.mdb; do
  [ -f "$XDG_DATA_HOME/Marvisto/$f" ] || problem "$f not made in \$XDG_DATA_HOME/Marvisto"
  [ ! -e "$prefix/bin/$f" ] || problem "$f made beside the installed executable"
done
"$prefix/bin/marvisto-cli" check >/dev/null || problem "check of the catalogue in the data folder failed"
# --folder still chooses the catalogue folder, with the installed templates.
mkdir -p "$scratch/elsewhere"
"$prefix/bin/marvisto-cli" --folder "$scratch/elsewhere" init >/dev/null || problem "init with --folder failed"
[ -f "$scratch/elsewhere/PhotoList.mdb" ] || problem "--folder did not choose the catalogue folder"

# The installed program creates the same catalogue folder at its first start.
unset XDG_DATA_HOME
list=$HOME/.local/share/Marvisto/PhotoList.mdb
QT_QPA_PLATFORM=offscreen "$prefix/bin/marvisto" >/dev/null 2>&1 &
program=$!
for _ in $(seq 150); do
  [ -f "$list" ] && break
  sleep 0.2
done
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
[ -f "$list" ] || problem "the installed program made no catalogue in ~/.local/share/Marvisto"
[ ! -e "$prefix/bin/PhotoList.mdb" ] || problem "the installed program made its catalogue beside the executable"

exit $fail
