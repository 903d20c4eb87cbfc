#!/usr/bin/env python3
"""Writes the table of HTML's named character references, from the list the
HTML Standard publishes (Python's html.entities.html5 is made from it), as
Libs/VarOriruri/Source/Checking/HtmlNamedReferences.inc.

    python3 scripts/make-named-references.py
"""
import html.entities
import pathlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "Libs/VarOriruri/Source/Checking/HtmlNamedReferences.inc"


def main():
    rows = []
    for name in sorted(html.entities.html5, key=lambda n: n.encode()):
        points = [ord(c) for c in html.entities.html5[name]]
        assert 1 <= len(points) <= 2, name
        second = points[1] if len(points) == 2 else 0
        rows.append('    {"%s", 0x%X, 0x%X},' % (name, points[0], second))
    text = (
        "// Made by scripts/make-named-references.py from the HTML Standard's\n"
        "// named character references (names with and without the ';'), sorted\n"
        "// by byte. Do not edit.\n"
        + "\n".join(rows)
        + "\n"
    )
    OUT.write_text(text)


if __name__ == "__main__":
    main()
