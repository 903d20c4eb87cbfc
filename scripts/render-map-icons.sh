#!/usr/bin/env bash
# Renders the map's status images and document icons (Resources/Graphics/Map/*.svg)
# into their 32-pixel PNG twins. The PNGs are committed; run this after
# editing an SVG. Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
for svg in "$root"/Resources/Graphics/Map/*.svg; do
    rsvg-convert -w 32 -h 32 "$svg" -o "${svg%.svg}.png"
done
