#!/usr/bin/env python3
"""Generates a folder tree for vantorel-bench and other duplicate finders.

Files range from empty to tens of MiB (most small, a few large), in folders several levels deep.
About a fifth of the files are copies in groups of two to five; a few more are near-copies that
differ from another file only in their last bytes; there are empty files and files of equal size
and different contents. The same seed gives the same tree.

    make_tree.py --files 50000 --total-size 3G --seed 1 /work/bench-trees/big

A preset names a tree of the benchmark's figures: the mixed trees (big, many, ...) by their
options, and trees of many files of one size in one folder, the case where a finder must not
compare every file with every other: files of 64 KiB that share all but their last 8 bytes
(one-size-5k, -20k, -50k) or are all equal (equal-5k, -10k).

    make_tree.py --preset one-size-20k /work/bench-trees/one-size-20k
"""

import argparse
import math
import os
import random
import sys

MIB = 1 << 20
ONE_SIZE = 64 << 10

# name: (files, total size, seed) of a mixed tree, or ("different" | "equal", files) of a one-size tree.
PRESETS = {
    "ten": (10000, "100M", 4),
    "big": (50000, "3G", 1),
    "hundred": (100000, "400M", 5),
    "many": (200000, "400M", 2),
    "million": (1000000, "1G", 3),
    "one-size-5k": ("different", 5000),
    "one-size-20k": ("different", 20000),
    "one-size-50k": ("different", 50000),
    "equal-5k": ("equal", 5000),
    "equal-10k": ("equal", 10000),
}
POOL_SIZE = 64 * MIB
MAX_FILE = 40 * MIB


def parse_size(text):
    units = {"k": 1 << 10, "m": 1 << 20, "g": 1 << 30}
    text = text.strip().lower()
    if text and text[-1] in units:
        return int(float(text[:-1]) * units[text[-1]])
    return int(text)


def make_folders(rng, count, depth):
    """Relative folder paths: a tree `depth` levels deep with about `count` folders."""
    folders = [""]
    while len(folders) < count:
        parent = rng.choice(folders)
        if parent.count("/") >= depth:
            continue
        name = rng.choice(["src", "doc", "img", "data", "old", "backup", "music", "Photos", "work", "lib"])
        folders.append(f"{parent}{name}{len(folders)}/")
    return folders


def draw_sizes(rng, count, total):
    """Sizes: a share of empty files, the rest log-normal around a few KiB, scaled to the total."""
    sizes = []
    for _ in range(count):
        roll = rng.random()
        if roll < 0.03:
            sizes.append(0)
        elif roll < 0.25:
            sizes.append(rng.randint(1, 2048))  # small files: many share a size
        else:
            sizes.append(int(math.exp(rng.gauss(9.5, 2.2))))
    current = sum(sizes) or 1
    scale = total / current
    return [min(MAX_FILE, int(s * scale)) if s > 2048 else s for s in sizes]


def plan(rng, count, total):
    """List of (kind, size, source) per file: kind is 'unique', 'copy' or 'near'."""
    sizes = draw_sizes(rng, count, total)
    files = []
    k = 0
    while k < count:
        roll = rng.random()
        if roll < 0.065 and k + 2 <= count:
            # A group of two to five copies: about a fifth of all files end up in one.
            group = min(rng.randint(2, 5), count - k)
            files.append(("unique", sizes[k], None))
            source = len(files) - 1
            for _ in range(group - 1):
                files.append(("copy", sizes[k], source))
            k += group
        elif roll < 0.085 and files and files[-1][1] > 0 and files[-1][0] != "near":
            files.append(("near", files[-1][1], len(files) - 1))
            k += 1
        else:
            files.append(("unique", sizes[k], None))
            k += 1
    return files


def make_one_size(folder, kind, count, seed):
    """`count` files of ONE_SIZE bytes in one folder: equal, or alike but for their last 8 bytes."""
    os.makedirs(folder)
    head = random.Random(seed).randbytes(ONE_SIZE - 8)
    for index in range(count):
        tail = (0 if kind == "equal" else index).to_bytes(8, "little")
        with open(os.path.join(folder, f"x{index:05d}"), "wb") as out:
            out.write(head + tail)
    alike = "equal" if kind == "equal" else "differing only in their last 8 bytes"
    print(f"{count} files of {ONE_SIZE >> 10} KiB, {alike}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", help="folder to create (must not exist)")
    parser.add_argument("--files", type=int, default=10000, help="number of files")
    parser.add_argument("--total-size", default="500M", help="approximate total size, e.g. 3G")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--depth", type=int, default=5, help="deepest folder level")
    parser.add_argument("--folders", type=int, help="about how many folders (default: one per 40 files)")
    parser.add_argument("--preset", choices=sorted(PRESETS), help="a tree of the benchmark's figures")
    args = parser.parse_args()

    if os.path.exists(args.folder):
        sys.exit(f"{args.folder} exists already")
    if args.preset:
        preset = PRESETS[args.preset]
        if isinstance(preset[0], str):
            make_one_size(args.folder, preset[0], preset[1], args.seed)
            return
        args.files, args.total_size, args.seed = preset
    rng = random.Random(args.seed)
    pool = random.Random(args.seed + 1).randbytes(POOL_SIZE)
    folders = make_folders(rng, max(1, args.folders or args.files // 40), args.depth)
    files = plan(rng, args.files, parse_size(args.total_size))

    contents_of = {}  # index of a file whose bytes a later copy needs -> (offset, size, tag)
    needed = {source for _, _, source in files if source is not None}
    total = 0
    for index, (kind, size, source) in enumerate(files):
        if kind == "unique":
            offset, tag = rng.randrange(POOL_SIZE - min(size, POOL_SIZE - 1)), index.to_bytes(8, "little")
        else:
            offset, _, tag = contents_of[source]
        if index in needed:
            contents_of[index] = (offset, size, tag)
        data = bytearray(tag[:size])
        while len(data) < size:
            piece = pool[offset:offset + size - len(data)]
            data += piece
            offset = 0
        if kind == "near":
            data[-1] ^= 0x5A  # differs from its source only in the last byte
        folder = os.path.join(args.folder, rng.choice(folders))
        os.makedirs(folder, exist_ok=True)
        name = f"file{index:07d}" + rng.choice([".txt", ".jpg", ".mp3", ".dat", ".c", ".lnk", ""])
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
        total += size
    copies = sum(1 for kind, _, _ in files if kind == "copy")
    groups = len({source for kind, _, source in files if kind == "copy"})
    nears = sum(1 for kind, _, _ in files if kind == "near")
    print(f"{len(files)} files, {total / MIB:.0f} MiB, {len(folders)} folders, "
          f"{groups} copy groups holding {copies + groups} files, {nears} near-copies")


if __name__ == "__main__":
    main()
