#!/usr/bin/env bash
# The per-call microbenchmark (bench/per_call_bench.cpp), pinned to one
# core: nanoseconds per locale call of the scan's per-call path, with the
# key sets in the caches and out of them, for each loop of the pass over
# the bytes the processor has. Needs Google Benchmark (libbenchmark-dev).
#
# Usage: bench/per_call.sh [CPU]     (default: the last CPU this shell may use)
# Environment: REPETITIONS (default 5; the medians are printed).
set -euo pipefail
cd "$(dirname "$0")/.."
cpu=${1:-$(python3 -c 'import os; print(sorted(os.sched_getaffinity(0))[-1])')}
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLOCALE_KEYS_TESTS=OFF \
  -DLOCALE_KEYS_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" --target per_call_bench >/dev/null
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), pinned to CPU $cpu"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
taskset -c "$cpu" build-bench/bench/per_call_bench \
  --benchmark_repetitions="${REPETITIONS:-5}" --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 2>&1 | grep -E '^(Benchmark|-|\S+_median)' | sed 's/_median//'
