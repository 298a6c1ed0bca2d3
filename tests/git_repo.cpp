/*
 * Runs the git program in a child process and builds dated repositories on top of that. RunGit
 * forks, sends the child's output to two files in a temporary directory, waits, then reads both
 * back and removes the directory. Commit stages the work tree and hands over to Dated, which works
 * out the date from commits_, runs the command and asks git for the new HEAD. The dates depend on
 * that count alone, so the order of commits fixes them.
 */
#include "git_repo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_util.h"

bool GitAvailable() { return system("git --version >/dev/null 2>&1") == 0; }

std::string RunGit(const std::string& dir, const std::vector<std::string>& args,
                   const std::string& date) {
  std::string out_dir = MakeTempDir();
  std::string out_path = out_dir + "/out", err_path = out_dir + "/err";
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit leaves the child without running the test program's exit handlers; status 127 then
    // fails the parent's check below.
    if (out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
    setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    setenv("GIT_AUTHOR_NAME", "Tester", 1);
    setenv("GIT_AUTHOR_EMAIL", "tester@example.org", 1);
    setenv("GIT_COMMITTER_NAME", "Tester", 1);
    setenv("GIT_COMMITTER_EMAIL", "tester@example.org", 1);
    if (!date.empty()) {
      setenv("GIT_AUTHOR_DATE", date.c_str(), 1);
      setenv("GIT_COMMITTER_DATE", date.c_str(), 1);
    }
    std::vector<char*> argv = {(char*)"git"};
    std::vector<std::string> copy = args;
    // The pointers lead into copy, so copy must not change after this.
    for (std::string& a : copy) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    execvp("git", argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::string out = ReadFile(out_path), err = ReadFile(err_path);
  RemoveTree(out_dir);
  std::string command = "git";
  for (const std::string& a : args) command += " " + a;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << command << " in " << dir << ": " << err;
  return out;
}

GitRepo::GitRepo(const std::string& dir) : dir_(dir) {
  MakeDirs(dir_);
  Git({"init", "-q", "-b", "main"});
}

void GitRepo::Write(const std::string& rel, const std::string& content) const {
  WriteFile(dir_ + "/" + rel, content);
}

// The month is fixed, so n must stay within 1 to 31.
std::string GitRepo::DateOf(int n) {
  char date[64];
  snprintf(date, sizeof date, "2024-01-%02dT12:00:00+00:00", n);
  return date;
}

std::string GitRepo::Dated(const std::vector<std::string>& args) {
  char date[64];
  // With commits_ at 1 this gives 1704196800, noon on 2024-01-02.
  snprintf(date, sizeof date, "%lld +0000",
           1704110400LL + 86400LL * commits_);  // 2024-01-01 12:00 UTC
  RunGit(dir_, args, date);
  commits_++;
  std::string id = Git({"rev-parse", "HEAD"});
  return id.substr(0, id.find('\n'));
}

std::string GitRepo::Commit(const std::string& message) {
  Git({"add", "-A"});
  return Dated({"commit", "-q", "--allow-empty", "-m", message});
}
