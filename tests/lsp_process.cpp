#include "lsp_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "lsp_client.h"
#include "test_util.h"

namespace {

double Now() { return MonotonicSeconds(); }

}  // namespace

LspProcess::LspProcess(const std::string& dir, const std::vector<std::string>& args) {
  int to[2], from[2];
  if (pipe2(to, O_CLOEXEC) != 0 || pipe2(from, O_CLOEXEC) != 0) abort();
  err_dir_ = MakeTempDir();
  std::string err_path = err_dir_ + "/err";
  pid_ = fork();
  if (pid_ == 0) {
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(to[0], 0);
    dup2(from[1], 1);
    dup2(err, 2);
    std::vector<std::string> all = {"locale_keys", "lsp"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    execv(LOCALE_KEYS_BINARY, argv.data());
    _exit(127);
  }
  close(to[0]);
  close(from[1]);
  connection_ = std::make_unique<LspConnection>(to[1], from[0]);
}

LspProcess::~LspProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  RemoveTree(err_dir_);
}

int LspProcess::Wait(double timeout_seconds) {
  double deadline = Now() + timeout_seconds;
  int status;
  for (;;) {
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (Now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      return -2;
    }
    usleep(2000);
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string LspProcess::Stderr() const { return ReadFile(err_dir_ + "/err"); }
