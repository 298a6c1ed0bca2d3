#!/usr/bin/env python3
"""Runs README.md's editor recipe in headless Neovim: the recipe's
":set makeprg=..." line, taken literally from the README, then ":make", on
throwaway projects with findings of every kind that can come together, and
checks the quickfix list: one entry per finding, each one Neovim can jump
to, at the file's real line and column.

Usage: editor_recipe_test.py TOOL_DIR SOURCE_DIR
TOOL_DIR holds the built locale_keys (put first on PATH, as an install
would). Exits 77 (skipped) when nvim is missing, or git for lint's part."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written next to the sources
from checklist import check, failed, readme_recipe  # noqa: E402

TOOL_DIR, SOURCE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


def recipe_line():
    lines = readme_recipe(SOURCE, "editor").splitlines()
    if len(lines) != 1 or not lines[0].startswith(":set makeprg="):
        sys.exit("the editor recipe is not one ':set makeprg=' line: %r" % lines)
    return lines[0]


def write(root, rel, content):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(content.encode("utf-8", "surrogateescape") if isinstance(content, str) else content)


def make_in_nvim(root, set_line, work):
    """Runs set_line and :make in headless Neovim in `root`; returns the
    quickfix list (each entry with the name of its buffer) and what the
    program printed."""
    out = os.path.join(work, "qf.json")
    script = os.path.join(work, "make.vim")
    with open(script, "w") as f:
        f.write(set_line + "\n")
        f.write(":make\n")
        f.write("call writefile([json_encode(map(getqflist(), "
                "{_, e -> extend(e, {'name': bufname(e.bufnr)})}))], '%s')\n" % out)
        f.write("qall!\n")
    env = dict(os.environ)
    env["PATH"] = TOOL_DIR + os.pathsep + env["PATH"]
    if os.path.exists(out):
        os.remove(out)
    r = subprocess.run(["nvim", "--headless", "-u", "NONE", "-i", "NONE", "-S", script],
                       cwd=root, env=env, capture_output=True, timeout=120)
    gnu = subprocess.run(set_line.split("=", 1)[1].replace("\\ ", " ").split(), cwd=root,
                         env=env, capture_output=True).stdout.decode("utf-8", "surrogateescape")
    ran = r.returncode == 0 and os.path.exists(out)
    if not check(ran, "nvim ran the recipe" +
                 ("" if ran else ": " + r.stderr.decode(errors="replace")[-300:])):
        return [], gnu
    return json.load(open(out)), gnu


GNU = re.compile(r"^(.*?)(?::(\d+)(?::(\d+))?)?: (error|warning): (.*) \[([a-z-]+)\]$")


def physical_line(root, path, lnum):
    with open(os.path.join(root, path), "rb") as f:
        lines = f.read().split(b"\n")
    return lines[lnum - 1] if lnum <= len(lines) else None


def check_entries(root, qf, gnu, name, unjumpable=()):
    """Every gnu line is one quickfix entry; each names a file that exists
    and points where the finding's key is, unless its path is in
    `unjumpable` (a file that does not exist), whose entries are messages."""
    lines = gnu.splitlines()
    check(len(lines) > 0 and len(qf) == len(lines),
          "%s: %d findings, %d quickfix entries" % (name, len(lines), len(qf)))
    for line, entry in zip(lines, qf):
        m = GNU.match(line)
        if m is None:
            check(False, "%s: not a gnu line: %s" % (name, line))
            continue
        path, lnum, col, rule = m.group(1), m.group(2), m.group(3), m.group(6)
        if path in unjumpable:
            check(lnum is None and entry["valid"] == 0 and entry["text"] == line,
                  "%s: %s -> a message, no place" % (name, line))
            continue
        ok = (entry["valid"] == 1 and entry["bufnr"] > 0 and entry["name"] == path
              and lnum is not None and entry["lnum"] == int(lnum) >= 1
              and entry["col"] == (int(col) if col else 0))
        if ok and os.path.isfile(os.path.join(root, path)):
            # The real line at the real column: the key of a call, the
            # header of an entry, a conversion of a value.
            text = physical_line(root, path, entry["lnum"])
            key = re.search(r"\[([^]]*)\]", m.group(5)).group(1).encode()
            at = text[entry["col"] - 1:] if entry["col"] else text
            if rule == "missing-english-key":
                ok = at.startswith(key + b'"')
            elif rule in ("no-value", "unused-key", "too-many-keys", "duplicate-key", "stale-key",
                          "outdated-translation"):
                ok = at.startswith(b"[" + key + b"]")
            elif rule.startswith("format-"):
                ok = at.startswith(b"%")
        check(ok, "%s: %s -> jumps to %s:%s:%s" %
              (name, line, entry["name"], entry["lnum"], entry["col"]))


def every_kind(root):
    long_before = "x" * 1200 + "\n"  # three pieces of the test's locale reader
    write(root, "locales/en.txt", long_before + "[theme_sky]\nSky\n[old]\nOld\n")
    write(root, "locales/de.txt", "[theme_sky]\n" + "H" * 1500 + "\n[old]\n---\n")
    write(root, "locales/fr.txt", "[other]\nx\n")
    many = "[theme_sky]\nx\n[old]\ny\n" + "".join("[k%d]\nv\n" % i for i in range(2047))
    write(root, "locales/many.txt", many)
    os.makedirs(os.path.join(root, "locales/broken.txt"))
    write(root, "src/a.c", 'GetLocaleText("nope");\n' + "y" * 3000 +
          ' GetLocaleText("far"); FormatLocaleText(b, n, "farther");\n')


def main():
    if not shutil.which("nvim"):
        print("skip   nvim (Neovim) not installed")
        return 77
    set_line = recipe_line()
    check(set_line == r":set makeprg=locale_keys\ check\ --format=gnu",
          "the recipe sets makeprg to locale_keys check --format=gnu")
    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "every-kind")
        every_kind(root)
        qf, gnu = make_in_nvim(root, set_line, work)
        rules = {GNU.match(l).group(6) for l in gnu.splitlines() if GNU.match(l)}
        check(rules == {"missing-english-key", "unused-key", "no-value", "too-many-keys",
                        "missing-translation", "open-failed"},
              "the project has a finding of each rule that can come together: %s" % sorted(rules))
        check_entries(root, qf, gnu, "check")

        # A translation that does not exist at all: its lines have no place.
        os.symlink("nowhere.txt", os.path.join(root, "locales/gone.txt"))
        qf, gnu = make_in_nvim(root, set_line, work)
        check("locales/gone.txt: error: " in gnu, "a missing translation's findings have no line")
        check_entries(root, qf, gnu, "check with a dangling link", {"locales/gone.txt"})

        # lint's findings, the same way, on the shipped lint example, in a
        # git work tree: elsewhere lint's note that it has no history to
        # read would be one more entry, a message.
        if not shutil.which("git"):
            print("skip   git is not installed: lint's findings are not checked")
            return 1 if failed else 77
        root = os.path.join(work, "lint")
        shutil.copytree(os.path.join(SOURCE, "examples", "lint"), root)
        # English's start item changes after German's was translated: an
        # outdated-translation warning at German's entry.
        git = ["git", "-C", root, "-c", "user.name=Test", "-c", "user.email=test@example.invalid"]
        subprocess.run(git[:3] + ["init", "-q"], check=True)
        subprocess.run(git + ["add", "-A"], check=True)
        subprocess.run(git + ["commit", "-q", "-m", "lint example"], check=True)
        english = os.path.join(root, "locales", "en.txt")
        with open(english) as f:
            text = f.read()
        with open(english, "w") as f:
            f.write(text.replace("Start practice", "Start a session"))
        qf, gnu = make_in_nvim(root, set_line.replace(r"locale_keys\ check", r"locale_keys\ lint"),
                               work)
        check("[format-mismatch]" in gnu and "[stale-key]" in gnu and "[outdated-translation]" in gnu,
              "lint finds the example's faults, and the outdated translation")
        check_entries(root, qf, gnu, "lint")
    if failed:
        print("%d check(s) failed" % len(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
