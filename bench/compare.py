#!/usr/bin/env python3
"""Times two commands in alternation and prints the median of each and of
their ratio. Alternating runs keeps a slow spell of the machine from
landing on one command only. Usage: compare.py RUNS FLOOR TOOL"""
import statistics
import subprocess
import sys
import time

runs, floor, tool = int(sys.argv[1]), sys.argv[2], sys.argv[3]


def timed(cmd):
    start = time.perf_counter()
    subprocess.run([cmd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


for _ in range(2):  # warm the page cache and the binaries
    timed(floor)
    timed(tool)
floor_times, tool_times, ratios = [], [], []
for _ in range(runs):
    f = timed(floor)
    t = timed(tool)
    floor_times.append(f)
    tool_times.append(t)
    ratios.append(t / f)
f = statistics.median(floor_times)
t = statistics.median(tool_times)
r = statistics.median(ratios)
print(f"I/O floor median {f * 1000:7.1f} ms   tool median {t * 1000:7.1f} ms   "
      f"ratio {r:4.2f} (median of {runs} paired runs)")
