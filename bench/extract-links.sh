#!/usr/bin/env bash
# Extracts every href of the HTML pages of Debian's postgresql-doc-15 package,
# once, into bench/data/postgresql-links.tsv: one link a line, the page's file
# name, a tab, and the href with its HTML character references decoded.
# The URL parser benchmark resolves each href against its page's address.
# Usage: bench/extract-links.sh [html-folder]; FORCE=1 extracts again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
src="${1:-/usr/share/doc/postgresql-doc-15/html}"
out="$root/bench/data/postgresql-links.tsv"
if [ -s "$out" ] && [ "${FORCE:-0}" != 1 ]; then
    echo "extract-links: $out already there ($(wc -l <"$out") links)"
    exit 0
fi
if [ ! -d "$src" ]; then
    echo "extract-links: $src not found; install postgresql-doc-15 (scripts/setup.sh does)" >&2
    exit 1
fi
mkdir -p "$(dirname "$out")"
tmp="$(mktemp)"
trap 'rm -f "$tmp"' EXIT
(cd "$src" && grep -o 'href="[^"]*"' -- *.html) |
    sed -e 's/:href="/\t/' -e 's/"$//' \
        -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&quot;/"/g' -e "s/&#39;/'/g" -e 's/&amp;/\&/g' >"$tmp"
mv "$tmp" "$out"
trap - EXIT
echo "extract-links: $(wc -l <"$out") links from $src into $out"
