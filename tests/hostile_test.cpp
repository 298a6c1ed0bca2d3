// End-to-end: hostile project trees. Each run must end promptly with the
// exact output, whatever the tree holds.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <set>
#include <string>

#include "project_tree.h"
#include "reference_locale.h"
#include "reference_scan.h"
#include "test_util.h"

namespace {

class HostileTest : public ProjectTree {
 protected:
  void SetUp() override {
    ProjectTree::SetUp();
    // A key the tool always counts as used.
    Write("locales/en.txt", "[theme_sky]\nSky\n");
  }
};

std::string RandomBytes(unsigned seed, size_t size) {
  std::mt19937 rng(seed);
  std::string out(size, '\0');
  for (char& ch : out) ch = (char)(rng() & 0xff);
  return out;
}

TEST_F(HostileTest, BinaryFiles) {
  Write("src/random.c", RandomBytes(1, 300000));
  Write("src/random.h", RandomBytes(2, 70000));
  Write("src/zeros.c", std::string(100000, '\0'));
  Write("locales/random.txt", RandomBytes(3, 200000));
  Write("locales/zeros.txt", std::string(5000, '\0'));
  // Random bytes with calls mixed in, so the scan has something to find.
  std::string mixed = RandomBytes(4, 100000);
  for (size_t at = 0; at + 40 < mixed.size(); at += 997)
    mixed.replace(at, 22, "\nGetLocaleText(\"bin\")\n");
  Write("src/mixed.c", mixed);

  // The tool's output on these files is what the plain models of the scan
  // and the loader give, in walk order and listing order.
  const std::set<std::string> english = {"theme_sky"};
  std::string expected;
  for (const auto& name : List("src"))
    expected += ReferenceScan(Path("src/" + name), english, "src/" + name).report;
  for (const auto& name : List("locales")) {
    if (name == "en.txt") continue;
    std::string shown = "locales/" + name;
    ReferenceLoad load = ReferenceLoadLocale(Path(shown), shown);
    expected += load.err;
    bool has_key = false;
    for (const auto& k : load.keys) has_key |= k == "theme_sky";
    if (!has_key) expected += "FAIL " + shown + " missing [theme_sky]\n";
  }
  ASSERT_GT(Lines(expected), 90);
  RunResult r = Run(30);
  EXPECT_RUN(r, "", expected + Verdict(Lines(expected)), 1);
}

// Peak memory of a run of the tool in the project root, in KiB.
long PeakKiB(const std::string& root, RunResult* result) {
  std::string out = MakeTempDir();
  *result = RunToolUnder({MAX_RSS_BINARY, out + "/kib"}, root, 120);
  long kib = atol(ReadFile(out + "/kib").c_str());
  RemoveTree(out);
  return kib;
}

// Appends `count` copies of `bytes` to the file at `path`, a block at a time.
void AppendRepeated(const std::string& path, char byte, size_t count) {
  FILE* f = fopen(path.c_str(), "ab");
  ASSERT_TRUE(f != nullptr);
  const std::string block(1 << 20, byte);
  while (count > 0) {
    size_t n = count < block.size() ? count : block.size();
    ASSERT_EQ(n, fwrite(block.data(), 1, n, f));
    count -= n;
  }
  fclose(f);
}

TEST_F(HostileTest, HugeFilesDoNotGrowMemory) {
  RunResult small;
  long small_kib = PeakKiB(root_, &small);
  ASSERT_EQ(0, small.status);
  ASSERT_GT(small_kib, 0);

  // One source line of 50 MiB with calls at its start, in a piece far
  // into it, and on the next line.
  const size_t kSize = 50u << 20;
  const size_t piece = 24000;  // the deep call sits in piece number piece + 1
  const std::string first = "GetLocaleText(\"first\")";
  const std::string deep = "GetLocaleText(\"deep\")";
  const std::string source = Path("src/huge.c");
  Write("src/huge.c", first);
  AppendRepeated(source, 'x', piece * 2047 + 10 - first.size());
  Write("src/deep.part", deep);
  AppendRepeated(Path("src/deep.part"), 'x', kSize - (piece * 2047 + 10) - deep.size());
  {
    std::string rest = ReadFile(Path("src/deep.part")) + "\nGetLocaleText(\"after\")\n";
    FILE* f = fopen(source.c_str(), "ab");
    ASSERT_EQ(rest.size(), fwrite(rest.data(), 1, rest.size(), f));
    fclose(f);
  }
  remove(Path("src/deep.part").c_str());
  const long first_line_pieces = (long)((kSize + 1 + 2046) / 2047);
  // A translation of 50 MiB: one header and one long value.
  Write("locales/huge.txt", "[theme_sky]\n");
  AppendRepeated(Path("locales/huge.txt"), 'v', kSize);

  RunResult big;
  long big_kib = PeakKiB(root_, &big);
  EXPECT_RUN(big, "",
             Missing("src/huge.c", "first") + Missing("src/huge.c", "deep", piece + 1) +
                 Missing("src/huge.c", "after", first_line_pieces + 1) + Verdict(3),
             1);
  EXPECT_LT(big_kib - small_kib, 2048)
      << "small tree " << small_kib << " KiB, huge files " << big_kib << " KiB";
#ifndef LOCALE_KEYS_SANITIZED
  EXPECT_LT(big_kib, 4096);
#endif
}

TEST_F(HostileTest, LinksOfSeveralShapes) {
  Write("src/a/fa.c", "GetLocaleText(\"in_a\");\n");
  Write("src/b/fb.c", "GetLocaleText(\"in_b\");\n");
  Symlink("../b", "src/a/to_b");  // a and b link to each other
  Symlink("../a", "src/b/to_a");
  Symlink(root_, "src/abs");  // an absolute link to the project root
  Write("top.c", "GetLocaleText(\"top\");\n");
  // Below a, b is walked once through its link, and its link back to a is
  // a cycle; the same from b. Through src/abs the root is walked, but not
  // src again.
  auto below = [&](const std::string& dir, const std::string& shown, const std::string& file,
                   const std::string& key, const std::string& other, const std::string& other_file,
                   const std::string& other_key) {
    std::string out;
    for (const auto& name : List(dir)) {
      if (name == file) out += Missing(shown + "/" + file, key);
      if (name == "to_" + other)
        out += Missing(shown + "/to_" + other + "/" + other_file, other_key);
    }
    return out;
  };
  std::string expected;
  for (const auto& name : List("src")) {
    if (name == "a") expected += below("src/a", "src/a", "fa.c", "in_a", "b", "fb.c", "in_b");
    if (name == "b") expected += below("src/b", "src/b", "fb.c", "in_b", "a", "fa.c", "in_a");
    if (name == "abs") expected += Missing("src/abs/top.c", "top");
  }
  RunResult r = Run(20);
  EXPECT_RUN(r, "", expected + Verdict(5), 1);
  EXPECT_LT(r.seconds, 10);
}

TEST_F(HostileTest, TreeDeeperThanThePathLimit) {
  // "src" and 252 levels of "/d" leave room for "/x.c" in 511 bytes.
  std::string dir = "src";
  for (int i = 0; i < 300; i++) {
    dir += "/d";
    if (i == 251) Write(dir + "/x.c", "GetLocaleText(\"deepest\");\n");
    if (i == 252) Write(dir + "/x.c", "GetLocaleText(\"too_deep\");\n");
  }
  Mkdir(dir);
  std::string fits = "src";
  for (int i = 0; i < 252; i++) fits += "/d";
  fits += "/x.c";
  ASSERT_EQ(511u, fits.size());
  RunResult r = Run(20);
  EXPECT_RUN(r, "", Missing(fits, "deepest") + Verdict(1), 1);
}

// Valgrind does not run sanitizer builds: there, this test does not exist.
#ifndef LOCALE_KEYS_SANITIZED
TEST_F(HostileTest, ValgrindFindsNoErrors) {
  if (system("valgrind --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no valgrind";
  const std::vector<std::string> valgrind = {"valgrind", "-q", "--error-exitcode=99",
                                             "--leak-check=full"};
  RunResult r = RunToolUnder(valgrind, LOCALE_KEYS_SOURCE_DIR "/examples/project");
  EXPECT_RUN(r, kPassed, "", 0);

  // A hostile tree: a cycle, a FIFO, binary bytes, a literal that never
  // closes, a translation with a NUL in a header and an entry without value.
  Write("locales/de.txt", "[theme_sky" + std::string(1, '\0') + "]\n[theme_sky]\n---\n");
  Write("src/a.c", "FormatLocaleText(b, n, GetLocaleText(\"x\"));\n\"");
  Write("src/b.h", RandomBytes(6, 20000) + "\nGetLocaleText(\"y\")");
  Symlink("..", "src/up");
  Fifo("src/p.c");
  std::string expected;
  for (const auto& name : List("src")) {
    if (name == "a.c") expected += Missing("src/a.c", "x") + Missing("src/a.c", "x");
    if (name == "b.h") expected += ReferenceScan(Path("src/b.h"), {"theme_sky"}, "src/b.h").report;
  }
  expected += "FAIL locales/de.txt key [theme_sky] has no value\n";
  r = RunToolUnder(valgrind, root_);
  EXPECT_RUN(r, "", expected + Verdict(Lines(expected)), 1);
}
#endif

TEST_F(HostileTest, FifosAreNeverOpened) {
  // Opening a FIFO for reading, even without blocking, releases a writer
  // waiting in its open: a check that merely fails to read it is not enough.
  Write("locales/de.txt", "[theme_sky]\nHimmel\n");
  Fifo("pipes/en");
  Fifo("pipes/tr");
  Fifo("pipes/src");
  Fifo("src/direct.c");
  Symlink("../pipes/src", "src/linked.c");
  Symlink("../pipes/tr", "locales/fr.txt");
  BlockedFifoWriter translation(Path("pipes/tr"));
  BlockedFifoWriter linked_source(Path("pipes/src"));
  BlockedFifoWriter direct_source(Path("src/direct.c"));
  EXPECT_RUN(Run(10), "",
             "FAIL open locales/fr.txt\n" + MissingIn("locales/fr.txt", "theme_sky") + Verdict(2), 1);
  EXPECT_TRUE(translation.StillBlocked());
  EXPECT_TRUE(linked_source.StillBlocked());
  EXPECT_TRUE(direct_source.StillBlocked());

  remove(Path("locales/en.txt").c_str());
  Symlink("../pipes/en", "locales/en.txt");
  BlockedFifoWriter english(Path("pipes/en"));
  EXPECT_RUN(Run(10), "", "FAIL open locales/en.txt\n", 1);
  EXPECT_TRUE(english.StillBlocked());
}

}  // namespace

namespace {

TEST_F(HostileTest, BigTreeOnWorkersAsOnOneThread) {
  // Enough files that the tool starts its workers (where it may use more
  // than one CPU); the same tree pinned to one CPU runs on one thread. Both
  // must print what the plain model of the scan gives, in walk order.
  std::mt19937 rng(5);
  for (int d = 0; d < 10; d++)
    for (int f = 0; f < 30; f++) {
      std::string src;
      for (int line = (int)(rng() % 40); line > 0; line--) {
        unsigned r = rng() % 4;
        if (r == 0) src += "GetLocaleText(\"miss_" + std::to_string(rng() % 50) + "\");\n";
        else if (r == 1) src += "FormatLocaleText(b, \"fmiss_" + std::to_string(rng() % 50) + "\");\n";
        else if (r == 2) src += "GetLocaleText(\"theme_sky\");\n";
        else src += "int x;\n";
      }
      Write("src/d" + std::to_string(d) + "/f" + std::to_string(f) + ".c", src);
    }
  std::string many;
  for (int i = 0; i < 2000; i++) many += "FormatLocaleText(\"m" + std::to_string(i) + "\"); GetLocaleText(\"g\");\n";
  Write("src/d4/many.c", many);
  std::string expected;
  for (const auto& d : List("src"))
    for (const auto& f : List("src/" + d))
      expected += ReferenceScan(Path("src/" + d + "/" + f), {"theme_sky"}, "src/" + d + "/" + f).report;
  ASSERT_GT(Lines(expected), 4000);
  EXPECT_RUN(Run(), "", expected + Verdict(Lines(expected)), 1);
  if (system("command -v taskset >/dev/null 2>&1") == 0)
    EXPECT_RUN(RunToolUnder({"taskset", "-c", "0"}, root_), "", expected + Verdict(Lines(expected)), 1);
}

TEST_F(HostileTest, FewDescriptorsAllowedGiveTheSameOutput) {
  // Under a limit of open files that one thread can live with but a walk
  // with workers beside it could not (each worker holds a file of its own),
  // every run prints what an unlimited run prints: no file that can be read
  // counts as one that cannot, whichever thread came to it first.
  Write("locales/en.txt", "[k1]\nv\n");
  for (int i = 1; i <= 100; i++) Write("locales/t" + std::to_string(i) + ".txt", "[k1]\nv\n");
  for (int i = 1; i <= 300; i++)
    Write("src/a/b/c/f" + std::to_string(i) + ".c",
          "GetLocaleText(\"k1\"); GetLocaleText(\"zz" + std::to_string(i) + "\");\n");
  const RunResult unlimited = Run();
  ASSERT_EQ(301, Lines(unlimited.err));
  // The limit: 8 numbers left free below it (beside whatever descriptors
  // the runner passes on), for the walk's four listings, one file, and 3
  // more.
  const std::string limited =
      "free=0; n=0; while [ $free -lt 8 ]; do [ -e /proc/$$/fd/$n ] || free=$((free + 1)); "
      "n=$((n + 1)); done; ulimit -n $n && exec \"$0\"";
  for (int run = 0; run < 3; run++)
    EXPECT_RUN(RunToolUnder({"sh", "-c", limited}, root_), "", unlimited.err, 1);
}

}  // namespace
