#!/usr/bin/env python3
"""Times two commands in alternation (A B A B ...) and prints the median
wall time of each, the median of the per-pair differences A - B and of the
ratios A / B. Each command is one string, split as a shell splits words (no
shell runs it); its output is thrown away.

Usage: paired.py [--before 'COMMAND'] RUNS 'COMMAND A' 'COMMAND B'
  --before: a shell command run, untimed, before every run of A and of B
  (such as removing what the last run wrote)."""
import shlex
import statistics
import subprocess
import sys
import time

args = sys.argv[1:]
before = None
if args and args[0] == "--before":
    before, args = args[1], args[2:]
runs, a, b = int(args[0]), shlex.split(args[1]), shlex.split(args[2])


def timed(cmd):
    if before:
        subprocess.run(before, shell=True, check=True)
    start = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


for _ in range(2):  # warm the page cache and the binaries
    timed(a)
    timed(b)
pairs = [(timed(a), timed(b)) for _ in range(runs)]
ta = statistics.median(p[0] for p in pairs)
tb = statistics.median(p[1] for p in pairs)
diff = statistics.median(p[0] - p[1] for p in pairs)
ratio = statistics.median(p[0] / p[1] for p in pairs)
print(f"A median {ta * 1000:7.1f} ms   B median {tb * 1000:7.1f} ms   "
      f"A - B {diff * 1000:7.1f} ms   A / B {ratio:5.2f}   (medians of {runs} pairs)")
