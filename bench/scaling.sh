#!/usr/bin/env bash
# The scaling figures of bench/README.md: the tool on one core and on all
# the cores it may use, beside the one-core I/O floor, at 1,000 to 100,000
# files; prints the table and draws bench/scaling.png (needs gnuplot,
# Debian gnuplot-nox, and taskset).
#
# Usage: bench/scaling.sh [SIZE ...]     (default: 1000 5000 20000 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 5000 20000 100000)
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLOCALE_KEYS_TESTS=OFF \
  -DLOCALE_KEYS_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores visible"
data=bench/scaling.dat
python3 bench/scaling.py "$PWD/build-bench/locale_keys_test" "$PWD/build-bench/bench/io_floor" \
  "$PWD/build-bench/bench/gen_tree" "${BENCH_DIR:-/tmp/lkt-bench}" "$data" "${sizes[@]}"
gnuplot -e "data='$data'; out='bench/scaling.png'" bench/scaling.gp

echo "plot: bench/scaling.png"
