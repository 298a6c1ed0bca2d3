#!/usr/bin/env python3
"""Compares two builds of the tools, run for run: locale_keys_test and every
command of locale_keys that reads a project (check, lint, stats, fix, export,
import, in each format; export also a second time into the same directory,
import of PO and of XLIFF 2.0 files), on the same trees, byte for byte:
standard output, standard error, exit status, and the files fix --write and
export write.

Usage: compare_builds.py BEFORE_BUILD AFTER_BUILD [options] [TREE ...]
  --corpus DIR     also make a tree of each file of the fuzz corpus in DIR
                   (fuzz/corpus): as English and a translation (locale_file,
                   c_format) or as a source file (call_scan)
  --faults TREE    copy the generated tree TREE and plant findings of every
                   kind in the copy, then compare on it too
  --work DIR       where the copies and outputs go (default /tmp/lk-compare)

On trees of 2,000 files or more, fix --write is left out (it copies the
tree); on trees of 10,000 or more, the exports with call sites too (they
write gigabytes). Prints one
line per tree and one per difference; exits 1 when any run differs."""
import argparse
import hashlib
import os
import random
import shutil
import subprocess
import sys

COMMANDS = [
    ["check", "--format=text"], ["check", "--format=gnu"], ["check", "--format=json"],
    ["check", "--format=sarif"],
    ["lint", "--format=gnu"], ["lint", "--format=text"], ["lint", "--format=json"],
    ["lint", "--format=sarif"], ["lint", "--strict"],
    ["stats", "--format=text"], ["stats", "--format=json"], ["stats", "--format=html"],
    ["fix", "--add-missing", "--remove-unused", "--remove-stale"], ["fix", "--add-missing"],
    ["fix", "--remove-unused"], ["fix", "--remove-stale"],
]


def run(cmd, cwd=None):
    p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    return p.stdout, p.stderr, p.returncode


def snapshot(root):
    """Every file under root, by relative path, with its size and the
    SHA-256 of its bytes: exports with call sites run to gigabytes, which
    four snapshots held whole would not leave room for on a shared
    machine."""
    files = {}
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames.sort()
        for name in sorted(filenames):
            path = os.path.join(dirpath, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            digest, size = hashlib.sha256(), 0
            with open(path, "rb") as f:
                while block := f.read(1 << 20):
                    digest.update(block)
                    size += len(block)
            files[os.path.relpath(path, root)] = (size, digest.hexdigest())
    return files


class Comparison:
    def __init__(self, before, after, work):
        self.builds = {"before": before, "after": after}
        self.work = work
        self.runs = 0
        self.differences = []

    def same(self, tree, what, a, b):
        self.runs += 1
        if a != b:
            self.differences.append(f"{tree}: {what} differs")

    def each(self, tree, what, make):
        """Runs make(build_dir) for both builds and compares what it gives."""
        results = [make(self.builds[name]) for name in ("before", "after")]
        self.same(tree, what, results[0], results[1])

    def tree(self, tree, write=True, big=False):
        self.each(tree, "locale_keys_test", lambda b: run([os.path.join(b, "locale_keys_test")], cwd=tree))
        for args in COMMANDS:
            self.each(tree, " ".join(args),
                      lambda b, args=args: run([os.path.join(b, "locale_keys"), args[0], "-C", tree] + args[1:]))
        for fmt in ("po", "xliff", "xliff2"):
            # A big tree's call sites make files of gigabytes: those are left out.
            for extra in ([["--no-location"]] if big else [[], ["--no-location"]]):
                self.each(tree, f"export --format={fmt} {' '.join(extra)}",
                          lambda b, fmt=fmt, extra=extra: self.export(b, tree, fmt, extra))
        self.each(tree, "import", lambda b: self.import_back(b, tree))
        self.each(tree, "import (XLIFF 2.0)", lambda b: self.import_xliff(b, tree))
        if write:
            for actions in (["--add-missing", "--remove-unused", "--remove-stale"], ["--add-missing"]):
                self.each(tree, "fix --write " + " ".join(actions),
                          lambda b, actions=actions: self.fix_write(b, tree, actions))

    def export(self, build, tree, fmt, extra):
        out = os.path.join(self.work, "export")
        shutil.rmtree(out, ignore_errors=True)
        command = [os.path.join(build, "locale_keys"), "export", "-C", tree, "-o", out, "--format=" + fmt] + extra
        result = run(command)
        first = snapshot(out) if os.path.isdir(out) else None
        # Again into the same directory, one file of it changed: what is
        # there already counts for nothing but its bytes.
        for name in sorted(first or {})[:1]:
            with open(os.path.join(out, name), "ab") as f:
                f.write(b"\n")
        again = run(command)
        return result, first, again, snapshot(out) if os.path.isdir(out) else None

    def import_back(self, build, tree):
        # The tree's own translations exported by the build before, one text
        # changed in each: the same files for both builds.
        out = os.path.join(self.work, "import", tree.strip("/").replace("/", "_"))
        if not os.path.isdir(out):
            run([os.path.join(self.builds["before"], "locale_keys"), "export", "-C", tree, "-o", out])
            for name in sorted(os.listdir(out)) if os.path.isdir(out) else []:
                path = os.path.join(out, name)
                with open(path, "rb") as f:
                    text = f.read()
                at = text.rfind(b'msgstr "')
                if at >= 0 and name.endswith(".po"):
                    text = text[:at] + b'msgstr "changed ' + text[at + 8:]
                with open(path, "wb") as f:
                    f.write(text)
        if not os.path.isdir(out):
            return None
        files = [os.path.join(out, n) for n in sorted(os.listdir(out)) if n.endswith(".po")]
        if not files:
            return None
        return run([os.path.join(build, "locale_keys"), "import", "-C", tree] + files)

    def import_xliff(self, build, tree):
        # The same for XLIFF 2.0 files, one target changed in each.
        out = os.path.join(self.work, "import-xliff", tree.strip("/").replace("/", "_"))
        if not os.path.isdir(out):
            run([os.path.join(self.builds["before"], "locale_keys"), "export", "-C", tree, "-o", out,
                 "--format=xliff2", "--no-location"])
            for name in sorted(os.listdir(out)) if os.path.isdir(out) else []:
                path = os.path.join(out, name)
                with open(path, "rb") as f:
                    text = f.read()
                at = text.rfind(b"<target>")
                if at >= 0:
                    text = text[:at] + b"<target>changed " + text[at + 8:]
                with open(path, "wb") as f:
                    f.write(text)
        files = [os.path.join(out, n) for n in sorted(os.listdir(out))] if os.path.isdir(out) else []
        if not files:
            return None
        return run([os.path.join(build, "locale_keys"), "import", "-C", tree] + files)

    def fix_write(self, build, tree, actions):
        copy = os.path.join(self.work, "fix-copy")
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(tree, copy, symlinks=True)
        result = run([os.path.join(build, "locale_keys"), "fix", "-C", copy, "--write"] + actions)
        return result, snapshot(copy)


# Command lines whose output does not depend on a project: help, version,
# usage errors.
CLI_ARGS = [[], ["--help"], ["-h"], ["--version"], ["frob"], ["--bogus"], ["--help=check"],
            ["-C", "x", "check"], ["--format=gnu", "lint"], ["--write", "fix"]]
for command in ["check", "lint", "fix", "stats", "export", "import", "lsp"]:
    CLI_ARGS += [[command, "--help"], [command, "--bogus"], [command, "stray"], [command, "-C"],
                 [command, "--format"], [command, "--format=xml"], [command, "-C", "/nonexistent"]]
CLI_ARGS += [["fix", "--write"], ["fix", "--add-missing", "-C", ""], ["import"], ["export", "--format=po", "zz"],
             ["lint", "--strict", "-q"], ["stats", "--strict"]]


def corpus_trees(corpus, work):
    """A tree for each corpus file."""
    trees = []
    en = "[menu_start]\nStart\n[fmt]\n%d of %s\n[theme_sky]\nSky\n"
    src = 'GetLocaleText("menu_start"); FormatLocaleText(b, n, "fmt", 1, "x");\n'
    for kind in sorted(os.listdir(corpus)):
        for name in sorted(os.listdir(os.path.join(corpus, kind))):
            with open(os.path.join(corpus, kind, name), "rb") as f:
                data = f.read()
            tree = os.path.join(work, "corpus", kind, name)
            shutil.rmtree(tree, ignore_errors=True)
            files = {}
            if kind == "call_scan":
                files = {"locales/en.txt": en.encode(), "locales/de.txt": en.encode(),
                         "src/" + name: data, "src/a.c": src.encode()}
            elif kind == "c_format":
                value = data.replace(b"\n", b" ")
                files = {"locales/en.txt": en.encode() + b"[corpus]\n" + value + b"\n",
                         "locales/de.txt": en.encode() + b"[corpus]\n" + value[::-1] + b"\n",
                         "src/a.c": src.encode() + b'FormatLocaleText(b, n, "corpus");\n'}
            else:
                files = {"locales/en.txt": data, "locales/de.txt": data, "locales/fr.txt": en.encode(),
                         "src/a.c": src.encode()}
            for rel, content in files.items():
                path = os.path.join(tree, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(content)
            trees.append(tree)
    return trees


def plant_faults(source, work):
    """A copy of a generated tree with findings of every kind planted, named
    after the tree, so that several --faults trees keep copies of their own."""
    tree = os.path.join(work, "faults-" + os.path.basename(source.rstrip("/")))
    shutil.rmtree(tree, ignore_errors=True)
    shutil.copytree(source, tree, symlinks=True)
    rng = random.Random(18)
    sources = []
    for dirpath, _, filenames in os.walk(os.path.join(tree, "src")):
        sources += [os.path.join(dirpath, n) for n in sorted(filenames) if n.endswith((".c", ".h"))]
    sources.sort()
    # Calls with keys English lacks: plain, after multi-byte text, on lines
    # longer than a piece, many in one file (more than a job keeps).
    for i, path in enumerate(rng.sample(sources, min(len(sources), 400))):
        with open(path, "ab") as f:
            f.write(b'GetLocaleText("missing_%d"); FormatLocaleText(b, n, "fmt_missing_%d");\n' % (i, i))
            f.write(("/* \u00e9t\u00e9 \U0001F600 */ GetLocaleText(\"utf8_%d\")\n" % i).encode())
            if i % 10 == 0:
                f.write(b"x" * 3000 + b'GetLocaleText("long_line_%d")\n' % i)
    with open(sources[0], "ab") as f:
        for i in range(3000):
            f.write(b'FormatLocaleText("many_%d"); GetLocaleText("get_%d");\n' % (i, i))
    locales = os.path.join(tree, "locales")
    en_path = os.path.join(locales, "en.txt")
    with open(en_path, "ab") as f:
        for i in range(50):
            f.write(b"[unused_%d]\nNot used\n" % i)
        f.write(b"[theme_sky]\nSky again\n[fmt_planted]\n%d of %s\n[fmt_bad]\n100%\n")
    with open(sources[1], "ab") as f:
        f.write(b'FormatLocaleText(b, n, "fmt_planted", 1, "x"); FormatLocaleText(b, n, "fmt_bad");\n')
    translations = sorted(n for n in os.listdir(locales) if n.endswith(".txt") and n not in ("en.txt", "index.txt"))
    for n, name in enumerate(translations):
        path = os.path.join(locales, name)
        with open(path, "rb") as f:
            text = f.read()
        entries = text.split(b"\n[")
        kept = [e for i, e in enumerate(entries) if i == 0 or rng.random() > 0.02 * (n % 5)]
        text = b"\n[".join(kept)
        text += b"[stale_%d]\nOld\n[no_value_%d]\n---\n[fmt_planted]\n%%s %%n\n" % (n, n)
        if n % 7 == 3:
            text = text.replace(b"\n", b"\r\n")
        with open(path, "wb") as f:
            f.write(text)
    os.makedirs(os.path.join(locales, "zz_dir.txt"), exist_ok=True)
    if not os.path.lexists(os.path.join(locales, "zz_gone.txt")):
        os.symlink("nowhere.txt", os.path.join(locales, "zz_gone.txt"))
    return tree


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("trees", nargs="*")
    parser.add_argument("--corpus")
    parser.add_argument("--faults", action="append", default=[])
    parser.add_argument("--work", default="/tmp/lk-compare")
    args = parser.parse_args()
    shutil.rmtree(os.path.join(args.work, "import"), ignore_errors=True)
    shutil.rmtree(os.path.join(args.work, "import-xliff"), ignore_errors=True)
    os.makedirs(args.work, exist_ok=True)
    comparison = Comparison(os.path.abspath(args.before), os.path.abspath(args.after), args.work)
    trees = [(os.path.abspath(t), True) for t in args.trees]
    for source in args.faults:
        trees.append((plant_faults(os.path.abspath(source), args.work), False))
    if args.corpus:
        trees += [(t, True) for t in corpus_trees(args.corpus, args.work)]
    cli = os.path.join(args.work, "cli")
    os.makedirs(os.path.join(cli, "locales"), exist_ok=True)
    with open(os.path.join(cli, "locales", "en.txt"), "w") as f:
        f.write("[theme_sky]\nSky\n")
    for cli_args in CLI_ARGS:
        comparison.each("command line", " ".join(cli_args) or "(none)",
                        lambda b, a=cli_args: run([os.path.join(b, "locale_keys")] + a, cwd=cli))
    print(f"command line: {comparison.runs} runs compared")
    for tree, write in trees:
        before = comparison.runs
        files = len(snapshot_names(tree, 10000))
        comparison.tree(tree, write=write and files < 2000, big=files >= 10000)
        print(f"{tree}: {comparison.runs - before} runs compared")
    for d in comparison.differences:
        print("DIFFERENT: " + d)
    print(f"{comparison.runs} runs compared, {len(comparison.differences)} differ")
    return 1 if comparison.differences else 0


def snapshot_names(tree, most):
    """The names of the files under tree, up to `most` of them."""
    names = []
    for _, _, filenames in os.walk(tree):
        names += filenames
        if len(names) >= most:
            break
    return names


if __name__ == "__main__":
    sys.exit(main())
