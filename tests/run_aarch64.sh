#!/usr/bin/env bash
# Builds the core and its unit tests for aarch64 and runs them under
# qemu-user: the scan's portable loops and everything else the core does,
# as an ARM machine runs them. Needs g++-aarch64-linux-gnu and qemu-user;
# GoogleTest is built from the sources Debian's libgtest-dev ships.
# (The end-to-end tests start the tool as a child process, which qemu-user
# runs only where binfmt_misc is set up; they are left to native builds.
# So are the unit tests that start the git program (the history's, and the
# language server's checks, which read the history): a program with threads
# that starts a child under qemu-user can hang in qemu's own emulation of
# the fork, which a native run never does.)
# Run by tests/run_all.sh, it compiles with the job server of that run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOCALE_KEYS_WERROR=ON -DLOCALE_KEYS_CROSS_TESTS=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16
bash tests/build_tree.sh build-aarch64
ctest --test-dir build-aarch64 --output-on-failure -j "$jobs" \
  -E '^(GitProcessTest|HistoryTest|KeptHistoryTest|OutdatedCheckTest|ProjectCheckTest|LspSessionTest|CodeActionsTest|RenameTest)\.|^ProjectViewTest\.History|^Shards/ProjectCheckShard\.'
