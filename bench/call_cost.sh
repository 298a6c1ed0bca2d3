#!/usr/bin/env bash
# What the calls cost in a whole run on one core: the test on the dense
# tree and on two copies of it, each against the I/O floor on the same
# tree, pinned to one CPU, in alternating pairs (bench/paired.py). (A copy
# just written can be quicker to read than the tree generated long before:
# the page cache holds it otherwise. Each tree is timed against its own
# floor for that reason.)
#
#   no calls   every call text defanged ("LocaleText(" made "LocaleText["):
#              the same bytes to read and to pass over, no call to take
#   8 keys     every call names one of 8 English keys: the same calls,
#              taken the same way, whose lookups always find English in the
#              first-level cache
#   the tree   the dense tree itself: its calls name all 1,900 keys
#
# Usage: bench/call_cost.sh [FILES] [CPU]   (default: 20000, the last CPU)
# Environment: BENCH_DIR (default /tmp/lkt-bench), RUNS (pairs, default 20).
# The copies are made once, beside the tree (about 250 MB each at 20,000
# files), and kept.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
files=${1:-20000}
cpu=${2:-$(python3 -c 'import os; print(sorted(os.sched_getaffinity(0))[-1])')}
bench_dir=${BENCH_DIR:-/tmp/lkt-bench}
runs=${RUNS:-20}

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLOCALE_KEYS_TESTS=OFF \
  -DLOCALE_KEYS_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null
tool=$repo/build-bench/locale_keys_test
floor=$repo/build-bench/bench/io_floor
tree=$(python3 "$repo/bench/trees.py" "$repo/build-bench/bench/gen_tree" "$bench_dir" "$files" dense)

# Makes a copy of the tree with `perl -pe EXPR` applied to every source.
copy() {
  local dir=$1 expr=$2
  [ -e "$dir/.done" ] && return
  rm -rf "$dir"
  cp -r "$tree" "$dir"
  find "$dir/src" "$dir/vendor" -type f -name '*.[ch]' -print0 | xargs -0 -P "$(nproc)" perl -pi -e "$expr"
  touch "$dir/.done"
}
copy "$tree-no-calls" 's/LocaleText\(/LocaleText[/g'
# The generated keys are screen_NNN_label_MMMM; MMMM mod 8 picks one of the
# first 8 (screen_00K_label_000K).
copy "$tree-8-keys" 's/"screen_\d{3}_label_(\d{4})"/sprintf("\"screen_%03d_label_%04d\"", $1 % 8, $1 % 8)/ge'

# Each command runs in its tree, pinned; paired.py runs no shell, so each
# is a small script.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pinned() {
  printf '#!/bin/sh\ncd "%s" && exec taskset -c %s "%s"\n' "$1" "$cpu" "$2" >"$work/$3"
  chmod +x "$work/$3"
}
pinned "$tree-no-calls" "$tool" no-calls
pinned "$tree-no-calls" "$floor" no-calls-floor
pinned "$tree-8-keys" "$tool" 8-keys
pinned "$tree-8-keys" "$floor" 8-keys-floor
pinned "$tree" "$tool" tree
pinned "$tree" "$floor" tree-floor

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), pinned to CPU $cpu"
echo "== $files dense files; load average $(cut -d' ' -f1-3 /proc/loadavg)"
for run in no-calls 8-keys tree; do
  echo "-- $run / the floor on the same tree"
  python3 "$repo/bench/paired.py" "$runs" "$work/$run" "$work/$run-floor"
done
