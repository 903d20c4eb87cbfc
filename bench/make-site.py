#!/usr/bin/env python3
"""Writes a synthetic static web site for the crawl benchmarks.

    bench/make-site.py FOLDER PAGES [--links N] [--seed S]

Every page is about 6 KB of HTML with N links (default 35): two to its
children in a binary tree (so every page is reachable from index.html), one
back to the start, and the rest to pages picked at random, of which about
1 in 100 leads to a page that does not exist. Pages lie 1000 to a folder.
The same arguments always give the same site.
"""
import argparse
import os
import random

WORDS = (
    "crawler site page link anchor header status server request response "
    "content document archive index folder map tree node branch leaf check "
    "rule issue report table column title text paragraph section figure"
).split()


def page_path(number):
    return "index.html" if number == 0 else f"p{number // 1000}/{number}.html"


def href(source, target):
    """A link from one page to another, relative like a real site's."""
    here = os.path.dirname(page_path(source))
    return os.path.relpath(target, here or ".") if here else target


def paragraph(rng, words):
    return " ".join(rng.choice(WORDS) for _ in range(words)).capitalize() + "."


def write_page(folder, number, pages, links, rng):
    targets = [child for child in (2 * number + 1, 2 * number + 2) if child < pages]
    targets.append(0)
    body = []
    for _ in range(links - len(targets)):
        if rng.random() < 0.01:
            body.append(("missing/" + str(rng.randrange(pages * 10)) + ".html", "gone"))
        else:
            targets.append(rng.randrange(pages))
    body.extend((page_path(target), f"page {target}") for target in targets)
    rng.shuffle(body)
    parts = [
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">",
        f"<title>Synthetic page {number}</title></head><body>",
        f"<h1>Page {number}</h1>",
    ]
    for index, (target, text) in enumerate(body):
        if index % 5 == 0:
            parts.append(f"<p>{paragraph(rng, 75)}</p>")
        parts.append(f"<a href=\"{href(number, target)}\">{text}</a>")
    parts.append(f"<p>{paragraph(rng, 170)}</p></body></html>\n")
    path = os.path.join(folder, page_path(number))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(parts))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("pages", type=int)
    parser.add_argument("--links", type=int, default=35)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    for number in range(max(1, args.pages)):
        write_page(args.folder, number, max(1, args.pages), args.links, rng)


if __name__ == "__main__":
    main()
