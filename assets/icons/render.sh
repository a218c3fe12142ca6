#!/usr/bin/env bash
# Renders the PNG sizes of the application icon from its SVG (needs
# rsvg-convert from librsvg2-bin). The PNGs are committed beside it.
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 128 256; do
  rsvg-convert -w "$size" -h "$size" org.marvisto.Marvisto.svg -o "org.marvisto.Marvisto-$size.png"
done
