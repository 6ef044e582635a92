#!/usr/bin/env python3
"""Checks `vantorel find` on a benchmark tree against the engine and against jdupes.

    bench/check_find.py VANTOREL VANTOREL_BENCH TREE

- The groups of `vantorel find --min-size 1` (every row, none cut) equal jdupes's (`jdupes -r`,
  which leaves empty files out), compared as sets of sets of paths. Paths that name one file (hard
  links) are left out of both, since jdupes lists them apart from the program.
- Its rows, in their order, begin with the rows of the copy list that vantorel-bench writes (the
  window's search; the copy list ends at the window's limit of 32,736 rows).
- The JSON and NUL outputs hold the same groups as the text.

Prints what it compared and exits 1 on a difference. The environment's HOME, XDG_CONFIG_HOME and
XDG_DATA_HOME should point at folders of the run's own (the settings' excluded masks are read).
"""
import json
import os
import subprocess
import sys
import tempfile


def groups_of(out: bytes, end=b"\n"):
    """Groups of a text (or NUL) output: a path a record, an empty record between groups (jdupes
    ends its last group with one, or not)."""
    out = out.rstrip(end)
    return [group.split(end) for group in out.split(end + end)] if out else []


def without_aliases(groups):
    """Each group with its paths that name another path's file left out (hard links)."""
    kept = []
    for group in groups:
        seen, paths = set(), []
        for path in group:
            st = os.stat(path)
            if (st.st_dev, st.st_ino) not in seen:
                seen.add((st.st_dev, st.st_ino))
                paths.append(path)
        if len(paths) > 1:
            kept.append(frozenset(paths))
    return set(kept)


def main():
    vantorel, bench, tree = sys.argv[1], sys.argv[2], os.path.realpath(sys.argv[3])
    faults = 0
    found = subprocess.run([vantorel, "find", tree], capture_output=True, check=True).stdout
    groups = groups_of(found)
    rows = [path for group in groups for path in group]
    print(f"vantorel find: {len(groups)} groups, {len(rows)} rows")

    nul = subprocess.run([vantorel, "find", "-0", tree], capture_output=True, check=True).stdout
    listed = json.loads(subprocess.run([vantorel, "find", "--json", tree], capture_output=True, check=True).stdout)
    if groups_of(nul, b"\0") != groups or [[f["path"].encode() for f in g] for g in listed] != groups:
        print("FAULT: the NUL or JSON output holds other groups than the text")
        faults += 1

    not_empty = subprocess.run([vantorel, "find", "--min-size", "1", tree], capture_output=True, check=True).stdout
    jdupes = subprocess.run(["jdupes", "-r", "-q", tree], capture_output=True, check=True).stdout
    ours, theirs = without_aliases(groups_of(not_empty)), without_aliases(groups_of(jdupes))
    print(f"find --min-size 1: {len(ours)} groups; jdupes -r: {len(theirs)} groups; equal sets: {ours == theirs}")
    if ours != theirs:
        print(f"FAULT: {len(ours - theirs)} groups only here, {len(theirs - ours)} only in jdupes")
        faults += 1

    with tempfile.TemporaryDirectory() as work:
        subprocess.run([bench, "--work", work, tree], capture_output=True, check=True)
        with open(os.path.join(work, "Report.txt"), "rb") as f:
            copy_lines = [line.partition(b"|")[2] for line in f.read().split(b"\r\n")[8:] if line]
    print(f"vantorel-bench copy list: {len(copy_lines)} rows; the first rows of find: "
          f"{rows[:len(copy_lines)] == copy_lines}")
    if rows[:len(copy_lines)] != copy_lines:
        faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
