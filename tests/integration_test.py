#!/usr/bin/env python3
"""Installs the tool into a temporary prefix and tries what README.md tells
users to do with it: the installed files and man page, the CMake package and
its CTest helper, the Makefile target, the pre-commit hook, the GitHub
problem matcher, and the Debian package.

Usage: integration_test.py BUILD_DIR SOURCE_DIR [package]
With "package", it builds and checks only the Debian package; without, all
the rest. The recipes are taken from README.md, from the code block after
each "<!-- recipe: NAME -->" line, so the README shows what is tested.
Exits 77 (skipped) when a tool a check needs is missing and nothing failed."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written next to the sources
from checklist import check, failed, readme_recipe, skip, skipped  # noqa: E402

BUILD, SOURCE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
PASSING = os.path.join(SOURCE, "examples", "project")
FAILING = os.path.join(SOURCE, "examples", "failing")
FAILING_LINES = [
    "FAIL src/main.c:10 locale call missing English key [menu_strat]",
    "FAIL locales/en.txt unused key [menu_stats]",
    "FAIL locales/de.txt key [menu_start] has no value",
    "FAIL locales/de.txt missing [menu_stats]",
]


def run(args, cwd=None, env=None, **kw):
    return subprocess.run(args, cwd=cwd, env=env, capture_output=True, text=True, **kw)


def recipe(name):
    return readme_recipe(SOURCE, name)


def env_with(prefix):
    env = dict(os.environ)
    env["PATH"] = os.path.join(prefix, "bin") + os.pathsep + env["PATH"]
    return env


def test_install(prefix):
    r = run(["cmake", "--install", BUILD, "--prefix", prefix])
    check(r.returncode == 0, "cmake --install into a temporary prefix")
    for rel in ["bin/locale_keys_test", "share/man/man1/locale_keys_test.1",
                "bin/locale_keys", "share/man/man1/locale_keys.1",
                "share/bash-completion/completions/locale_keys",
                "share/doc/locale-keys-test/README.md",
                "share/locale-keys-test/pre-commit",
                "share/locale-keys-test/locale-keys-test-matcher.json",
                "lib/cmake/locale_keys_test/locale_keys_testConfig.cmake",
                "lib/cmake/locale_keys_test/locale_keys_testConfigVersion.cmake",
                "lib/cmake/locale_keys_test/locale_keys_testTargets.cmake"]:
        check(os.path.exists(os.path.join(prefix, rel)), "installed " + rel)
    check(os.access(os.path.join(prefix, "bin/locale_keys_test"), os.X_OK), "binary is executable")
    if shutil.which("groff"):
        for page in ["locale_keys_test.1", "locale_keys.1"]:
            r = run(["groff", "-man", "-ww", "-z", os.path.join(prefix, "share/man/man1", page)])
            check(r.returncode == 0 and r.stdout == "" and r.stderr == "",
                  page + " renders without warnings: " + r.stderr.strip())
    else:
        skip("groff not installed: man page not rendered")
    r = run(["locale_keys_test"], cwd=PASSING, env=env_with(prefix))
    check(r.returncode == 0 and r.stdout == "locale key tests passed\n", "installed binary runs")


def test_editor_and_sarif_recipes(prefix, work):
    check(r"locale_keys\ check\ --format=gnu" in recipe("editor"), "the editor recipe uses gnu lines")
    r = run(["locale_keys", "check", "--format=gnu"], cwd=FAILING, env=env_with(prefix))
    check(r.returncode == 1 and r.stdout.splitlines()[0] ==
          "src/main.c:10:40: error: locale call missing English key [menu_strat] "
          "[missing-english-key]", "gnu lines as GCC prints them: " + r.stdout)
    step = recipe("github-sarif")
    check("locale_keys check --format=sarif > locale-keys.sarif" in step
          and "github/codeql-action/upload-sarif" in step and "sarif_file: locale-keys.sarif" in step,
          "the README's SARIF upload step writes the log and uploads it")


def test_pre_commit_framework(prefix, work):
    hooks = open(os.path.join(SOURCE, ".pre-commit-hooks.yaml")).read()
    check("- id: locale-keys" in hooks and "entry: locale_keys check" in hooks,
          ".pre-commit-hooks.yaml offers the hook locale-keys")
    if not shutil.which("pre-commit") or not os.path.exists(os.path.join(SOURCE, ".git")):
        skip("pre-commit (the framework) or the source's git repository missing")
        return
    env = env_with(prefix)
    env["PRE_COMMIT_HOME"] = os.path.join(work, "pre-commit-home")
    for root, passes in [(PASSING, True), (FAILING, False)]:
        repo = copy_project(root, os.path.join(work, "framework-" + ("pass" if passes else "fail")))
        git(["init", "-q"], repo, env)
        git(["add", "-A"], repo, env)
        r = run(["pre-commit", "try-repo", SOURCE, "locale-keys", "--all-files"], cwd=repo, env=env)
        if passes:
            check(r.returncode == 0, "pre-commit try-repo passes a passing project: " + r.stdout[-400:])
        else:
            check(r.returncode != 0 and "[unused-key]" in r.stdout,
                  "pre-commit try-repo fails a failing project: " + r.stdout[-400:])


def test_ctest(prefix, work):
    snippet = recipe("ctest")
    consumer = open(os.path.join(SOURCE, "tests", "consumer", "CMakeLists.txt")).read()
    check(snippet in consumer, "the README's CTest recipe is what tests/consumer uses")
    for root, passes in [(PASSING, True), (FAILING, False)]:
        build = os.path.join(work, "consumer-" + ("pass" if passes else "fail"))
        r = run(["cmake", "-S", os.path.join(SOURCE, "tests", "consumer"), "-B", build,
                 "-DCMAKE_PREFIX_PATH=" + prefix, "-DPROJECT_ROOT=" + root])
        if not check(r.returncode == 0, "consumer project finds the package: " + r.stderr[-300:]):
            continue
        r = run(["ctest", "--output-on-failure"], cwd=build)
        if passes:
            check(r.returncode == 0 and "100% tests passed" in r.stdout,
                  "consumer ctest passes on a passing project")
        else:
            check(r.returncode != 0 and "0% tests passed, 1 tests failed" in r.stdout
                  and all(line in r.stdout for line in FAILING_LINES),
                  "consumer ctest fails on a failing project and shows its FAIL lines")


def copy_project(src, dst):
    shutil.copytree(src, dst, symlinks=True)
    return dst


def test_make(prefix, work):
    makefile = recipe("make")
    for root, passes in [(PASSING, True), (FAILING, False)]:
        project = copy_project(root, os.path.join(work, "make-" + ("pass" if passes else "fail")))
        with open(os.path.join(project, "Makefile"), "w") as f:
            f.write(makefile)
        r = run(["make", "check"], cwd=project, env=env_with(prefix))
        if passes:
            check(r.returncode == 0 and "locale key tests passed" in r.stdout,
                  "make check passes on a passing project")
        else:
            check(r.returncode != 0 and FAILING_LINES[0] in r.stderr,
                  "make check fails on a failing project")


def git(args, cwd, env):
    return run(["git", "-c", "user.name=Test", "-c", "user.email=test@example.invalid",
                "-c", "init.defaultBranch=main"] + args, cwd=cwd, env=env)


def test_pre_commit(prefix, work):
    steps = recipe("pre-commit").replace("/usr/local", prefix)
    repo = copy_project(FAILING, os.path.join(work, "hook-repo"))
    env = env_with(prefix)
    check(git(["init", "-q"], repo, env).returncode == 0, "git init")
    r = run(["sh", "-e", "-c", steps], cwd=repo, env=env)
    check(r.returncode == 0, "the README's hook install steps run: " + r.stderr)
    git(["add", "-A"], repo, env)
    r = git(["commit", "-q", "-m", "failing locale keys"], repo, env)
    check(r.returncode != 0 and "commit refused" in r.stderr and FAILING_LINES[1] in r.stderr,
          "the hook refuses a commit that fails the check")
    # The hook checks what is staged: fix the files, stage them, commit.
    shutil.rmtree(os.path.join(repo, "locales"))
    shutil.rmtree(os.path.join(repo, "src"))
    shutil.copytree(os.path.join(PASSING, "locales"), os.path.join(repo, "locales"))
    shutil.copytree(os.path.join(PASSING, "src"), os.path.join(repo, "src"))
    shutil.copytree(os.path.join(PASSING, "vendor"), os.path.join(repo, "vendor"))
    git(["add", "-A"], repo, env)
    r = git(["commit", "-q", "-m", "passing locale keys"], repo, env)
    check(r.returncode == 0, "the hook lets a passing commit through: " + r.stderr[-300:])
    # A broken file in the working tree that is not staged does not count.
    with open(os.path.join(repo, "locales", "en.txt"), "a") as f:
        f.write("[unstaged_without_value]\n")
    with open(os.path.join(repo, "README"), "w") as f:
        f.write("notes\n")
    git(["add", "README"], repo, env)
    r = git(["commit", "-q", "-m", "notes"], repo, env)
    check(r.returncode == 0, "the hook checks the staged files, not the working tree")


def test_problem_matcher(prefix):
    matcher = json.load(open(os.path.join(SOURCE, "contrib", "locale-keys-test-matcher.json")))
    step = recipe("github-actions")
    check("::add-matcher::/usr/share/locale-keys-test/locale-keys-test-matcher.json" in step
          and "locale_keys_test" in step, "the README's CI step adds the installed matcher")
    patterns = [(m["owner"], m["pattern"][0]) for m in matcher["problemMatcher"]]
    r = run(["locale_keys_test"], cwd=FAILING, env=env_with(prefix))
    lines = r.stderr.splitlines()
    check(lines[:-1] == FAILING_LINES, "the failing example gives the documented lines")
    # Lines the tool can print, including awkward paths and keys.
    lines += ["FAIL src/dir:with:colons/a.c:12 locale call missing English key [a]b:1]",
              "FAIL open locales/en.txt", "FAIL too many locale keys",
              "FAIL open locales directory", "FAIL locales/x.txt key [k] has no value"]

    def annotate(line):
        for owner, p in patterns:
            m = re.match(p["regexp"], line)
            if m:
                return owner, {k: m.group(v) for k, v in p.items() if k != "regexp"}
        return None

    expect = {
        FAILING_LINES[0]: ("locale-keys-test-call", {"file": "src/main.c", "line": "10",
                           "message": "locale call missing English key [menu_strat]"}),
        lines[-5]: ("locale-keys-test-call", {"file": "src/dir:with:colons/a.c", "line": "12",
                    "message": "locale call missing English key [a]b:1]"}),
    }
    for line in lines:
        got = annotate(line)
        if line in expect:
            check(got == expect[line], "matcher: file and line of %r: %r" % (line, got))
        elif line.startswith("FAIL "):
            check(got == ("locale-keys-test", {"message": line}), "matcher: message of %r" % line)
        else:
            check(got is None, "matcher: no annotation for %r" % line)


def test_package(work):
    if not (shutil.which("dpkg-deb") and shutil.which("dpkg-shlibdeps") and shutil.which("cpack")):
        skip("dpkg-deb, dpkg-shlibdeps or cpack missing: no package built")
        return
    # The package holds the programs the suite tests: this tree's, stripped.
    build = os.path.join(work, "package")
    r = run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
             "-B", build])
    if not check(r.returncode == 0, "cpack -G DEB: " + r.stderr[-300:]):
        return
    version = re.search(r"project\(locale_keys_test VERSION ([0-9.]+)",
                        open(os.path.join(SOURCE, "CMakeLists.txt")).read()).group(1)
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    deb = os.path.join(build, "locale-keys-test_%s_%s.deb" % (version, arch))
    if not check(os.path.exists(deb), "package named " + os.path.basename(deb)):
        return
    contents = run(["dpkg-deb", "-c", deb]).stdout
    for path in ["./usr/bin/locale_keys_test", "./usr/share/man/man1/locale_keys_test.1",
                 "./usr/bin/locale_keys", "./usr/share/man/man1/locale_keys.1",
                 "./usr/share/bash-completion/completions/locale_keys",
                 "./usr/share/doc/locale-keys-test/README.md",
                 "./usr/share/locale-keys-test/pre-commit",
                 "./usr/share/locale-keys-test/locale-keys-test-matcher.json",
                 "./usr/lib/cmake/locale_keys_test/locale_keys_testConfig.cmake"]:
        check(re.search(r" %s$" % re.escape(path), contents, re.M) is not None, "package holds " + path)
    fields = run(["dpkg-deb", "-f", deb]).stdout
    for field, pattern in [("Package", r"locale-keys-test"), ("Version", re.escape(version)),
                           ("Architecture", re.escape(arch)), ("Section", r"devel"),
                           ("Maintainer", r".+ <.+@.+>"),
                           # libc6 as dpkg-shlibdeps finds it; the libraries
                           # that import opens, which it cannot find.
                           ("Depends", r"(?=.*libc6)(?=.*\blibxml2\b)(?=.*\blibgettextpo0\b).*"),
                           ("Description", r"check an application's locale files .*")]:
        check(re.search(r"^%s: %s$" % (field, pattern), fields, re.M) is not None,
              "package field " + field)


def main():
    work = tempfile.mkdtemp(prefix="lkt-integration.")
    try:
        if sys.argv[3:] == ["package"]:
            test_package(work)
        else:
            prefix = os.path.join(work, "prefix")
            test_install(prefix)
            test_editor_and_sarif_recipes(prefix, work)
            test_pre_commit_framework(prefix, work)
            test_ctest(prefix, work)
            test_make(prefix, work)
            test_pre_commit(prefix, work)
            test_problem_matcher(prefix)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failed:
        print("%d check(s) failed" % len(failed))
        return 1
    if skipped:
        print("skipped: " + "; ".join(skipped))
        return 77
    print("all integration checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
