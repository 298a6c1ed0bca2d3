#!/usr/bin/env bash
# Builds the tool four ways and runs the test suite in each: a plain
# optimised build, AddressSanitizer + UndefinedBehaviorSanitizer, the tests
# of the worker threads (the scan's and the language server's) under
# ThreadSanitizer, and the core's tests built for aarch64 and run under
# qemu-user (tests/run_aarch64.sh).
#
# The four trees build at the same time and share one pool of compile jobs,
# as many as there are processors (make's job server); each tree's tests run
# as soon as it is built; the Debian package test packs the plain tree's
# programs once they are built. Each step's
# output comes whole when the step is done; the whole run's output is kept
# in build/suite.log.
#
# Usage: tests/run_all.sh [--no-skips]
#   --no-skips  fail when a test reported itself skipped or a tree could not
#               be built for want of a tool (the default when CI=true: CI
#               installs every tool)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)

# The tests run make and cmake --build themselves, with their own -j.
no_make() { env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL "$@"; }

# step NAME: one step of the suite; run by the make below.
step() {
  case $1 in
    configure-plain)
      echo "== optimised build: configure"
      # Line tables only (-g1) in every tree of the suite: enough for the
      # sanitizers' and debuggers' stack traces, and far quicker to compile.
      # Unity builds (16 files to a unit: each header is read far less
      # often) compile in about half the time: the test programs here, and
      # everything in the other trees. The libraries and programs this tree
      # builds compile one file at a time, as a default build does, so that
      # a file of the tool that does not include what it uses fails here.
      cmake -S . -B build -DLOCALE_KEYS_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DLOCALE_KEYS_UNITY_TESTS=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" ;;
    plain)
      echo "== optimised build"
      bash tests/build_tree.sh build
      no_make ctest --test-dir build --output-on-failure -j "$jobs" -E '^package$' ;;
    package)
      # It packs the plain tree's programs: it runs once they are built.
      echo "== optimised build: the Debian package"
      no_make ctest --test-dir build --output-on-failure -R '^package$' ;;
    asan)
      echo "== sanitizer build (ASan + UBSan)"
      cmake -S . -B build-asan -DLOCALE_KEYS_WERROR=ON -DCMAKE_BUILD_TYPE=Debug \
        -DLOCALE_KEYS_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
        -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16
      bash tests/build_tree.sh build-asan
      no_make ctest --test-dir build-asan --output-on-failure -j "$jobs" ;;
    tsan)
      echo "== ThreadSanitizer build: the scans on worker threads"
      # -O1 and line tables only: the tree is built for the race checks, and
      # compiles in much less time than at -O2 with full debug information.
      cmake -S . -B build-tsan -DLOCALE_KEYS_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DLOCALE_KEYS_TSAN=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
        -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16
      bash tests/build_tree.sh build-tsan --target unit_tests companion_unit_tests
      TSAN_OPTIONS=halt_on_error=1 build-tsan/unit_tests --gtest_filter='ScanPool*:TestRun*'
      TSAN_OPTIONS=halt_on_error=1 build-tsan/companion_unit_tests --gtest_filter='Worker*:LspServer*:LspSession*:ProjectView*' ;;
    aarch64)
      if command -v aarch64-linux-gnu-g++ >/dev/null 2>&1 &&
         command -v qemu-aarch64 >/dev/null 2>&1 && [ -d /usr/src/googletest ]; then
        echo "== aarch64 build, tests under qemu-user"
        bash tests/run_aarch64.sh
      else
        echo "== aarch64 build skipped: needs g++-aarch64-linux-gnu, qemu-user and /usr/src/googletest"
      fi ;;
  esac
}

if [ "${1:-}" = --step ]; then
  step "$2"
  exit
fi

no_skips=false
[ "${CI:-}" = true ] && no_skips=true
case "${1:-}" in
  --no-skips) no_skips=true ;;
  "") ;;
  *) echo "usage: tests/run_all.sh [--no-skips]" >&2; exit 2 ;;
esac

mkdir -p build
log=build/suite.log
makefile=$(mktemp)
trap 'rm -f "$makefile"' EXIT
{
  echo ".PHONY: all configure-plain plain package asan tsan aarch64"
  echo "all: plain package asan tsan aarch64"
  echo "plain: configure-plain"
  echo "package: plain"
  # "+": a step that builds runs a make of its own, which gets the job server.
  for step in configure-plain plain package asan tsan aarch64; do
    printf '%s:\n\t+@bash tests/run_all.sh --step %s\n' "$step" "$step"
  done
} > "$makefile"
echo "== building and testing four trees at once; each step's output comes when it is done"
status=0
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL \
  make --no-print-directory -f "$makefile" -j "$jobs" --output-sync=recurse 2>&1 |
  tee "$log" || status=$?

# What reported itself skipped, under the step that said so: ctest's list of
# tests that did not run, a GoogleTest run's own list, a tree that could not
# be built.
skipped=$(awk '
  /^== .* skipped:/ { sub(/:.*/, ""); print "   " substr($0, 4); next }
  /^== / { step = substr($0, 4) }
  /^[[:space:]]*[0-9]+ - .* \(Skipped\)$/ { sub(/^[[:space:]]*[0-9]+ - /, ""); sub(/ \(Skipped\)$/, "")
                                           print "   " step ": " $0 }
  /^\[  SKIPPED \] [^ ]+$/ { print "   " step ": " $4 }' "$log")
if [ -n "$skipped" ]; then
  echo "== skipped:"
  echo "$skipped"
  if [ "$no_skips" = true ] && [ $status -eq 0 ]; then
    echo "== failed: tests were skipped (--no-skips; CI installs every tool: see .ci/run)"
    status=1
  fi
fi
if [ $status -eq 0 ]; then
  echo "== all tests passed"
else
  echo "== failed; the whole output is in $log"
fi
exit $status
