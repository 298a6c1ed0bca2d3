#!/usr/bin/env bash
# Fuzzes each target for a given time (default 60 seconds each), one after
# the other, with ASan and UBSan.
#
# Usage: fuzz/run.sh [SECONDS] [TARGET ...]
#        (targets: locale_file call_scan locale_document c_format)
#
# New inputs go to build-fuzz/work/<target>/corpus, crashes to
# build-fuzz/work/<target>/. To keep a crash fixed, copy it into
# fuzz/regressions/<target>/: the test suite replays that folder.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(locale_file call_scan locale_document c_format)

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLOCALE_KEYS_FUZZ=ON -DLOCALE_KEYS_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" >/dev/null

for target in "${targets[@]}"; do
  work=build-fuzz/work/$target
  corpus=$target
  [ "$target" = locale_document ] && corpus=locale_file
  mkdir -p "fuzz/regressions/$target"
  mkdir -p "$work/corpus"
  echo "== fuzz_$target for ${seconds}s"
  "build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=65536 \
    -artifact_prefix="$work/" -print_final_stats=1 \
    "$work/corpus" "fuzz/corpus/$corpus" "fuzz/regressions/$target"
done
