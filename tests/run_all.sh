#!/usr/bin/env bash
# Builds the tool and runs the whole test suite twice: once in a plain
# optimised build, once with AddressSanitizer and UndefinedBehaviorSanitizer;
# then the tests of the worker threads (the scan's, the language server's)
# under ThreadSanitizer, and the core's
# tests built for aarch64 and run under qemu-user.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)

run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DLOCALE_KEYS_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== optimised build"
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== sanitizer build (ASan + UBSan)"
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DLOCALE_KEYS_SANITIZE=ON
echo "== ThreadSanitizer build: the scans on worker threads, the language server's threads"
cmake -S . -B build-tsan -DLOCALE_KEYS_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOCALE_KEYS_TSAN=ON
cmake --build build-tsan -j "$jobs" --target unit_tests companion_unit_tests
TSAN_OPTIONS=halt_on_error=1 build-tsan/unit_tests --gtest_filter='ScanPool*'
TSAN_OPTIONS=halt_on_error=1 build-tsan/companion_unit_tests --gtest_filter='Worker*:LspServer*'
if command -v aarch64-linux-gnu-g++ >/dev/null 2>&1 && command -v qemu-aarch64 >/dev/null 2>&1 &&
   [ -d /usr/src/googletest ]; then
  echo "== aarch64 build, tests under qemu-user"
  bash tests/run_aarch64.sh
else
  echo "== aarch64 build skipped: needs g++-aarch64-linux-gnu, qemu-user and /usr/src/googletest"
fi
echo "== all tests passed"
