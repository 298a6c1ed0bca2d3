#!/usr/bin/env python3
"""Renders the page of `locale_keys stats --format=html` in headless
Chromium: the rendered DOM must name every language and hold no element the
page did not write (a key that looks like markup stays text); at every
viewport width from a phone's to a desktop's, with every key list open, no
element may reach past the viewport or hold content wider than its box (no
horizontal scroll bar, nothing clipped); and a screenshot must not be
blank. It checks a page of long and hostile names, with a git history that
makes some translations outdated, and the page of the shipped example,
examples/progress.

Usage: stats_page_test.py LOCALE_KEYS_BINARY
       stats_page_test.py LOCALE_KEYS_BINARY --screenshot OUT.png
The second form takes the README's picture: the whole page of
examples/progress as it opens, 900 px wide and as tall as the page.
Exits 77 (skipped) where Chromium is not installed, or git (after the
checks it can make without outdated translations)."""

import base64
import fcntl
import json
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from html.parser import HTMLParser

BINARY = os.path.abspath(sys.argv[1])
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLE = os.path.join(SOURCE, "examples", "progress")
LONG_LANGUAGE = "sr_Latn_" + "x" * 70
LONG_KEY = "tutorial_" + "y" * 110
LANGUAGES = ["de", "fr", "pt_BR", "ja", "x<b>y", LONG_LANGUAGE]
# A small phone, the narrow layout's widest, the table's narrowest, the
# closer table's widest, the wide table's narrowest, a desktop.
WIDTHS = [320, 420, 768, 769, 896, 897, 1200]
SHOT_WIDTH = 900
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


class Browser:
    """Headless Chromium driven over its DevTools pipe (its fds 3 and 4:
    JSON messages, each ended by a NUL byte), with one page whose viewport
    is set exactly: a headless window cannot be made narrower than 500 px."""

    def __init__(self, exe, profile):
        commands, self.to_browser = os.pipe()
        self.from_browser, replies = os.pipe()

        def pipe_fds():
            # Moved out of the way first, so that neither lands on the other.
            high = [fcntl.fcntl(fd, fcntl.F_DUPFD, 10) for fd in (commands, replies)]
            os.dup2(high[0], 3)
            os.dup2(high[1], 4)

        # Kept off the network: without these flags Chromium keeps trying
        # hosts it cannot reach.
        self.process = subprocess.Popen(
            [exe, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--hide-scrollbars", "--remote-debugging-pipe", "--user-data-dir=" + profile,
             "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            close_fds=False, preexec_fn=pipe_fds)
        os.close(commands)
        os.close(replies)
        self.next_id, self.buffer, self.events, self.session = 0, b"", [], None
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget",
                                 {"targetId": target, "flatten": True})["sessionId"]
        self.call("Page.enable")

    def close(self):
        try:
            self.session = None
            self.call("Browser.close")
            self.process.wait(timeout=30)
        except Exception:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)

    def message(self, deadline):
        """The next message from the browser, a reply or an event."""
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.from_browser], [], [], left)[0]:
                raise TimeoutError("Chromium does not answer")
            chunk = os.read(self.from_browser, 1 << 16)
            if not chunk:
                raise EOFError("Chromium closed its pipe")
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(text)

    def call(self, method, params=None):
        self.next_id += 1
        request = {"id": self.next_id, "method": method, "params": params or {}}
        if self.session:
            request["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(request).encode() + b"\0")
        deadline = time.monotonic() + 60
        while True:
            reply = self.message(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply["result"]
            if "method" in reply:
                self.events.append(reply["method"])

    def load(self, path, width, height):
        """Shows the file at `path` in a viewport of `width` x `height` px."""
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        self.events = []
        self.call("Page.navigate", {"url": "file://" + path})
        deadline = time.monotonic() + 60
        while "Page.loadEventFired" not in self.events:
            reply = self.message(deadline)
            if "method" in reply:
                self.events.append(reply["method"])

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise RuntimeError("script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def screenshot(self, out):
        """The viewport as a PNG file."""
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(out, "wb") as f:
            f.write(base64.b64decode(data))


def make_project(root):
    keys = ["menu_start", "menu_stats", "breath_in", "breath_out", "<img src=x>", "theme_sky",
            LONG_KEY]
    os.makedirs(os.path.join(root, "locales"))
    with open(os.path.join(root, "locales", "en.txt"), "w") as f:
        f.write("".join("[%s]\n%s text\n" % (k, k) for k in keys))
    for i, lang in enumerate(LANGUAGES):
        with open(os.path.join(root, "locales", lang + ".txt"), "w") as f:
            for j, k in enumerate(keys):
                if (i + j) % 4 == 3:
                    continue  # missing
                if (i * j) % 5 == 4:
                    value = "---"  # no value
                elif j % 3 == 2:
                    value = "%s text" % k  # same as English
                else:
                    value = "%s (%s)" % (k, lang)
                f.write("[%s]\n%s\n" % (k, value))
            f.write("[%s_old]\nx\n" % LONG_KEY)  # stale
    if not shutil.which("git"):
        return False
    # A history in which English changes two texts after the translations:
    # their translated entries are outdated, the fifth part of the bars.
    env = dict(os.environ, GIT_CONFIG_GLOBAL="/dev/null", GIT_CONFIG_NOSYSTEM="1",
               GIT_AUTHOR_NAME="Test", GIT_AUTHOR_EMAIL="test@example.invalid",
               GIT_COMMITTER_NAME="Test", GIT_COMMITTER_EMAIL="test@example.invalid")
    git = lambda *args: subprocess.run(["git", "-C", root] + list(args), env=env, check=True,
                                       capture_output=True)
    git("init", "-q")
    git("add", "-A")
    git("commit", "-q", "-m", "Translations")
    english = os.path.join(root, "locales", "en.txt")
    with open(english) as f:
        text = f.read()
    with open(english, "w") as f:
        f.write(text.replace("breath_in text", "breath_in, new text")
                .replace("theme_sky text", "theme_sky, new text"))
    git("commit", "-q", "-a", "-m", "New English texts")
    return True


def stats_page(root, out):
    """Writes the page of the project at `root` to `out`; returns `out`."""
    r = subprocess.run([BINARY, "stats", "--format=html"], cwd=root, capture_output=True)
    check(r.returncode == 0 and r.stderr == b"", "stats --format=html runs in %s" % root)
    with open(out, "wb") as f:
        f.write(r.stdout)
    return out


class Text(HTMLParser):
    def __init__(self):
        super().__init__()
        self.text, self.tags = [], set()

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)

    def handle_data(self, data):
        self.text.append(data)


# Opens every key list.
OPEN_LISTS = 'for (const d of document.querySelectorAll("details")) d.open = true;'

# The viewport's width, the page's size, and every element that reaches
# past the viewport or whose content is wider than its box.
LAYOUT = r"""(function () {
  const width = document.documentElement.clientWidth;
  const name = (e) => e.tagName.toLowerCase() +
      (typeof e.className === "string" && e.className ? "." + e.className : "") +
      ' "' + (e.textContent || "").replace(/\s+/g, " ").trim().slice(0, 40) + '"';
  const bad = [];
  for (const e of document.body.querySelectorAll("*")) {
    const r = e.getBoundingClientRect();
    if (r.width === 0 && r.height === 0) continue;
    if (r.left < -0.5 || r.right > width + 0.5)
      bad.push("past the viewport: " + name(e) + " " + r.left + ".." + r.right);
    if (e instanceof SVGElement) continue;
    const display = getComputedStyle(e).display;
    if (display === "inline" || display === "contents") continue;
    if (e.scrollWidth > e.clientWidth + 1)
      bad.push("content wider than its box: " + name(e) + " " + e.scrollWidth + " > " + e.clientWidth);
  }
  return {viewport: window.innerWidth, width: width,
          scroll_width: document.documentElement.scrollWidth,
          height: document.documentElement.scrollHeight, bad: bad};
})()"""


def check_layout(chrome, page, what):
    for width in WIDTHS:
        chrome.load(page, width, 900)
        report = chrome.evaluate(OPEN_LISTS + LAYOUT)
        check(report["viewport"] == width and report["width"] == width,
              "%s: laid out %d px wide" % (what, width))
        check(report["scroll_width"] <= width,
              "%s at %d px: no horizontal scroll bar (page %d px wide)"
              % (what, width, report["scroll_width"]))
        check(not report["bad"], "%s at %d px: nothing past the viewport or clipped%s"
              % (what, width, "".join("\n         " + b for b in report["bad"][:10])))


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


def screenshot(chrome, page, out):
    """The whole page as it opens (key lists closed), SHOT_WIDTH px wide and
    as tall as the page. Returns its height, or None."""
    chrome.load(page, SHOT_WIDTH, 100)  # shorter than the page: its height is the page's
    height = chrome.evaluate(LAYOUT)["height"]
    chrome.load(page, SHOT_WIDTH, height)
    chrome.screenshot(out)
    return height if png_pixels(out)[:2] == (SHOT_WIDTH, height) else None


def main():
    exe = chromium()
    if not exe:
        print("skip   Chromium is not installed")
        return 77
    work = tempfile.mkdtemp(prefix="lkt-stats-page.")
    chrome = None
    history = False
    try:
        chrome = Browser(exe, os.path.join(work, "profile"))
        example = stats_page(EXAMPLE, os.path.join(work, "example.html"))
        if len(sys.argv) == 4 and sys.argv[2] == "--screenshot":
            height = screenshot(chrome, example, os.path.abspath(sys.argv[3]))
            check(height is not None, "the whole page of examples/progress, %d px wide, %s px tall"
                  % (SHOT_WIDTH, height))
            return 1 if failed else 0

        root = os.path.join(work, "project")
        history = make_project(root)
        if not history:
            print("skip   git is not installed: no outdated translations on the page")
        page = stats_page(root, os.path.join(work, "stats.html"))
        chrome.load(page, 1200, 900)
        parser = Text()
        parser.feed(chrome.evaluate("document.documentElement.outerHTML"))
        text = "".join(parser.text)
        for lang in LANGUAGES:
            check(lang in text, "the rendered page names %r" % lang[:20])
        check("<img src=x>" in text, "a key that looks like markup is shown as text")
        check("img" not in parser.tags and "script" not in parser.tags,
              "no element the page did not write: %s" % sorted(parser.tags))
        check("svg" in parser.tags and "details" in parser.tags, "bars and key lists are there")

        check_layout(chrome, page, "long names")
        check_layout(chrome, example, "examples/progress")

        shot = os.path.join(work, "stats.png")
        chrome.load(page, 1000, 800)
        chrome.screenshot(shot)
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
        if history:
            check("Outdated (English changed since)" in text, "the key lists name outdated keys")
            purple = any(abs(c[0] - 0x7b) < 8 and abs(c[1] - 0x61) < 8 and abs(c[2] - 0xc9) < 8
                         for c in colors)
            check(purple, "the bars show outdated translations (their color is there)")
    finally:
        if chrome:
            chrome.close()
        shutil.rmtree(work, ignore_errors=True)
    if failed:
        print("%d check(s) failed" % len(failed))
        return 1
    print("all page checks passed")
    return 0 if history else 77


if __name__ == "__main__":
    sys.exit(main())
