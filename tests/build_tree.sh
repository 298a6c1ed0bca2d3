#!/usr/bin/env bash
# Builds a configured tree: with the job server of the make that runs it
# (tests/run_all.sh builds its trees at once that way), else with -j as
# many as there are processors.
# Usage: tests/build_tree.sh DIR [cmake --build options]
set -euo pipefail
dir=$1
shift
if [[ " ${MAKEFLAGS:-}" == *" --jobserver-auth="* ]] &&
   grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' "$dir/CMakeCache.txt"; then
  cmake --build "$dir" "$@"
else
  cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)" "$@"
fi
