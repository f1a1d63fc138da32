#!/usr/bin/env python3
"""make-bench-tree.py DIR [FILES=500000] [--wide]: builds a deterministic synthetic tree of
sparse files (no data blocks) for the scan benchmark: 5 to 40 files per directory, directories
up to 7 levels deep, names of realistic lengths. --wide puts every file in DIR itself."""
import os
import random
import sys
from collections import deque

SYLLABLES = ["ka", "lo", "mir", "tes", "un", "bra", "pho", "to", "re", "port", "fin", "al",
             "data", "img", "log", "src", "lib", "doc", "v2", "old", "new", "min", "x"]
EXTENSIONS = ["", ".txt", ".jpg", ".png", ".log", ".cpp", ".hpp", ".json", ".so.1", ".tar.gz",
              ".docx", ".mp3", ".py", ".html", ".cache"]


def make_name(rng, taken, ext=True):
    while True:
        parts = [rng.choice(SYLLABLES) for _ in range(rng.randint(1, 6))]
        sep = rng.choice(["", "_", "-", " "])
        name = sep.join(parts)
        if rng.random() < 0.4:
            name += sep + str(rng.randint(0, 99999))
        if ext:
            name += rng.choice(EXTENSIONS)
        if name not in taken:
            taken.add(name)
            return name


def make_files(rng, directory, count):
    taken = set()
    for _ in range(count):
        path = os.path.join(directory, make_name(rng, taken))
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        os.ftruncate(fd, min(int(rng.lognormvariate(9, 2.5)), 1 << 34))
        os.close(fd)
    return taken


def make_tree(rng, root, total):
    made = 0
    pending = deque([(root, 0)])
    while made < total:
        if not pending:  # every branch reached full depth: start another one at the top
            top = os.path.join(root, "more%d" % made)
            os.mkdir(top)
            pending.append((top, 1))
        directory, depth = pending.popleft()
        count = min(rng.randint(5, 40), total - made)
        taken = make_files(rng, directory, count)
        made += count
        if depth < 7:
            for _ in range(rng.randint(2, 7)):
                sub = os.path.join(directory, make_name(rng, taken, ext=False))
                os.mkdir(sub)
                pending.append((sub, depth + 1))


def main():
    args = [a for a in sys.argv[1:] if a != "--wide"]
    if not args:
        sys.exit(__doc__)
    root = args[0]
    total = int(args[1]) if len(args) > 1 else 500000
    os.makedirs(root, exist_ok=True)
    if os.listdir(root):
        sys.exit("%s is not empty" % root)
    rng = random.Random(20240517)
    if "--wide" in sys.argv:
        make_files(rng, root, total)
    else:
        make_tree(rng, root, total)


if __name__ == "__main__":
    main()
