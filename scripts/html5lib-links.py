#!/usr/bin/python3
"""The links and title of HTML pages as an independent HTML5 parser
(html5lib, Debian's python3-html5lib) sees them, in the terms of the crawl's
link extractor: one line per link, "<type> <address as written>", types
1 (A and AREA href, PARAM link values), 2 (FRAME src), 3 (IMG src),
4 (IMG src with ismap) and 14 (LINK rel=canonical, unless it names the page
itself). The pages are read as if their addresses were their file:// paths.

Usage: html5lib-links.py FILE...   (prints one JSON object per file)
"""
import json
import re
import sys

import html5lib
from urllib.parse import urldefrag, urljoin

NS = "{http://www.w3.org/1999/xhtml}"


def links_of(path):
    with open(path, "rb") as stream:
        document = html5lib.parse(stream, treebuilder="etree", namespaceHTMLElements=True)
    own = "file://" + path
    links = []
    title = None
    for element in document.iter():
        if not isinstance(element.tag, str) or not element.tag.startswith(NS):
            continue
        tag = element.tag[len(NS):]
        attrs = element.attrib
        rel = attrs.get("rel", "").lower()
        if tag in ("a", "area") and "href" in attrs:
            if "nocrawl" not in rel:
                links.append("1 " + attrs["href"])
        elif tag == "img" and "src" in attrs:
            links.append(("4 " if "ismap" in attrs else "3 ") + attrs["src"])
        elif tag == "frame" and "src" in attrs:
            links.append("2 " + attrs["src"])
        elif tag == "link" and "href" in attrs and "canonical" in rel and "stylesheet" not in rel:
            # A canonical link that names the page itself is no link.
            if urldefrag(urljoin(own, attrs["href"]))[0] != own:
                links.append("14 " + attrs["href"])
        elif tag == "param":
            name = attrs.get("name", "").lower()
            if any(word in name for word in ("link", "url", "href")) and "value" in attrs:
                value = attrs["value"]
                if "|" in value:
                    value = value[: value.rindex("|")]
                links.append("1 " + value)
        elif tag == "title" and title is None:
            # Runs of ASCII white space become one space; U+00A0 is text.
            title = re.sub(r"[ \t\n\f\r]+", " ", "".join(element.itertext())).strip(" ")
    return {"file": path, "links": links, "title": title or ""}


def main():
    for path in sys.argv[1:]:
        print(json.dumps(links_of(path), ensure_ascii=False))


if __name__ == "__main__":
    main()
