#!/usr/bin/env python3
"""Every text of the player's own has its English translation.

- The translation source is up to date with the code: scripts/update-translations.sh run on a
  copy of it changes nothing (a new text, or a text gone from the code, shows as a difference).
- Nothing in it is left unfinished.
- Every Chinese string in the code is a text marked for translation (or a piece of one written
  over several lines), except the names of Windows fonts and the catalogue's values, which are
  data the lessons name, not texts the player shows.

Arguments: the source tree, a scratch folder.
"""
import difflib
import pathlib
import re
import shutil
import subprocess
import sys

root, scratch = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
NOT_TEXTS = {"宋体", "黑体", "动画"}
FOLDERS = ["app", "common", "commands", "player", "tools", "skin", "platform"]
failures = []

shutil.rmtree(scratch, ignore_errors=True)
scratch.mkdir(parents=True)
sources = sorted((root / "player/translations").glob("*.ts"))
if not sources:
    failures.append("no translation source in player/translations")
for ts in sources:
    copy = scratch / ts.name
    shutil.copy(ts, copy)
    subprocess.run(["bash", str(root / "scripts/update-translations.sh"), str(copy)], check=True)
    before, after = ts.read_text(encoding="utf-8"), copy.read_text(encoding="utf-8")
    if before != after:
        diff = "".join(difflib.unified_diff(before.splitlines(True), after.splitlines(True),
                                            str(ts.relative_to(root)), "brought up to date"))
        failures.append(f"{ts.name} is not up to date with the code "
                        f"(run scripts/update-translations.sh and translate):\n{diff}")
    for n, line in enumerate(before.splitlines(), 1):
        if 'type="unfinished"' in line:
            failures.append(f"{ts.name}:{n}: a text without its translation")

def unescape(text):
    for entity, char in (("&lt;", "<"), ("&gt;", ">"), ("&quot;", '"'), ("&apos;", "'"),
                         ("&amp;", "&")):
        text = text.replace(entity, char)
    return text

marked = set()
for ts in sources:
    marked |= {unescape(s) for s in re.findall(r"<source>(.*?)</source>",
                                                ts.read_text(encoding="utf-8"), re.S)}
ESCAPES = {"n": "\n", "t": "\t"}
literal = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
chinese = re.compile("[\u3000-\u303f\u4e00-\u9fff\uff00-\uffef]")
for folder in FOLDERS:
    for f in sorted((root / folder).rglob("*")):
        if f.suffix not in (".cpp", ".h"):
            continue
        for n, line in enumerate(f.read_text(encoding="utf-8").splitlines(), 1):
            code = "" if line.lstrip().startswith("//") else line.split("//")[0]
            for m in literal.finditer(code):
                text = re.sub(r"\\(.)", lambda e: ESCAPES.get(e.group(1), e.group(1)),
                              m.group(1))
                if not chinese.search(text) or text in NOT_TEXTS:
                    continue
                if not any(text in s for s in marked):
                    failures.append(f"{f.relative_to(root)}:{n}: \"{text}\" is not marked for "
                                    "translation (QCoreApplication::translate or tr)")

for failure in failures:
    print(failure)
print(f"{len(sources)} translation source(s), {len(marked)} texts:",
      "FAILED" if failures else "complete")
sys.exit(1 if failures else 0)
