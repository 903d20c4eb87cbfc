#!/usr/bin/env python3
"""Draws the engine's include graph between its layers and fails on an arrow
that runs up the layering.

The layers, their folders and the layers each may use are read from
Libs/VarOriruri/CMakeLists.txt (the quorv_engine_layer calls), the one place
they are declared; the build enforces the same rule through each layer's
include path. Usage: layer-check.py [repository root] [--dot]
"""
import os
import re
import sys

root = next((a for a in sys.argv[1:] if not a.startswith("--")), os.path.join(os.path.dirname(__file__), ".."))
source = os.path.join(root, "Libs", "VarOriruri", "Source")
cmake = open(os.path.join(root, "Libs", "VarOriruri", "CMakeLists.txt"), encoding="utf-8").read()

layers = {}  # name -> (folders, extra globs' folders, uses)
order = []
for call in re.finditer(r"^quorv_engine_layer\(([^)]*)\)", cmake, re.M):
    words = call.group(1).split()
    name, section, parsed = words[0], None, {"FOLDER": [], "EXCLUDE": [], "EXTRA": [], "USES": []}
    for word in words[1:]:
        if word in parsed:
            section = word
        elif section:
            parsed[section].append(word)
    extra = [os.path.dirname(e.replace("${VARORIRURI_SOURCE_DIR}/", "")) for e in parsed["EXTRA"]]
    layers[name] = (parsed["FOLDER"], extra, parsed["USES"])
    order.append(name)

# Each folder belongs to the layer with the longest matching folder.
folders = sorted(((f, n) for n, (fs, ex, _) in layers.items() for f in fs + ex), key=lambda p: -len(p[0]))


def layer_of(path):
    for folder, name in folders:
        if path == folder or path.startswith(folder + "/"):
            return name
    return None


def reachable(name, seen=None):
    seen = set() if seen is None else seen
    for used in layers[name][2]:
        if used not in seen:
            seen.add(used)
            reachable(used, seen)
    return seen


include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
arrows, wrong = {}, []
for directory, _, files in os.walk(source):
    for file in files:
        if not file.endswith((".h", ".hh", ".cpp", ".l", ".yy")):
            continue
        path = os.path.join(directory, file)
        relative = os.path.relpath(path, source)
        here = layer_of(relative)
        if here is None:
            wrong.append(f"{relative}: in no layer's folder")
            continue
        for target in include.findall(open(path, encoding="utf-8", errors="replace").read()):
            there = layer_of(target)
            if there is None or there == here:
                continue
            arrows[(here, there)] = arrows.get((here, there), 0) + 1
            if there not in reachable(here):
                wrong.append(f"{relative} -> {target}: {here} may not use {there}")

if "--dot" in sys.argv:
    print("digraph layers {")
    for (a, b), count in sorted(arrows.items()):
        print(f'  "{a}" -> "{b}" [label={count}];')
    print("}")
else:
    for name in order:
        uses = sorted({b for (a, b) in arrows if a == name}, key=order.index)
        print(f"{name:10} -> {', '.join(uses) if uses else '(nothing)'}")
for line in wrong:
    print("WRONG WAY:", line, file=sys.stderr)
sys.exit(1 if wrong else 0)
