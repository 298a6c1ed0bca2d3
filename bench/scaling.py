#!/usr/bin/env python3
"""Times the tool on one core and on all the cores it may use, beside the
one-core I/O floor, on trees of several sizes; writes a Markdown table and
the figures for bench/scaling.gp.

Usage: scaling.py TOOL FLOOR GEN_TREE BENCH_DIR OUT_DATA SIZE...
Each size's tree is generated once (KEYS, TRANSLATIONS, BYTES_PER_FILE as
run.sh has them). The three commands run in turn, RUNS rounds after two
warm-up rounds; medians are quoted, and ratios are medians of the ratios
within a round, which a slow spell of the machine does not skew."""
import os
import statistics
import subprocess
import sys
import time

tool, floor, gen_tree, bench_dir, out_data = sys.argv[1:6]
sizes = [int(s) for s in sys.argv[6:]]
keys = os.environ.get("KEYS", "1900")
translations = os.environ.get("TRANSLATIONS", "60")
per_file = os.environ.get("BYTES_PER_FILE", "12500")
runs = int(os.environ.get("RUNS", "15"))
cpus = sorted(os.sched_getaffinity(0))
one = str(cpus[-1])  # the core the one-core runs are pinned to


def timed(cmd, cwd):
    start = time.perf_counter()
    subprocess.run(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


commands = {
    "floor": ["taskset", "-c", one, floor],
    "one core": ["taskset", "-c", one, tool],
    "all cores": [tool],
}
print("| Files | Sources | I/O floor, one core | Tool, one core | Ratio | "
      "Tool, %d cores | Ratio to the one-core floor |" % len(cpus))
print("|---|---|---|---|---|---|---|")
with open(out_data, "w") as data:
    data.write("# files floor_ms one_core_ms all_cores_ms\n")
    for n in sizes:
        tree = os.path.join(bench_dir, "tree-%d-%s-%s-%s" % (n, keys, translations, per_file))
        if not os.path.exists(os.path.join(tree, ".done")):
            subprocess.run(["rm", "-rf", tree], check=True)
            subprocess.run([gen_tree, tree, str(n), keys, translations, per_file], check=True,
                           stdout=subprocess.DEVNULL)
            open(os.path.join(tree, ".done"), "w").close()
        size = subprocess.run(["du", "-sb", "--apparent-size", "src", "vendor"], cwd=tree,
                              capture_output=True, text=True).stdout.split()
        megabytes = (int(size[0]) + int(size[2])) / 1e6
        times = {name: [] for name in commands}
        for round_ in range(runs + 2):
            for name, cmd in commands.items():
                t = timed(cmd, tree)
                if round_ >= 2:
                    times[name].append(t)
        med = {name: statistics.median(v) for name, v in times.items()}
        one_ratio = statistics.median(o / f for o, f in zip(times["one core"], times["floor"]))
        all_ratio = statistics.median(a / f for a, f in zip(times["all cores"], times["floor"]))
        print("| %s | %.0f MB | %.1f ms | %.1f ms | %.2f | %.1f ms | %.2f |" %
              (format(n, ","), megabytes, med["floor"] * 1e3, med["one core"] * 1e3, one_ratio,
               med["all cores"] * 1e3, all_ratio), flush=True)
        data.write("%d %.2f %.2f %.2f\n" % (n, med["floor"] * 1e3, med["one core"] * 1e3,
                                            med["all cores"] * 1e3))
