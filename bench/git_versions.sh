#!/bin/sh
# Reads every version of the locale files of the repository at DIR the way
# the outdated-translation rule reads them with the git program: one log of
# locales/ along first parents, then each new blob, in the log's order,
# through one git cat-file --batch. The counterpart of libgit2_versions.
#
# Usage: sh bench/git_versions.sh DIR
set -eu
cd "$1"
git log --first-parent --raw --no-abbrev --format= -- locales |
  awk '{ print $4 }' | grep -v '^0*$' | awk '!seen[$0]++' |
  git cat-file --batch | wc -c | sed 's/$/ bytes/'
