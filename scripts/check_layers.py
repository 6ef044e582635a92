#!/usr/bin/env python3
"""Fails when a source folder includes a header of a folder above it.

Folders from bottom to top; a file may include headers of its own folder and of the folders
below it. Only app/ composes the whole.
"""
import pathlib
import re
import sys

ORDER = ["common", "lang", "settings", "junk", "search", "results", "cleanup", "scan", "actions", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"', re.M)


def main() -> int:
    root = pathlib.Path(__file__).resolve().parent.parent / "src"
    rank = {name: i for i, name in enumerate(ORDER)}
    faults = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp") or path.parent.name not in rank:
            continue
        own = rank[path.parent.name]
        for folder in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if folder in rank and rank[folder] > own:
                faults.append(f"{path.relative_to(root)} includes a header of {folder}/")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
