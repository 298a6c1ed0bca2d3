/*
 * Builds each test's tree on the helpers of test_util.h, with root_ one level below base_, and
 * TearDown removes both.
 */
#include "project_dir.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_util.h"

void ProjectDir::SetUp() {
  base_ = MakeTempDir();
  root_ = base_ + "/project";
  MakeDirs(root_);
}

void ProjectDir::TearDown() {
  // Leaves the tree before it is removed. Clearing saved_cwd_ lets a test call TearDown and SetUp
  // again by hand.
  if (!saved_cwd_.empty()) {
    EXPECT_EQ(0, chdir(saved_cwd_.c_str()));
    saved_cwd_.clear();
  }
  RemoveTree(base_);
}

std::string ProjectDir::Path(const std::string& rel) const { return root_ + "/" + rel; }

void ProjectDir::Write(const std::string& rel, const std::string& content) {
  WriteFile(Path(rel), content);
}

void ProjectDir::Mkdir(const std::string& rel) { MakeDirs(Path(rel)); }

void ProjectDir::Symlink(const std::string& target, const std::string& rel) {
  std::string path = Path(rel);
  // Path puts a slash after root_, so rfind finds one even for a bare name.
  MakeDirs(path.substr(0, path.rfind('/')));
  ASSERT_EQ(0, symlink(target.c_str(), path.c_str())) << rel;
}

void ProjectDir::Fifo(const std::string& rel) {
  std::string path = Path(rel);
  MakeDirs(path.substr(0, path.rfind('/')));
  ASSERT_EQ(0, mkfifo(path.c_str(), 0644)) << rel;
}

std::vector<std::string> ProjectDir::List(const std::string& rel) const {
  return ListDir(Path(rel));
}

void ProjectDir::Enter() {
  // A repeated Enter keeps the directory saved by the first.
  if (saved_cwd_.empty()) {
    char cwd[PATH_MAX];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd) != nullptr);
    saved_cwd_ = cwd;
  }
  ASSERT_EQ(0, chdir(root_.c_str())) << root_;
}
