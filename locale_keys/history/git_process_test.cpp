// The git program as the history readers run it.
#include "history/git_process.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace locale_keys
