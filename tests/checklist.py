"""What the suite's Python tests share: a checklist that prints each check
as it is made and keeps the failed and skipped ones, and the recipes README.md shows
(the code block after each "<!-- recipe: NAME -->" line)."""

import os
import re
import sys

failed = []  # what each failed check said
skipped = []  # what each skipped check needed


def skip(why):
    print("skip   " + why)
    skipped.append(why)


def check(cond, what):
    print(("ok     " if cond else "FAILED ") + what)
    if not cond:
        failed.append(what)
    return cond


def readme_recipe(source, name):
    text = open(os.path.join(source, "README.md")).read()
    m = re.search(r"<!-- recipe: %s -->\n```[a-z]*\n(.*?)```" % re.escape(name), text, re.S)
    if not m:
        sys.exit("README.md has no recipe %r" % name)
    return m.group(1)
