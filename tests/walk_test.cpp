// End-to-end: the walk of the source trees and the missing-key report.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "project_tree.h"

namespace {

class WalkTest : public ProjectTree {
 protected:
  void SetUp() override {
    ProjectTree::SetUp();
    // A key the tool always counts as used, so that only the source
    // findings show.
    Write("locales/en.txt", "[theme_sky]\nSky\n");
  }
  // A source file with one call whose key English lacks.
  void Source(const std::string& rel, const std::string& key) {
    Write(rel, "puts(GetLocaleText(\"" + key + "\"));\n");
  }
};

TEST_F(WalkTest, MissingRootsAreNoError) {
  EXPECT_RUN(Run(), kPassed, "", 0);
  Write("src", "a plain file where a root should be\n");
  Mkdir("vendor/dovra");
  EXPECT_RUN(Run(), kPassed, "", 0);
}

TEST_F(WalkTest, BothRootsInOrderWithLineNumbers) {
  Write("vendor/dovra/src/v.c", "\n\nGetLocaleText(\"from_vendor\");\n");
  Write("src/deep/er/s.c", "GetLocaleText(\"theme_sky\");\nGetLocaleText(\"from_src\");\n");
  EXPECT_RUN(Run(), "",
             Missing("src/deep/er/s.c", "from_src", 2) +
                 Missing("vendor/dovra/src/v.c", "from_vendor", 3) + Verdict(2),
             1);
}

TEST_F(WalkTest, FilesAreSelectedByExactSuffixOfTheirOwnName) {
  const std::vector<std::string> scanned = {"a.c", "b.h", "x.c/y.c", ".hidden.c", ".d/e.c"};
  const std::vector<std::string> ignored = {"c.C",     "d.H",   "e.cc", "f.hpp", ".c",   ".h",
                                            "g.c.bak", "h.cpp", "i.ch", "jc",    "k.txt"};
  for (const auto& name : scanned) Source("src/" + name, name);
  for (const auto& name : ignored) Source("src/" + name, name);
  std::string expected;
  for (const auto& name : List("src")) {
    if (name == "x.c") {
      expected += Missing("src/x.c/y.c", "x.c/y.c");
    } else if (name == ".d") {
      expected += Missing("src/.d/e.c", ".d/e.c");
    } else {
      for (const auto& s : scanned)
        if (s == name) expected += Missing("src/" + name, name);
    }
  }
  EXPECT_RUN(Run(), "", expected + Verdict(5), 1);
}

TEST_F(WalkTest, SubdirectoryComesWhereItStandsInTheListing) {
  Source("src/one.c", "one");
  Source("src/sub/two.c", "two");
  Source("src/sub/inner/three.h", "three");
  std::string expected;
  for (const auto& name : List("src")) {
    if (name == "one.c") expected += Missing("src/one.c", "one");
    if (name == "sub") {
      for (const auto& sub : List("src/sub")) {
        if (sub == "two.c") expected += Missing("src/sub/two.c", "two");
        if (sub == "inner") expected += Missing("src/sub/inner/three.h", "three");
      }
    }
  }
  EXPECT_RUN(Run(), "", expected + Verdict(3), 1);
}

TEST_F(WalkTest, LinksAreFollowedButNamedByTheLink) {
  Source("other/o.c", "through_dir_link");
  Source("other/target.txt", "through_file_link");
  Symlink("../other", "src/linkdir");         // walked as src/linkdir
  Symlink("../other/target.txt", "src/z.c");  // scanned: its own name ends in .c
  Symlink("../other/o.c", "src/plain.txt");   // ignored: its own name does not
  Symlink("nowhere.c", "src/dangling.c");     // skipped
  std::string expected;
  for (const auto& name : List("src")) {
    if (name == "linkdir") expected += Missing("src/linkdir/o.c", "through_dir_link");
    if (name == "z.c") expected += Missing("src/z.c", "through_file_link");
  }
  EXPECT_RUN(Run(), "", expected + Verdict(2), 1);
}

TEST_F(WalkTest, BranchingLinksWalkEachName) {
  Source("shared/s.c", "shared");
  Symlink("../shared", "src/x");
  Symlink("../shared", "src/y");
  Symlink("../../shared", "src/y2/again");
  std::string expected;
  for (const auto& name : List("src")) {
    if (name == "x") expected += Missing("src/x/s.c", "shared");
    if (name == "y") expected += Missing("src/y/s.c", "shared");
    if (name == "y2") expected += Missing("src/y2/again/s.c", "shared");
  }
  EXPECT_RUN(Run(), "", expected + Verdict(3), 1);
}

TEST_F(WalkTest, CyclesAreNotEnteredAgain) {
  Source("src/a/a.c", "in_a");
  Symlink(".", "src/a/self");
  Symlink("../..", "src/a/b/back");  // to src
  Symlink("..", "src/up");           // to the project root, which holds src
  Source("top.c", "top");
  std::string expected;
  for (const auto& name : List("src")) {
    if (name == "a") expected += Missing("src/a/a.c", "in_a");
    if (name == "up") expected += Missing("src/up/top.c", "top");
  }
  RunResult r = Run(20);
  EXPECT_RUN(r, "", expected + Verdict(2), 1);
  EXPECT_LT(r.seconds, 5);
}

TEST_F(WalkTest, ManyCyclesEndQuickly) {
  // Without a guard, every link below multiplies the paths walked.
  Source("src/d/e/f.c", "once");
  for (const char* rel : {"src/l1", "src/l2", "src/l3", "src/d/l1", "src/d/l2", "src/d/e/l1",
                          "src/d/e/l2", "src/d/e/l3"})
    Symlink(".", rel);
  for (const char* rel : {"src/d/up1", "src/d/up2", "src/d/e/up1", "src/d/e/up2"})
    Symlink("..", rel);
  Symlink("../../..", "src/d/e/root");
  Symlink("../../../src", "vendor/dovra/src/into_src");
  // src/d/e/root is the project root, which is on no descent path: it is
  // walked, but its "src" is, and from the second root its
  // "vendor/dovra/src" is. The second root reaches "src" through a link,
  // which is no cycle.
  RunResult r = Run(20);
  EXPECT_RUN(r, "",
             Missing("src/d/e/f.c", "once") + Missing("vendor/dovra/src/into_src/d/e/f.c", "once") +
                 Verdict(2),
             1);
  EXPECT_LT(r.seconds, 5);
}

TEST_F(WalkTest, SpecialFilesAreNeverOpened) {
  Fifo("src/p.c");
  Fifo("src/q.h");
  Symlink("/dev/zero", "src/z.c");
  Symlink("/dev/urandom", "src/r.h");
  // A socket, where the temp path is short enough to bind one.
  std::string sock = Path("src/s.c");
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (sock.size() < sizeof addr.sun_path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
    ASSERT_EQ(0, bind(fd, (sockaddr*)&addr, sizeof addr));
    close(fd);
  }
  Source("src/real/ok.c", "real");
  RunResult r = Run(10);
  EXPECT_RUN(r, "", Missing("src/real/ok.c", "real") + Verdict(1), 1);
}

TEST_F(WalkTest, EntriesWhosePathDoesNotFitAreSkipped) {
  // "src" and four 101-byte levels make 407 bytes; the fifth level makes 508.
  const std::string level(100, 'd');
  std::string dir = "src";
  for (int i = 0; i < 4; i++) dir += "/" + level;
  const std::string level4 = dir;
  Source(level4 + "/a.c", "fits");  // 411 bytes
  const std::string longest = std::string(101, 'n') + ".c";
  Source(level4 + "/" + longest, "exactly_511");                     // 511 bytes
  Source(level4 + "/" + std::string(102, 'm') + ".c", "bytes_512");  // skipped
  dir += "/" + level;
  Source(dir + "/ab.c", "too_long");  // 513 bytes: skipped
  // What the cut path would name: a file that must not be scanned.
  Source(dir + "/ab", "cut_path");
  std::string expected;
  for (const auto& name : List(level4)) {
    if (name == "a.c") expected += Missing(level4 + "/a.c", "fits");
    if (name == longest) expected += Missing(level4 + "/" + longest, "exactly_511");
  }
  ASSERT_EQ(511u, (level4 + "/" + longest).size());
  EXPECT_RUN(Run(), "", expected + Verdict(2), 1);
}

}  // namespace
