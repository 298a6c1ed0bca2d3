#!/usr/bin/env python3
"""Times the tool on one core and on all the cores it may use, beside the
one-core I/O floor, on trees of several sizes of one shape (bench/trees.py);
writes a Markdown table and the figures for bench/scaling.gp.

Usage: scaling.py TOOL FLOOR GEN_TREE BENCH_DIR OUT_DATA SHAPE SIZE...
Each size's tree is generated once. The three commands run in turn, RUNS
rounds (default 15) after two warm-up rounds; medians are quoted, and
ratios are medians of the ratios within a round, which a slow spell of the
machine does not skew. Then one more run of the tool each way under GNU
time gives its peak resident memory."""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import trees  # noqa: E402

tool, floor, gen_tree, bench_dir, out_data, shape = sys.argv[1:7]
sizes = [int(s) for s in sys.argv[7:]]
runs = int(os.environ.get("RUNS", "15"))
cpus = sorted(os.sched_getaffinity(0))
one = str(cpus[-1])  # the core the one-core runs are pinned to


def timed(cmd, cwd):
    start = time.perf_counter()
    subprocess.run(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def peak_kib(cmd, cwd):
    """Peak resident memory of one run, in KiB, as GNU time reports it."""
    out = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, cwd=cwd, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True).stderr
    return int(out.split()[-1])


commands = {
    "floor": ["taskset", "-c", one, floor],
    "one core": ["taskset", "-c", one, tool],
    "all cores": [tool],
}
print("%s tree:" % shape)
print("| Files | Sources | Calls | I/O floor, one core | Tool, one core | Ratio | "
      "Tool, %d cores | Ratio to the one-core floor | Peak memory, one core / %d cores |" %
      (len(cpus), len(cpus)))
print("|---|---|---|---|---|---|---|---|---|")
model = "?"
with open("/proc/cpuinfo") as cpuinfo:
    for line in cpuinfo:
        if line.startswith("model name"):
            model = line.split(":", 1)[1].strip()
            break
with open(out_data, "w") as data:
    data.write("# %s tree (%s, %d cores, %s): files floor_ms one_core_ms all_cores_ms "
               "peak_one_kib peak_all_kib\n" % (shape, model, len(cpus), time.strftime("%Y-%m-%d")))
    for n in sizes:
        tree = trees.make_tree(gen_tree, bench_dir, n, shape)
        if subprocess.run([tool], cwd=tree, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode != 0:
            sys.exit("the tool did not pass on %s" % tree)
        size = subprocess.run(["du", "-sb", "--apparent-size", "src", "vendor"], cwd=tree,
                              capture_output=True, text=True).stdout.split()
        megabytes = (int(size[0]) + int(size[2])) / 1e6
        calls = int(subprocess.run(["sh", "-c", "find src vendor -type f -exec cat {} + | "
                                    "grep -o 'LocaleText(' | wc -l"], cwd=tree,
                                   capture_output=True, text=True).stdout)
        times = {name: [] for name in commands}
        for round_ in range(runs + 2):
            for name, cmd in commands.items():
                t = timed(cmd, tree)
                if round_ >= 2:
                    times[name].append(t)
        med = {name: statistics.median(v) for name, v in times.items()}
        one_ratio = statistics.median(o / f for o, f in zip(times["one core"], times["floor"]))
        all_ratio = statistics.median(a / f for a, f in zip(times["all cores"], times["floor"]))
        peak_one = peak_kib(commands["one core"], tree)
        peak_all = peak_kib(commands["all cores"], tree)
        print("| %s | %.0f MB | %s | %.1f ms | %.1f ms | %.2f | %.1f ms | %.2f | %.1f / %.1f MiB |" %
              (format(n, ","), megabytes, format(calls, ","), med["floor"] * 1e3,
               med["one core"] * 1e3, one_ratio, med["all cores"] * 1e3, all_ratio,
               peak_one / 1024, peak_all / 1024), flush=True)
        data.write("%d %.2f %.2f %.2f %d %d\n" % (n, med["floor"] * 1e3, med["one core"] * 1e3,
                                                  med["all cores"] * 1e3, peak_one, peak_all))
