#!/usr/bin/env bash
# Times the tool against the I/O floor on large synthetic trees.
#
# Usage: bench/run.sh [FILES ...]        (default: 5000 20000)
# Environment: BENCH_DIR (where trees are kept, default /tmp/lkt-bench),
#              SHAPE (sparse or dense, default sparse; see bench/trees.py),
#              KEYS (default 1900), TRANSLATIONS (default 60),
#              BYTES_PER_FILE (default 12500), RUNS (default 20).
# Needs python3 (for the timing) and GNU time (/usr/bin/time, Debian "time").
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(5000 20000)
bench_dir=${BENCH_DIR:-/tmp/lkt-bench}
shape=${SHAPE:-sparse}
runs=${RUNS:-20}

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLOCALE_KEYS_TESTS=OFF \
  -DLOCALE_KEYS_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null
tool=$repo/build-bench/locale_keys_test
floor=$repo/build-bench/bench/io_floor

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores visible"
for n in "${sizes[@]}"; do
  tree=$(python3 "$repo/bench/trees.py" "$repo/build-bench/bench/gen_tree" "$bench_dir" "$n" "$shape")
  cd "$tree"
  echo
  echo "== $n files, $shape: $(du -sh --apparent-size src vendor | awk '{print $1}' | paste -sd+) of sources"
  "$tool" >/dev/null || { echo "the tool did not pass on the generated tree" >&2; exit 1; }
  python3 "$repo/bench/compare.py" "$runs" "$floor" "$tool"
  peak_tool=$(/usr/bin/time -f '%M' "$tool" 2>&1 >/dev/null | tail -1)
  peak_floor=$(/usr/bin/time -f '%M' "$floor" 2>&1 >/dev/null | tail -1)
  echo "peak resident memory: tool ${peak_tool} KiB, floor ${peak_floor} KiB"
  cd "$repo"
done
