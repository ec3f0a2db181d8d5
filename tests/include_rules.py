#!/usr/bin/env python3
"""The layers as the includes show them. Fails, naming the file and line, when

- the classroom tools (tools/) or the skin (skin/) include a header of the player (player/);
- the command layer (commands/) includes a header of the player, the tools, the skin or app/;
- Common (common/) includes a header of the player, the tools, the skin, the commands or app/;
- kelpack (cli/) or the core (bundle/) include a header of the player;
- an X11 or xcb header is included outside platform/. Tests, benchmarks and the sample lesson
  programs are exempt: they stand in for other X clients (a lesson program, a screen reader).

A quoted include is the header of that name in the including file's own folder, else any header
of that name in the tree (the build's include paths hold each folder once).

Argument: the source tree.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1]).resolve()
SKIP = {".git", "node_modules"}
SOURCES = {".c", ".cpp", ".h"}
X11_EXEMPT = ("tests", "bench", "samples")
# (folders whose files are checked, folders whose headers they may not include, why)
RULES = [
    (("tools", "skin"), ("player",), "the tools and the skin use commands/, never player/"),
    (("commands",), ("player", "tools", "skin", "app"),
     "the command layer lies under the player and the tools"),
    (("common",), ("player", "tools", "skin", "commands", "app"),
     "Common lies under the player and the tools"),
    (("cli", "bundle"), ("player",), "kelpack and the core do not depend on the player"),
]
include = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
x11 = re.compile(r"^(X11|xcb)/")


def sources():
    for path in sorted(root.rglob("*")):
        rel = path.relative_to(root)
        if path.suffix in SOURCES and path.is_file() and not any(
                part in SKIP or part.startswith("build") for part in rel.parts):
            yield rel


def under(rel, folders):
    return rel.parts[0] in folders


files = list(sources())
headers = {}
for rel in files:
    if rel.suffix == ".h":
        headers.setdefault(rel.name, []).append(rel)


def resolve(rel, name):
    """The tree's headers a quoted include may mean."""
    own = rel.parent / name
    if (root / own).is_file():
        return [own]
    if "/" in name:
        return [h for h in files if h.as_posix().endswith("/" + name) or h.as_posix() == name]
    return headers.get(name, [])


failures = []
for rel in files:
    lines = (root / rel).read_text(encoding="utf-8", errors="replace").splitlines()
    for n, line in enumerate(lines, 1):
        m = include.match(line)
        if not m:
            continue
        quote, name = m.groups()
        if x11.match(name) and not under(rel, ("platform",) + X11_EXEMPT):
            failures.append(f"{rel}:{n}: includes {name}: X11 and xcb belong in platform/")
        if quote != '"':
            continue
        for checked, forbidden, why in RULES:
            if not under(rel, checked):
                continue
            for header in resolve(rel, name):
                if under(header, forbidden):
                    failures.append(f"{rel}:{n}: includes {header}: {why}")

for failure in failures:
    print(failure)
print(f"{len(files)} files:", "FAILED" if failures else "the layers hold")
sys.exit(1 if failures else 0)
