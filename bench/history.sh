#!/usr/bin/env bash
# Times `locale_keys lint` with the outdated-translation rule against the
# same lint without history, on the bench tree's locale files with a git
# history of COMMITS commits that touch them.
#
# Where libgit2 is installed (Debian libgit2-dev, found through pkg-config),
# it also times the reads the rule makes, done with libgit2, against the git
# program doing the same.
#
# Usage: bench/history.sh [COMMITS ...]        (default: 300)
# Environment: BENCH_DIR (where trees are kept, default /tmp/lkt-bench),
#              FILES (source files, default 1000), KEYS (default 1900),
#              TRANSLATIONS (default 60), RUNS (default 20).
# Needs git and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(300)
bench_dir=${BENCH_DIR:-/tmp/lkt-bench}
files=${FILES:-1000}
keys=${KEYS:-1900}
translations=${TRANSLATIONS:-60}
runs=${RUNS:-20}

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLOCALE_KEYS_TESTS=OFF \
  -DLOCALE_KEYS_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null
tool=$repo/build-bench/locale_keys

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores visible"
for n in "${counts[@]}"; do
  tree=$bench_dir/history-$files-$keys-$translations-$n
  if [ ! -f "$tree.done" ]; then
    rm -rf "$tree" "$tree-plain"
    "$repo/build-bench/bench/gen_tree" "$tree" "$files" "$keys" "$translations" >/dev/null
    python3 "$repo/bench/make_history_repo.py" "$tree" "$n"
    # The same files without their history: lint's time without the rule.
    cp -a "$tree" "$tree-plain"
    rm -rf "$tree-plain/.git"
    touch "$tree.done"
  fi
  versions=$(git -C "$tree" log --first-parent --raw --format= -- locales | grep -c '^:')
  found=$("$tool" lint -C "$tree" --format=json | grep -c '"outdated-translation"' || true)
  echo
  echo "== $n commits: $versions versions of locale files, $found outdated entries"
  echo "lint with the rule (A) and without history (B):"
  python3 "$repo/bench/paired.py" "$runs" "$tool lint -C $tree" "$tool lint -C $tree-plain"
  if [ -x "$repo/build-bench/bench/libgit2_versions" ]; then
    echo "every version of the locale files, libgit2 (A) and the git program (B):"
    python3 "$repo/bench/paired.py" "$runs" "$repo/build-bench/bench/libgit2_versions $tree" \
      "sh $repo/bench/git_versions.sh $tree"
  fi
done
