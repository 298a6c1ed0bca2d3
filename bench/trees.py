#!/usr/bin/env python3
"""The benchmark trees: where each lives and how it is generated, for
run.sh and scaling.py alike.

Shapes: "sparse" (one line in eight holds a call, three in five of them
GetLocaleText) and "dense" (every second line holds a call, GetLocaleText
and FormatLocaleText in turn). KEYS, TRANSLATIONS and BYTES_PER_FILE come
from the environment (defaults 1900, 60, 12500).

Usage: trees.py GEN_TREE BENCH_DIR FILES SHAPE
generates the tree unless it is there already, and prints its path."""
import os
import subprocess
import sys

SHAPES = {
    "sparse": [],
    "dense": ["--calls-per-line=1/2", "--get-share=alternate"],
}


def tree_path(bench_dir, files, shape):
    keys = os.environ.get("KEYS", "1900")
    translations = os.environ.get("TRANSLATIONS", "60")
    per_file = os.environ.get("BYTES_PER_FILE", "12500")
    name = "tree-%d-%s-%s-%s" % (files, keys, translations, per_file)
    if shape != "sparse":
        name += "-" + shape
    return os.path.join(bench_dir, name)


def make_tree(gen_tree, bench_dir, files, shape):
    """Generates the tree once (a ".done" file marks a whole one); returns
    its path."""
    if shape not in SHAPES:
        sys.exit("unknown tree shape %r (known: %s)" % (shape, ", ".join(SHAPES)))
    tree = tree_path(bench_dir, files, shape)
    if not os.path.exists(os.path.join(tree, ".done")):
        subprocess.run(["rm", "-rf", tree], check=True)
        subprocess.run([gen_tree, tree, str(files), os.environ.get("KEYS", "1900"),
                        os.environ.get("TRANSLATIONS", "60"),
                        os.environ.get("BYTES_PER_FILE", "12500")] + SHAPES[shape],
                       check=True, stdout=sys.stderr)
        open(os.path.join(tree, ".done"), "w").close()
    return tree


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    print(make_tree(sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]))
