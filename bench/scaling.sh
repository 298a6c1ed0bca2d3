#!/usr/bin/env bash
# The scaling figures of bench/README.md: the tool on one core and on all
# the cores it may use, beside the one-core I/O floor, at 1,000 to 100,000
# files, for each tree shape; prints the tables and draws the plots (needs
# gnuplot, Debian gnuplot-nox, taskset and GNU time).
#
# Usage: bench/scaling.sh [SIZE ...]     (default: 1000 5000 20000 100000)
# Environment: SHAPES (default "sparse dense"; see bench/trees.py), RUNS,
#              BENCH_DIR, KEYS, TRANSLATIONS, BYTES_PER_FILE.
# The sparse tree's figures go to bench/scaling.dat and bench/scaling.png,
# the dense tree's to bench/scaling-dense.dat and bench/scaling-dense.png.
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 5000 20000 100000)
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLOCALE_KEYS_TESTS=OFF \
  -DLOCALE_KEYS_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores visible"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for shape in ${SHAPES:-sparse dense}; do
  suffix=""
  [ "$shape" = sparse ] || suffix="-$shape"
  data=bench/scaling$suffix.dat
  python3 bench/scaling.py "$PWD/build-bench/locale_keys_test" "$PWD/build-bench/bench/io_floor" \
    "$PWD/build-bench/bench/gen_tree" "${BENCH_DIR:-/tmp/lkt-bench}" "$data" "$shape" "${sizes[@]}"
  gnuplot -e "data='$data'; out='bench/scaling$suffix.png'; shape='$shape'" bench/scaling.gp
  echo "plot: bench/scaling$suffix.png"
  echo
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
