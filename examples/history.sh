#!/bin/sh
# Makes DIR a git repository holding the example project in examples/project
# with a short history. On main: the project as it ships, then a new English
# text for the bell. On the branch "menu", checked out at the end: a new
# English text for the menu's start item, and the French translation of it.
# Every commit has a fixed author and date, so the ids are the same on every
# run.
#
# Usage: sh examples/history.sh DIR        (DIR must not exist yet)
set -eu
[ $# -eq 1 ] || { echo "usage: sh examples/history.sh DIR" >&2; exit 2; }
[ ! -e "$1" ] || { echo "examples/history.sh: $1 exists already" >&2; exit 2; }
example=$(cd "$(dirname "$0")/project" && pwd)
mkdir -p "$1"
cp -R "$example/." "$1"
cd "$1"

export GIT_AUTHOR_NAME=Example GIT_AUTHOR_EMAIL=example@example.org
export GIT_COMMITTER_NAME=Example GIT_COMMITTER_EMAIL=example@example.org
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
commit() {  # commit DATE MESSAGE
  GIT_AUTHOR_DATE="$1" GIT_COMMITTER_DATE="$1" git commit -q -a -m "$2"
}
# Replaces the whole line FROM of a locale file with TO.
edit() {  # edit FILE FROM TO
  awk -v from="$2" -v to="$3" '{ print ($0 == from ? to : $0) }' "$1" > "$1.new"
  mv "$1.new" "$1"
}

git init -q -b main
git add -A
commit "2024-03-01T10:00:00Z" "Olvessa in English, German and French"

edit locales/en.txt "Bell" "Singing bowl"
commit "2024-03-04T10:00:00Z" "Name the bowl"

git checkout -q -b menu
edit locales/en.txt "Start practice" "Start a session"
commit "2024-03-05T10:00:00Z" "Say what the menu starts"
edit locales/fr.txt "Commencer" "Commencer une séance"
commit "2024-03-08T10:00:00Z" "French: the new menu text"
