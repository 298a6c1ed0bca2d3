// The git program as the history readers run it.
#include "history/git_process.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "git_repo.h"
#include "project_dir.h"

namespace locale_keys {
namespace {

class GitProcessTest : public ProjectDir {
 protected:
  void SetUp() override {
    ProjectDir::SetUp();
    if (!GitAvailable()) GTEST_SKIP() << "the git program is not installed";
    Enter();
  }
};

TEST_F(GitProcessTest, RunCapturesOutputAndStatus) {
  GitOutput fail = run_git({"rev-parse", "--verify", "HEAD"});
  EXPECT_TRUE(fail.started);
  EXPECT_EQ(128, fail.status);
  EXPECT_EQ("not a git repository (or any of the parent directories): .git", git_reason(fail));
  // More than a pipe holds.
  GitRepo repo(root_);
  std::string big(300000, 'x');
  repo.Write("big", big);
  repo.Commit("Big");
  GitOutput out = run_git({"cat-file", "blob", "HEAD:big"});
  EXPECT_TRUE(out.started);
  EXPECT_EQ(0, out.status);
  EXPECT_EQ(big, out.out);
  EXPECT_EQ("", out.err);
}

TEST_F(GitProcessTest, BlobReaderStaysInStepAfterMissingObjects) {
  GitRepo repo(root_);
  std::string big;
  for (int i = 0; big.size() < 200000; i++) big += "[key_" + std::to_string(i) + "]\nText\n";
  repo.Write("big.txt", big);
  repo.Write("small.txt", "small\n");
  repo.Commit("Two files");
  auto id = [&](const std::string& object) {
    std::string out = repo.Git({"rev-parse", object});
    return out.substr(0, out.find('\n'));
  };
  GitBlobReader reader;
  std::string content = "junk";
  EXPECT_FALSE(reader.read(std::string(40, '0'), &content));  // missing
  EXPECT_EQ("", content);
  EXPECT_TRUE(reader.read(id("HEAD:big.txt"), &content));
  EXPECT_EQ(big, content);
  EXPECT_FALSE(reader.read(id("HEAD^{tree}"), &content));  // a tree, no blob
  EXPECT_TRUE(reader.read(id("HEAD:small.txt"), &content));
  EXPECT_EQ("small\n", content);
}

// Where the probe says git finds no repository, git itself must say so:
// it may only leave out starting git, never change what git would answer.
TEST_F(GitProcessTest, NoRepositoryOnlyWhereGitFindsNone) {
  auto git_finds_none = [] {
    GitOutput out = run_git({"rev-parse", "--is-inside-work-tree"});
    return out.started && out.status == 128 && git_reason(out).find("not a git repository") == 0;
  };
  auto in = [&](const std::string& rel) { ASSERT_EQ(0, chdir(Path(rel).c_str())) << rel; };
  Mkdir("plain/sub");
  in("plain/sub");
  // The temporary directory itself may lie in a repository; then the probe
  // must not say otherwise, and the plain case says nothing.
  const bool outside = git_finds_none();
  EXPECT_EQ(outside, git_finds_no_repository());

  // An environment that tells git where its repository is.
  for (const char* name : {"GIT_DIR", "GIT_COMMON_DIR", "GIT_WORK_TREE"}) {
    setenv(name, Path("plain").c_str(), 1);
    EXPECT_FALSE(git_finds_no_repository()) << name;
    unsetenv(name);
  }
  // No git on the PATH: git is started, and fails, as before.
  const std::string path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", Path("plain").c_str(), 1);
  EXPECT_FALSE(git_finds_no_repository());
  setenv("PATH", path.c_str(), 1);
  if (!outside) return;

  // A work tree above; a ".git" file (git's link to a repository elsewhere);
  // a bare repository and a directory inside one.
  GitRepo repo(Path("work"));
  Mkdir("work/deep/er");
  Write("linked/.git", "gitdir: ../work/.git\n");
  Mkdir("linked/sub");
  RunGit(Path("."), {"init", "-q", "--bare", "bare.git"});
  for (const char* rel : {"work", "work/deep/er", "linked/sub", "bare.git", "bare.git/objects"}) {
    in(rel);
    EXPECT_FALSE(git_finds_no_repository()) << rel;
    EXPECT_FALSE(git_finds_none()) << rel;
  }
  // A repository's name on something else still counts: git is asked.
  Write("odd/HEAD", "not a repository\n");
  Mkdir("odd/sub");
  in("odd/sub");
  EXPECT_FALSE(git_finds_no_repository());
  in("plain/sub");
  EXPECT_TRUE(git_finds_no_repository());
}

}  // namespace
}  // namespace locale_keys
