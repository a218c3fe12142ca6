#!/usr/bin/env bash
# Makes the README's screenshots (docs/screenshots/*.png) from the running
# program under Xvfb, so they show the program as it is now.
#   docs/make_screenshots.sh [OUTPUT_DIR [SCALE]]
# SCALE (default 1) is passed as QT_SCALE_FACTOR: 2 shows the program as on a
# high-density screen.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshots}")
scale=${2:-1}
mkdir -p "$out"
MARVISTO_TESTS=1 ./build.sh >/dev/null
cmake --build build --target make_screenshots >/dev/null
width=$((1100 * scale)); height=$((700 * scale))
MARVISTO_SCREENSHOTS=$out QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale \
  xvfb-run -a -s "-screen 0 ${width}x${height}x24" build/tests/screenshots/make_screenshots
echo "screenshots in $out"
