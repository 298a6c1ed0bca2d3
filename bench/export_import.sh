#!/usr/bin/env bash
# Times export and import against another build of the tools and against
# the test itself, in pairs (bench/paired.py), on the bench trees.
#
# Usage: bench/export_import.sh OTHER_BUILD [FILES ...]   (default: 5000 20000)
#   OTHER_BUILD: a build directory of the tools to compare with (a Release
#   build of main, say), holding locale_keys.
# Environment: BENCH_DIR (default /tmp/lkt-bench), RUNS (pairs, default 10),
#              WORK (where the exported files go, default /tmp/lk-export-bench).
# Each export writes the 60 translations and the template without call
# sites (--no-location): once into an empty directory (removed, untimed,
# before each run of either side), and again into a directory that already
# holds the same files. Each import reads the 60 PO files, or the
# 60 XLIFF 2.0 files, that OTHER_BUILD exported, and changes nothing.
# Last come the floors: writing the exported files alone (bench/write_floor)
# and gettext's parser alone (bench/po_parse_floor), each against the test.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
other=$(cd "$1" && pwd)
shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(5000 20000)
bench_dir=${BENCH_DIR:-/tmp/lkt-bench}
runs=${RUNS:-10}
work=${WORK:-/tmp/lk-export-bench}

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLOCALE_KEYS_TESTS=OFF \
  -DLOCALE_KEYS_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null
this=$repo/build-bench
pair() { echo "$1"; python3 "$repo/bench/paired.py" "$runs" "$2" "$3"; }
# Export into an empty directory: the last export's files are removed
# before each run of either command, untimed.
fresh() { echo "$1/locale_keys export --no-location -o $work/new"; }
pair_fresh() { echo "$1"; python3 "$repo/bench/paired.py" --before "rm -rf $work/new" "$runs" "$2" "$3"; }

for n in "${sizes[@]}"; do
  tree=$(python3 "$repo/bench/trees.py" "$this/bench/gen_tree" "$bench_dir" "$n" sparse)
  cd "$tree"
  rm -rf "$work/po$n" "$work/xliff$n" "$work/again"
  "$other/locale_keys" export --no-location -o "$work/po$n" 2>/dev/null
  "$other/locale_keys" export --no-location --format=xliff2 -o "$work/xliff$n" 2>/dev/null
  "$this/locale_keys" export --no-location -o "$work/again" 2>/dev/null
  po=$(ls "$work/po$n"/*.po | tr '\n' ' ')
  xliff=$(ls "$work/xliff$n"/*.xlf | tr '\n' ' ')
  test=$this/locale_keys_test
  echo
  echo "== $n files; $(uptime)"
  pair "the test against itself" "$test" "$test"
  for build in "$other" "$this"; do
    [ "$build" = "$other" ] && echo "-- $other" || echo "-- this tree"
    pair_fresh "export into an empty directory / the test" "$(fresh "$build")" "$test"
    pair "export again into the same directory / the test" \
      "$build/locale_keys export --no-location -o $work/again" "$test"
    pair "import of the PO files / the test" "$build/locale_keys import $po" "$test"
    pair "import of the XLIFF 2.0 files / the test" "$build/locale_keys import $xliff" "$test"
  done
  echo "-- $other / this tree"
  pair_fresh "export into an empty directory" "$(fresh "$other")" "$(fresh "$this")"
  pair "export again into the same directory" "$other/locale_keys export --no-location -o $work/again" \
    "$this/locale_keys export --no-location -o $work/again"
  pair "import of the PO files" "$other/locale_keys import $po" "$this/locale_keys import $po"
  pair "import of the XLIFF 2.0 files" "$other/locale_keys import $xliff" "$this/locale_keys import $xliff"
  # What no export or import can go below on this machine: writing the
  # exported files alone, as export writes them, and gettext's parser alone
  # on the PO files, in as many processes as import uses.
  echo "-- the floors / the test"
  echo "writing the exported files alone / the test"
  "$this/bench/write_floor" "$work/po$n" "$work/floor" "$runs" "$test"
  rm -rf "$work/floor"
  if [ -x "$this/bench/po_parse_floor" ]; then
    pair "gettext's parser alone on the PO files / the test" "$this/bench/po_parse_floor $po" "$test"
  fi
  # The generated English holds no '%', so no key can be a format and export
  # needs no scan of the sources; on a copy whose every tenth English text
  # ends in a conversion (the sources hard-linked), it scans them as the
  # test does.
  formats="$tree-formats"
  if [ ! -d "$formats" ]; then
    mkdir "$formats.tmp"
    cp -al "$tree/src" "$tree/vendor" "$formats.tmp/"
    cp -r "$tree/locales" "$formats.tmp/"
    awk '/^The English text of / { n++; if (n % 10 == 0) $0 = $0 " %d breaths" } { print }' \
      "$tree/locales/en.txt" > "$formats.tmp/locales/en.txt"
    mv "$formats.tmp" "$formats"
  fi
  cd "$formats"
  echo "-- English with formats (every tenth text)"
  for build in "$other" "$this"; do
    [ "$build" = "$other" ] && echo "-- $other" || echo "-- this tree"
    pair_fresh "export into an empty directory / the test" "$(fresh "$build")" "$test"
    pair "export again into the same directory / the test" \
      "$build/locale_keys export --no-location -o $work/again" "$test"
  done
  echo "-- $other / this tree"
  pair_fresh "export into an empty directory" "$(fresh "$other")" "$(fresh "$this")"
  echo "end: $(uptime)"
  cd "$repo"
done
