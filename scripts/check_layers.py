#!/usr/bin/env python3
"""Fails when a source folder includes a header of a folder above it.

The folders stand from the bottom up in src/layers.txt; a file may include headers of its own
folder and of the folders below it. Only the top one composes the whole.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"', re.M)


def layers(src: pathlib.Path) -> list[str]:
    lines = (line.strip() for line in (src / "layers.txt").read_text(encoding="utf-8").splitlines())
    return [line for line in lines if line and not line.startswith("#")]


def main() -> int:
    root = pathlib.Path(__file__).resolve().parent.parent / "src"
    order = layers(root)
    rank = {name: i for i, name in enumerate(order)}
    faults = [f"src/{name}/ is a layer of src/layers.txt but no folder" for name in order
              if not (root / name).is_dir()]
    faults += [f"src/{folder.name}/ is a folder of sources but not in src/layers.txt"
               for folder in sorted(root.iterdir())
               if folder.is_dir() and folder.name not in rank and any(folder.glob("*.[ch]*"))]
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
