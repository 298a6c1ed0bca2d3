// Real git repositories for the tests that read history, made with the git
// program, most often over the shared fixture's project root
// (project_dir.h): every commit at a fixed date, one day after the one
// before, so that runs give the same ids and dates.
#ifndef LOCALE_KEYS_TEST_TESTS_GIT_REPO_H_
#define LOCALE_KEYS_TEST_TESTS_GIT_REPO_H_

#include <string>
#include <vector>

// Whether the git program can be run.
bool GitAvailable();

// Runs `git <args>` in `dir` with a fixed identity and no user or system
// configuration; GIT_AUTHOR_DATE and GIT_COMMITTER_DATE are `date` when it
// is given. Returns its standard output; a failure fails the test.
std::string RunGit(const std::string& dir, const std::vector<std::string>& args,
                   const std::string& date = "");

// A repository whose work tree is `dir`.
class GitRepo {
 public:
  // Makes `dir` (when missing) and runs `git init` there, on branch main.
  explicit GitRepo(const std::string& dir);

  // Writes a file of the work tree, making its directories.
  void Write(const std::string& rel, const std::string& content) const;
  // Runs git in the work tree.
  std::string Git(const std::vector<std::string>& args) const { return RunGit(dir_, args); }
  // Stages everything and commits it, a day after the last commit
  // (the first on 2024-01-01 at 12:00 UTC). Returns the commit's full id.
  std::string Commit(const std::string& message);
  // Runs a git command that makes a commit (a merge, say), dated as Commit
  // dates. Returns HEAD's full id after it.
  std::string Dated(const std::vector<std::string>& args);
  // The date, strict ISO 8601, of the `n`th commit made here (from 1).
  static std::string DateOf(int n);

  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  int commits_ = 0;
};

#endif  // LOCALE_KEYS_TEST_TESTS_GIT_REPO_H_
