/*
 * Runs the watcher over a real directory tree in a temporary place and compares the project paths
 * it delivers with those expected. A test lays out its files, calls Start(), changes the tree,
 * then lets Changes() drive the watcher as an event loop would: poll the descriptor, read the
 * events, take what is due. The steps of a test depend on their order, since a change not yet
 * delivered in one step would turn up in the next.
 */
#include "lsp/file_watcher.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "lsp_client.h"
#include "test_util.h"

namespace locale_keys::lsp {
namespace {

class FileWatcherTest : public testing::Test {
 protected:
  void SetUp() override {
    base_ = MakeTempDir();
    // The project lies one level down, so a test can keep link targets and moved directories
    // beside it, outside the watched root but inside what TearDown() removes.
    root_ = base_ + "/p";
    MakeDirs(root_);
  }
  void TearDown() override { RemoveTree(base_); }

  void Start() {
    watcher_ = std::make_unique<FileWatcher>(root_, [this](const std::string& line) { log_.push_back(line); });
    std::string error;
    ASSERT_TRUE(watcher_->start(&error)) << error;
  }

  // The changes delivered until they are `expected` or `seconds` pass.
  std::set<std::string> Changes(const std::set<std::string>& expected, double seconds = 2) {
    // Batches add up here, so changes split over two deliveries still match. An extra path is not
    // taken out again: it keeps the sets unequal until the time is up.
    std::set<std::string> seen;
    double start = MonotonicSeconds();
    while (seen != expected && MonotonicSeconds() - start < seconds) {
      int timeout = watcher_->due_in_ms(MonotonicSeconds());
      struct pollfd fd = {watcher_->fd(), POLLIN, 0};
      // due_in_ms() gives -1 when nothing waits, which poll would take as no time limit. That and
      // values over 50 become 50, so the deadline is checked again in time; 20 stays 20.
      int ready = poll(&fd, 1, timeout < 0 || timeout > 50 ? 50 : timeout);
      if (ready > 0) watcher_->read_events(MonotonicSeconds());
      // Asked after a poll that timed out too, as a batch falls due by time passing, with no
      // further event.
      for (const std::string& path : watcher_->take_changes(MonotonicSeconds())) seen.insert(path);
    }
    latency_ = MonotonicSeconds() - start;
    return seen;
  }

  std::string P(const std::string& rel) const { return root_ + "/" + rel; }

  std::string base_, root_;
  std::unique_ptr<FileWatcher> watcher_;
  std::vector<std::string> log_;
  double latency_ = 0;
};

TEST_F(FileWatcherTest, LocaleFilesAndSourcesAreSeenOtherFilesNot) {
  WriteFile(P("locales/en.txt"), "[a]\nA\n");
  WriteFile(P("src/ui/menu.c"), "");
  WriteFile(P("vendor/dovra/src/s.h"), "");
  Start();
  WriteFile(P("locales/en.txt"), "[a]\nB\n");
  WriteFile(P("locales/de.txt"), "[a]\nB\n");
  WriteFile(P("locales/index.txt"), "x");
  WriteFile(P("src/ui/menu.c"), "x");
  WriteFile(P("src/ui/.menu.c.swp"), "x");
  WriteFile(P("src/ui/notes.txt"), "x");
  WriteFile(P("vendor/dovra/src/s.h"), "x");
  WriteFile(P("vendor/other.c"), "x");
  WriteFile(P("top.c"), "x");
  // The swap file, notes.txt, index.txt and the two .c files outside a source root must stay out;
  // "vendor" is watched just for the way to "vendor/dovra".
  const std::set<std::string> expected = {"locales/de.txt", "locales/en.txt", "src/ui/menu.c",
                                          "vendor/dovra/src/s.h"};
  EXPECT_EQ(expected, Changes(expected));
  EXPECT_LT(latency_, 1.0);
  EXPECT_EQ(std::set<std::string>{}, Changes({}, 0.3));
  EXPECT_EQ(std::vector<std::string>{}, log_);
}

TEST_F(FileWatcherTest, DirectoriesThatComeAreWatchedAndThoseThatGoAreNot) {
  WriteFile(P("src/ui/a.c"), "");
  Start();
  // A new tree: its path stands for what is in it.
  MakeDirs(P("src/new/deeper"));
  EXPECT_EQ(std::set<std::string>{"src/new"}, Changes({"src/new"}));
  // Seen only if the watches went down into "deeper" as well as "src/new".
  WriteFile(P("src/new/deeper/b.c"), "x");
  EXPECT_EQ(std::set<std::string>{"src/new/deeper/b.c"}, Changes({"src/new/deeper/b.c"}));
  // A directory renamed: both names; the new one is watched, the old gone.
  ASSERT_EQ(0, rename(P("src/ui").c_str(), P("src/ux").c_str()));
  EXPECT_EQ((std::set<std::string>{"src/ui", "src/ux"}), Changes({"src/ui", "src/ux"}));
  WriteFile(P("src/ux/a.c"), "y");
  EXPECT_EQ(std::set<std::string>{"src/ux/a.c"}, Changes({"src/ux/a.c"}));
  // A source root and "locales" that appear later, as a checkout makes them.
  MakeDirs(P("vendor/dovra/src"));
  MakeDirs(P("locales"));
  // The topmost directory that appeared is named, not the source root two levels below it.
  EXPECT_EQ((std::set<std::string>{"locales", "vendor"}), Changes({"locales", "vendor"}));
  WriteFile(P("vendor/dovra/src/s.c"), "x");
  WriteFile(P("locales/fr.txt"), "x");
  EXPECT_EQ((std::set<std::string>{"locales/fr.txt", "vendor/dovra/src/s.c"}),
            Changes({"locales/fr.txt", "vendor/dovra/src/s.c"}));
  // An inotify watch follows the directory itself and not its name, so the watches must be dropped
  // here, or writes in the moved tree would still count as changes under "src".
  ASSERT_EQ(0, rename(P("src").c_str(), (base_ + "/gone").c_str()));
  EXPECT_EQ(std::set<std::string>{"src"}, Changes({"src"}));
  WriteFile(base_ + "/gone/ux/a.c", "moved away");
  EXPECT_EQ(std::set<std::string>{}, Changes({}, 0.3));
  MakeDirs(P("src"));
  EXPECT_EQ(std::set<std::string>{"src"}, Changes({"src"}));
  WriteFile(P("src/again.c"), "x");
  EXPECT_EQ(std::set<std::string>{"src/again.c"}, Changes({"src/again.c"}));
}

TEST_F(FileWatcherTest, ReplacedByRenameAsEditorsAndFixSaveFiles) {
  WriteFile(P("locales/de.txt"), "[a]\nA\n");
  Start();
  WriteFile(P("locales/.de.txt.tmp"), "[a]\nB\n");
  ASSERT_EQ(0, rename(P("locales/.de.txt.tmp").c_str(), P("locales/de.txt").c_str()));
  // The temporary name had events in the same directory but must not come through.
  EXPECT_EQ(std::set<std::string>{"locales/de.txt"}, Changes({"locales/de.txt"}));
  ASSERT_EQ(0, unlink(P("locales/de.txt").c_str()));
  EXPECT_EQ(std::set<std::string>{"locales/de.txt"}, Changes({"locales/de.txt"}));
}

TEST_F(FileWatcherTest, LinksAreFollowedAsTheWalkFollowsThem) {
  WriteFile(P("src/a.c"), "");
  WriteFile(base_ + "/outside/lib/l.c", "");
  WriteFile(base_ + "/outside/de.txt", "");
  WriteFile(base_ + "/outside/one.c", "");
  ASSERT_EQ(0, symlink((base_ + "/outside/lib").c_str(), P("src/lib").c_str()));
  ASSERT_EQ(0, symlink((base_ + "/outside/one.c").c_str(), P("src/one.c").c_str()));
  MakeDirs(P("locales"));
  ASSERT_EQ(0, symlink((base_ + "/outside/de.txt").c_str(), P("locales/de.txt").c_str()));
  // A cycle: the walk does not enter a directory it is inside.
  ASSERT_EQ(0, symlink("..", P("src/loop").c_str()));
  Start();
  // The writes go to the targets, the expected paths are those of the links. A directory's watch
  // tells nothing of a write to a linked file's target, so such files need watches of their own.
  WriteFile(base_ + "/outside/lib/l.c", "x");
  WriteFile(base_ + "/outside/one.c", "x");
  WriteFile(base_ + "/outside/de.txt", "x");
  const std::set<std::string> expected = {"locales/de.txt", "src/lib/l.c", "src/one.c"};
  EXPECT_EQ(expected, Changes(expected));
  // A link's target replaced by a rename is still watched.
  WriteFile(base_ + "/outside/new.c", "y");
  ASSERT_EQ(0, rename((base_ + "/outside/new.c").c_str(), (base_ + "/outside/one.c").c_str()));
  EXPECT_EQ(std::set<std::string>{"src/one.c"}, Changes({"src/one.c"}));
  // The rename put another inode behind the name, so this write is seen only if the watch moved on
  // to it.
  WriteFile(base_ + "/outside/one.c", "z");
  EXPECT_EQ(std::set<std::string>{"src/one.c"}, Changes({"src/one.c"}));
}

TEST_F(FileWatcherTest, ABurstOfEventsComesAsOneBatch) {
  WriteFile(P("src/a.c"), "");
  Start();
  int batches = 0;
  std::set<std::string> seen;
  double start = MonotonicSeconds(), first = 0;
  // Writes come about a millisecond apart for twice kMaxDelaySeconds, so the longest wait, not the
  // quiet time, has to end the first batch.
  for (int i = 0; MonotonicSeconds() - start < 0.6; i++) {
    WriteFile(P("src/a.c"), std::to_string(i));
    WriteFile(P("src/b" + std::to_string(i % 3) + ".c"), "x");
    usleep(1000);
    watcher_->read_events(MonotonicSeconds());
    std::vector<std::string> batch = watcher_->take_changes(MonotonicSeconds());
    if (!batch.empty() && batches++ == 0) first = MonotonicSeconds() - start;
    seen.insert(batch.begin(), batch.end());
  }
  // The burst lasts longer than the longest wait: one batch came within it.
  EXPECT_GE(batches, 1);
  EXPECT_LE(first, FileWatcher::kMaxDelaySeconds + 0.1);
  // The events left over may name fewer than the four files; Changes() then runs out its 2
  // seconds, and the union of both parts is compared.
  for (const std::string& path : Changes({"src/a.c", "src/b0.c", "src/b1.c", "src/b2.c"}))
    seen.insert(path);
  EXPECT_EQ((std::set<std::string>{"src/a.c", "src/b0.c", "src/b1.c", "src/b2.c"}), seen);
}

}  // namespace
}  // namespace locale_keys::lsp
