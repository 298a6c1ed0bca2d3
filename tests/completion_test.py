#!/usr/bin/env python3
"""The bash completion of locale_keys in a real interactive bash, driven
through tmux: keys are typed as a user types them (Tab, or M-* to insert
every candidate), then the completed line is run with printf in place of
locale_keys, so that the words bash would pass come out one per line.

Runs every case in plain bash with contrib/locale_keys.bash sourced, once
with bash's word breaks and once without "=" among them, and in bash with
bash-completion loaded, which finds the script by the command's name as it
finds an installed one.

Usage: completion_test.py SOURCE_DIR
Exits 77 (skipped) where tmux is missing, or bash-completion for the second
run or git for the branches after --since, after running what it can."""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.abspath(sys.argv[1])
SCRIPT = os.path.join(SOURCE, "contrib", "locale_keys.bash")
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"

# What is typed, the keys that complete it, and the words of the line then.
CASES = [
    ("locale_keys ch", "Tab", ["check"]),
    ("locale_keys ls", "Tab", ["lsp"]),
    ("locale_keys lsp -", "M-*", ["lsp", "--help", "--verbose", "-C"]),
    ("locale_keys export --format=x", "M-*", ["export", "--format=xliff", "xliff2"]),
    ("locale_keys export -o od", "Tab", ["export", "-o", "odd dir/"]),
    ("locale_keys import --write -", "M-*", ["import", "--write", "--help", "--include-fuzzy", "-C"]),
    ("locale_keys -", "M-*", ["--help", "--version"]),
    ("locale_keys check --format=gn", "Tab", ["check", "--format=gnu"]),
    ("locale_keys stats --format=", "M-*", ["stats", "--format=html", "json", "text"]),
    ("locale_keys lint --format ", "M-*", ["lint", "--format", "gnu", "json", "sarif", "text"]),
    ("locale_keys stats --format j", "Tab", ["stats", "--format", "json"]),
    ("locale_keys check -", "M-*", ["check", "--format", "--help", "-C"]),
    ("locale_keys check --format=json -", "M-*", ["check", "--format=json", "--help", "-C"]),
    ("locale_keys lint --strict --format gnu -", "M-*",
     ["lint", "--strict", "--format", "gnu", "--help", "--since", "-C"]),
    ("locale_keys lint --format=gnu --st", "Tab", ["lint", "--format=gnu", "--strict"]),
    ("locale_keys stats --s", "Tab", ["stats", "--since"]),
    ("locale_keys fix --write --add-missing -", "M-*",
     ["fix", "--write", "--add-missing", "--help", "--remove-stale", "--remove-unused", "-C"]),
    ("locale_keys fix -C odd\\ d", "Tab", ["fix", "-C", "odd dir/"]),
    ("locale_keys check -C od", "Tab", ["check", "-C", "odd dir/"]),
    ("locale_keys check -C odd\\ dir/ --format=s", "Tab",
     ["check", "-C", "odd dir/", "--format=sarif"]),
]

# The branches and tags of the repository "repo" after --since, found through
# -C however it was typed; only where git is installed.
GIT_CASES = [
    ("locale_keys stats -C repo --since m", "M-*", ["stats", "-C", "repo", "--since", "main", "menu"]),
    ("locale_keys lint -C 'repo' --since=v", "Tab", ["lint", "-C", "repo", "--since=v1.0"]),
    ("locale_keys lint --since ma", "Tab", ["lint", "--since", "ma"]),  # no repository here
    ("locale_keys check -C repo --since m", "M-*", ["check", "-C", "repo", "--since", "m"]),
]

# Where "=" does not break words, every candidate after "--format=" is a
# whole "--format=..." word.
WHOLE_WORDS = {"locale_keys stats --format=": ["stats", "--format=html", "--format=json",
                                               "--format=text"],
               "locale_keys export --format=x": ["export", "--format=xliff", "--format=xliff2"]}


class Shell:
    """An interactive bash in a tmux session of its own."""

    def __init__(self, work, name, setup):
        self.work = tempfile.mkdtemp(dir=work)  # this shell's files
        self.socket = os.path.join(self.work, "tmux")
        self.count = 0
        home = os.path.join(work, "home")
        os.makedirs(home, exist_ok=True)
        inputrc = os.path.join(self.work, "inputrc")
        with open(inputrc, "w") as f:
            f.write("set bell-style none\nset horizontal-scroll-mode on\n")
        env = ["env", "-i", "HOME=" + home, "PATH=" + os.environ.get("PATH", "/usr/bin:/bin"),
               "TERM=screen", "INPUTRC=" + inputrc, "PS1=$ ",
               "XDG_DATA_DIRS=" + os.path.join(work, "share"),
               "BASH_COMPLETION_USER_DIR=" + os.path.join(work, "none")]
        command = shlex.join(env + ["bash", "--norc", "--noprofile", "-i"])
        subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", "new-session", "-d",
                        "-x", "250", "-y", "40", "-c", work, command], check=True)
        self.run_line(setup)

    def keys(self, *keys, literal=False):
        subprocess.run(["tmux", "-S", self.socket, "send-keys"] + (["-l"] if literal else [])
                       + list(keys), check=True)

    def wait_for(self, path, seconds=20):
        end = time.time() + seconds
        while time.time() < end:
            if os.path.exists(path):
                return open(path).read()
            time.sleep(0.02)
        return None

    def run_line(self, line):
        """Runs a command line and waits until it is done."""
        self.count += 1
        done = os.path.join(self.work, "done.%d" % self.count)
        self.keys(line + " && touch " + shlex.quote(done), literal=True)
        self.keys("Enter")
        if self.wait_for(done) is None:
            sys.exit("the shell did not run: " + line)

    def complete(self, typed, key):
        """Types `typed`, presses `key`, and returns the words of the line."""
        self.count += 1
        out = os.path.join(self.work, "words.%d" % self.count)
        self.keys(typed, literal=True)
        self.keys(key)
        # The line becomes: printf '<%s>\n' locale_keys ... > out.tmp && mv
        self.keys("C-a")
        self.keys("printf '<%s>\\n' ", literal=True)
        self.keys("C-e")
        self.keys(" > %s.tmp && mv %s.tmp %s" % (out, out, out), literal=True)
        self.keys("Enter")
        text = self.wait_for(out)
        if text is None:
            return None
        return [w[1:-1] for w in text.splitlines()][1:]

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)


def run_cases(work, name, setup, cases, overrides={}):
    failed = 0
    shell = Shell(work, name, setup)
    try:
        for typed, key, expected in cases:
            expected = overrides.get(typed, expected)
            got = shell.complete(typed, key)
            ok = got == expected
            failed += not ok
            print("%s %s: %r + %s -> %r%s" % ("ok    " if ok else "FAILED", name, typed, key, got,
                                              "" if ok else " (expected %r)" % expected))
    finally:
        shell.close()
    return failed


def make_repo(path):
    """A git repository with the branches main and menu and the tag v1.0;
    False where git is not installed."""
    if not shutil.which("git"):
        return False
    git = ["git", "-C", path, "-c", "user.name=Test", "-c", "user.email=test@example.invalid"]
    subprocess.run(["git", "init", "-q", "-b", "main", path], check=True)
    subprocess.run(git + ["commit", "-q", "--allow-empty", "-m", "Start"], check=True)
    subprocess.run(git + ["branch", "menu"], check=True)
    subprocess.run(git + ["tag", "v1.0"], check=True)
    return True


def main():
    if not shutil.which("tmux"):
        print("skip   tmux is not installed")
        return 77
    work = tempfile.mkdtemp(prefix="lkt-completion.")
    try:
        os.mkdir(os.path.join(work, "odd dir"))
        os.mkdir(os.path.join(work, "other"))
        cases = CASES
        skipped = not make_repo(os.path.join(work, "repo"))
        if skipped:
            print("skip   git is not installed: no branches after --since")
        else:
            cases = CASES + GIT_CASES
        failed = run_cases(work, "plain bash", "source " + shlex.quote(SCRIPT), cases)
        # "--format=gn" then comes as one word, and so must its completion.
        failed += run_cases(work, "bash, '=' no word break",
                            "source %s && COMP_WORDBREAKS=${COMP_WORDBREAKS//=}" % shlex.quote(SCRIPT),
                            cases, WHOLE_WORDS)
        if os.path.exists(BASH_COMPLETION):
            # Found as bash-completion finds an installed script: by name,
            # in a completions directory on XDG_DATA_DIRS.
            completions = os.path.join(work, "share", "bash-completion", "completions")
            os.makedirs(completions)
            shutil.copy(SCRIPT, os.path.join(completions, "locale_keys"))
            failed += run_cases(work, "bash-completion", "source " + BASH_COMPLETION, cases)
        else:
            print("skip   bash-completion is not installed (Debian: bash-completion)")
            skipped = True
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failed:
        print("%d case(s) failed" % failed)
        return 1
    return 77 if skipped else 0


if __name__ == "__main__":
    sys.exit(main())
