/*
 * Runs real git commands in a temporary repository and checks which of them change the refs stamp.
 * The stamp has to react to commits, checkouts and resets, yet stay the same for edits and
 * staging.
 */
#include "lsp/kept_history.h"

#include <gtest/gtest.h>

#include <string>

#include "git_repo.h"
#include "project_dir.h"

namespace locale_keys::lsp {
namespace {

using KeptHistoryTest = ProjectDir;

TEST_F(KeptHistoryTest, NoPlacesOutsideAGitWorkTree) {
  Enter();
  EXPECT_FALSE(find_refs_places());
}

// The stamp moves with every commit, checkout and reset, and only then.
TEST_F(KeptHistoryTest, TheStampMovesWhenHeadOrARefMoves) {
  if (!GitAvailable()) GTEST_SKIP() << "the git program is not installed";
  GitRepo repo(root_);
  Enter();
  const std::optional<RefsPlaces> places = find_refs_places();
  ASSERT_TRUE(places);
  EXPECT_EQ(root_ + "/.git", places->git_dir);
  EXPECT_EQ(root_ + "/.git", places->common_dir);
  std::string last = refs_stamp(*places);
  // Each call also makes the current stamp the new baseline, so an assertion covers only the steps
  // since the previous one.
  auto moved = [&] {
    std::string now = refs_stamp(*places);
    const bool changed = now != last;
    last = now;
    return changed;
  };
  repo.Write("locales/en.txt", "[a]\nA\n");
  EXPECT_FALSE(moved());  // a work tree change is no move
  repo.Commit("First");
  EXPECT_TRUE(moved());
  repo.Write("locales/en.txt", "[a]\nB\n");
  repo.Git({"add", "-A"});
  EXPECT_FALSE(moved());  // nor is staging
  repo.Commit("Second");
  EXPECT_TRUE(moved());
  // The new branch points at the same commit, so it is HEAD's own text that changes.
  repo.Git({"checkout", "-q", "-b", "side"});
  EXPECT_TRUE(moved());
  repo.Git({"reset", "-q", "--hard", "HEAD~1"});
  EXPECT_TRUE(moved());
  // No commit changes, but the loose refs move into packed-refs, and the stamp follows the files.
  repo.Git({"pack-refs", "--all"});
  EXPECT_TRUE(moved());
  // Nothing ran in between, so this shows that taking the stamp does not disturb it.
  EXPECT_FALSE(moved());
}

}  // namespace
}  // namespace locale_keys::lsp
