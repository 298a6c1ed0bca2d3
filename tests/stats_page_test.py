#!/usr/bin/env python3
"""Renders the page of `locale_keys stats --format=html` in headless
Chromium: the rendered DOM must name every language and hold no element the
page did not write (a key that looks like markup stays text), and a
screenshot must not be blank.

Usage: stats_page_test.py LOCALE_KEYS_BINARY
Exits 77 (skipped) where Chromium is not installed."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib
from html.parser import HTMLParser

BINARY = os.path.abspath(sys.argv[1])
LANGUAGES = ["de", "fr", "pt_BR", "ja", "x<b>y"]
failed = []


def check(cond, what):
    print(("ok     " if cond else "FAILED ") + what)
    if not cond:
        failed.append(what)


def chromium():
    for name in ["chromium", "chromium-browser", "google-chrome"]:
        path = shutil.which(name)
        if path:
            return path
    return None


def browser(exe, profile, *args):
    # Headless, and kept off the network: without these flags Chromium keeps
    # trying hosts it cannot reach.
    return subprocess.run(
        [exe, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--user-data-dir=" + profile, "--hide-scrollbars"] + list(args),
        capture_output=True, timeout=120)


def make_project(root):
    keys = ["menu_start", "menu_stats", "breath_in", "breath_out", "<img src=x>", "theme_sky"]
    os.makedirs(os.path.join(root, "locales"))
    with open(os.path.join(root, "locales", "en.txt"), "w") as f:
        f.write("".join("[%s]\n%s text\n" % (k, k) for k in keys))
    for i, lang in enumerate(LANGUAGES):
        with open(os.path.join(root, "locales", lang + ".txt"), "w") as f:
            for j, k in enumerate(keys):
                if (i + j) % 4 == 3:
                    continue  # missing
                f.write("[%s]\n%s\n" % (k, "---" if (i * j) % 5 == 4 else "%s (%s)" % (k, lang)))


class Text(HTMLParser):
    def __init__(self):
        super().__init__()
        self.text, self.tags = [], set()

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)

    def handle_data(self, data):
        self.text.append(data)


def png_pixels(path):
    """Decodes an 8-bit RGB or RGBA PNG: returns (width, height, rows)."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and color in (2, 6), (depth, color)
            channels = 3 if color == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def main():
    exe = chromium()
    if not exe:
        print("skip   Chromium is not installed")
        return 77
    work = tempfile.mkdtemp(prefix="lkt-stats-page.")
    try:
        root = os.path.join(work, "project")
        make_project(root)
        r = subprocess.run([BINARY, "stats", "--format=html"], cwd=root, capture_output=True)
        check(r.returncode == 0 and r.stderr == b"", "stats --format=html runs")
        page = os.path.join(work, "stats.html")
        with open(page, "wb") as f:
            f.write(r.stdout)
        profile = os.path.join(work, "profile")

        dom = browser(exe, profile, "--dump-dom", "file://" + page)
        check(dom.returncode == 0, "Chromium renders the page")
        parser = Text()
        parser.feed(dom.stdout.decode("utf-8", "replace"))
        text = "".join(parser.text)
        for lang in LANGUAGES:
            check(lang in text, "the rendered page names %r" % lang)
        check("<img src=x>" in text, "a key that looks like markup is shown as text")
        check("img" not in parser.tags and "script" not in parser.tags,
              "no element the page did not write: %s" % sorted(parser.tags))
        check("svg" in parser.tags and "details" in parser.tags, "bars and key lists are there")

        shot = os.path.join(work, "stats.png")
        browser(exe, profile, "--window-size=1000,800", "--screenshot=" + shot, "file://" + page)
        check(os.path.exists(shot), "Chromium takes a screenshot")
        if os.path.exists(shot):
            width, height, channels, rows = png_pixels(shot)
            colors = set()
            for row in rows[::8]:
                for x in range(0, width * channels, channels * 8):
                    colors.add(row[x:x + 3])
            check(width == 1000 and height == 800, "the screenshot is 1000x800")
            check(len(colors) > 20, "the screenshot is not blank: %d colors" % len(colors))
            green = any(abs(c[0] - 0x2e) < 8 and abs(c[1] - 0x9d) < 8 and abs(c[2] - 0x6a) < 8
                        for c in colors)
            check(green, "the bars are drawn (the translated color is there)")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failed:
        print("%d check(s) failed" % len(failed))
        return 1
    print("all page checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
