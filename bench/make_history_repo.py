#!/usr/bin/env python3
"""Turns a tree written by gen_tree into a git repository whose locale files
have a history: an initial commit of the whole tree, then COMMITS commits
that touch only locales/, as a project's history would: English texts
revised (now and then back to an older text), translations brought up to
date a few languages at a time, both in one commit, entries moved, and every
25th change made on a side branch and merged. Dates are fixed, so the same
arguments give the same repository.

Usage: make_history_repo.py TREE COMMITS [SEED]

Needs git. The work tree ends at the last commit."""
import os
import random
import subprocess
import sys

tree, commits = sys.argv[1], int(sys.argv[2])
rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 21)
START = 1700000000  # the first commit's date; one hour between commits


def read_entries(path):
    entries, key = [], None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                key = line[1:line.index("]")]
                entries.append([key, ""])
            elif key is not None and line.strip():
                entries[-1][1] = line
    return entries


def render(entries):
    return "".join("[%s]\n%s\n\n" % (k, t) for k, t in entries).encode()


def git(*args, **kw):
    subprocess.run(["git", "-C", tree] + list(args), check=True, **kw)


locales = os.path.join(tree, "locales")
names = sorted(n for n in os.listdir(locales) if n.endswith(".txt") and n != "index.txt")
files = {n: read_entries(os.path.join(locales, n)) for n in names}
translations = [n for n in names if n != "en.txt"]
english = files["en.txt"]
keys = [k for k, _ in english]
history = {k: [t] for k, t in english}  # every English text each key has had
pending = {n: set() for n in translations}  # keys whose English changed since

env = dict(os.environ, GIT_AUTHOR_NAME="Bench", GIT_AUTHOR_EMAIL="bench@example.org",
           GIT_COMMITTER_NAME="Bench", GIT_COMMITTER_EMAIL="bench@example.org",
           GIT_AUTHOR_DATE="%d +0000" % START, GIT_COMMITTER_DATE="%d +0000" % START)
git("init", "-q", "-b", "main", env=env)
git("add", "-A", env=env)
git("commit", "-q", "-m", "Initial tree", env=env)


def revise_english(i):
    for k in rng.sample(keys, rng.randint(1, 4)):
        old = history[k]
        if len(old) > 1 and rng.random() < 0.1:
            text = old[-2]  # back to an earlier text
        else:
            text = "The English text of %s, revised in change %d." % (k, i)
        old.append(text)
        for e in english:
            if e[0] == k:
                e[1] = text
        for n in translations:
            pending[n].add(k)
    return ["en.txt"]


def update_translations(i):
    changed = rng.sample(translations, rng.randint(1, 6))
    for n in changed:
        todo = sorted(pending[n]) or rng.sample(keys, 3)
        for k in rng.sample(todo, min(len(todo), rng.randint(1, 10))):
            pending[n].discard(k)
            for e in files[n]:
                if e[0] == k:
                    e[1] = "Translated text for %s, from change %d." % (k, i)
    return changed


def move_entry(_):
    n = rng.choice(translations)
    entries = files[n]
    entries.insert(rng.randrange(len(entries)), entries.pop(rng.randrange(len(entries))))
    return [n]


stream = bytearray()
mark = 0


def commit(ref, message, when, changed, parent=None, merge=None):
    global mark
    mark += 1
    stream.extend(b"commit %s\nmark :%d\n" % (ref.encode(), mark))
    stream.extend(b"committer Bench <bench@example.org> %d +0000\n" % when)
    stream.extend(b"data %d\n%s\n" % (len(message), message.encode()))
    if parent:
        stream.extend(b"from %s\n" % parent.encode())
    if merge:
        stream.extend(b"merge %s\n" % merge.encode())
    for n in changed:
        data = render(files[n])
        stream.extend(b"M 100644 inline locales/%s\ndata %d\n" % (n.encode(), len(data)))
        stream.extend(data + b"\n")


first = True
for i in range(1, commits + 1):
    roll = rng.random()
    if roll < 0.35:
        changed, what = revise_english(i), "Revise English texts"
    elif roll < 0.80:
        changed, what = update_translations(i), "Update translations"
    elif roll < 0.90:
        changed, what = revise_english(i) + update_translations(i), "Revise English and translations"
    else:
        changed, what = move_entry(i), "Move an entry"
    when = START + 3600 * i
    parent = "refs/heads/main^0" if first else None
    first = False
    if i % 25 == 0:
        commit("refs/heads/side", what + " (%d)" % i, when, changed, parent="refs/heads/main")
        commit("refs/heads/main", "Merge change %d" % i, when + 60, changed, merge="refs/heads/side")
    else:
        commit("refs/heads/main", what + " (%d)" % i, when, changed, parent=parent)
subprocess.run(["git", "-C", tree, "fast-import", "--quiet"], input=bytes(stream), check=True)
git("reset", "-q", "--hard", "main")
git("branch", "-q", "-D", "side")
git("gc", "-q")
