#!/usr/bin/env bash
# Renders the map images (Resources/Graphics/Map/*.svg: status images,
# document icons, zoom icons; Resources/Graphics/Logo.svg and Icon.svg: the
# 3-D button map's logo and button icon) into their PNG twins, each at the
# size its SVG declares. The PNGs are committed; run this after editing an
# SVG. Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
for svg in "$root"/Resources/Graphics/Map/*.svg "$root"/Resources/Graphics/Logo.svg "$root"/Resources/Graphics/Icon.svg; do
    rsvg-convert "$svg" -o "${svg%.svg}.png"
done
