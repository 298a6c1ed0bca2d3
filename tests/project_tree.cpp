/*
 * Starts the built programs as child processes and collects what they print, how they end and what
 * they cost. The four free run functions only choose the binary, its name and an optional wrapper;
 * the shared Run below does the fork, the redirection, the time limit and the cleanup.
 * ProjectTree::Run goes through it twice, to hold the companion's check to the tool's results. The
 * small text builders give the expected lines to compare with.
 */
#include "project_tree.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_util.h"

const char kPassed[] = "locale key tests passed\n";

std::string Verdict(int n) { return std::to_string(n) + " locale key test failure(s)\n"; }

std::string Missing(const std::string& path, const std::string& key, long long line) {
  return "FAIL " + path + ":" + std::to_string(line) + " locale call missing English key [" + key +
         "]\n";
}

std::string MissingIn(const std::string& path, const std::string& key) {
  return "FAIL " + path + " missing [" + key + "]\n";
}

std::string Unused(const std::string& key) {
  return "FAIL locales/en.txt unused key [" + key + "]\n";
}

BlockedFifoWriter::BlockedFifoWriter(const std::string& path) {
  pid_ = fork();
  if (pid_ == 0) {
    // With no reader on the FIFO this open does not return, which is the state the class exists to
    // hold.
    int fd = open(path.c_str(), O_WRONLY);
    _exit(fd >= 0 ? 0 : 1);
  }
  // Give the child time to reach its open.
  usleep(50000);
}

bool BlockedFifoWriter::StillBlocked() {
  int status;
  // With WNOHANG, waitpid gives 0 while the child still runs. A failed fork leaves pid_ at -1 and
  // counts as not blocked.
  return pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0;
}

BlockedFifoWriter::~BlockedFifoWriter() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status;
  waitpid(pid_, &status, 0);
}

RunResult ProjectTree::Run(double limit_seconds, bool unprivileged) const {
  RunResult test = RunTool(root_, limit_seconds, unprivileged);
  // After a timeout there is no complete output to compare, and a second run could use up the
  // limit again.
  if (!test.timed_out) {
    // The leading :: is needed, because the member of the same name hides the free function.
    RunResult check = ::RunCompanion(root_, {"check"}, limit_seconds, unprivileged);
    EXPECT_FALSE(check.timed_out) << "locale_keys check";
    EXPECT_EQ(test.out, check.out) << "locale_keys check";
    EXPECT_EQ(test.err, check.err) << "locale_keys check";
    EXPECT_EQ(test.status, check.status) << "locale_keys check";
  }
  return test;
}

RunResult ProjectTree::RunCompanion(const std::vector<std::string>& args, double limit_seconds,
                                    bool unprivileged) const {
  return ::RunCompanion(root_, args, limit_seconds, unprivileged);
}

namespace {

// Runs `binary` with `args` (its argv[0] is `name`), or under `wrapper`.
RunResult Run(const std::string& dir, double limit_seconds, bool unprivileged,
              const std::vector<std::string>& wrapper, const char* binary, const char* name,
              const std::vector<std::string>& tool_args) {
  // The status stays -1 unless the child exits by itself within the limit.
  RunResult result{"", "", -1, false, 0, 0};
  // The captured output lives beside the working directory, never inside it.
  std::string out_dir = MakeTempDir();
  std::string out_path = out_dir + "/out", err_path = out_dir + "/err";
  std::vector<std::string> args = wrapper;
  args.push_back(binary);
  for (const auto& a : tool_args) args.push_back(a);
  double start = MonotonicSeconds();
  pid_t pid = fork();
  if (pid == 0) {
    // Standard input is at end of file from the start, so a program that reads it cannot hang on a
    // terminal.
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Opened now: after dropping privileges the path may not be reachable.
    int exe = open(binary, O_RDONLY | O_CLOEXEC);
    // Setup failures in the child show up as exit status 127, and a failed drop of privileges as
    // 126.
    if (in < 0 || out < 0 || err < 0 || exe < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (unprivileged && geteuid() == 0) {
      // The groups go first: once setuid has given up root, the process may no longer change them.
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
    }
    if (wrapper.empty()) {
      std::vector<char*> argv = {(char*)name};
      // args[0] is the binary's path, which `name` replaces: {binary, "check"} becomes
      // {"locale_keys", "check"}.
      for (size_t i = 1; i < args.size(); i++) argv.push_back(&args[i][0]);
      argv.push_back(nullptr);
      fexecve(exe, argv.data(), environ);
    } else {
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(&a[0]);
      argv.push_back(nullptr);
      // The wrapper is looked up in PATH and gets the binary's path as an argument, so here the
      // tool's argv[0] is up to the wrapper.
      execvp(argv[0], argv.data());
    }
    // Reached only when the exec failed; _exit keeps the child from running on as a second copy of
    // the test.
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  for (;;) {
    // Polls about every 2 ms, which also bounds how finely `seconds` can measure. wait4 is used
    // because it hands back this one child's resource usage.
    pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (MonotonicSeconds() - start > limit_seconds) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      result.timed_out = true;
      break;
    }
    usleep(2000);
  }
  result.seconds = MonotonicSeconds() - start;
  result.max_rss_kb = usage.ru_maxrss;
  if (!result.timed_out && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.out = ReadFile(out_path);
  result.err = ReadFile(err_path);
  RemoveTree(out_dir);
  return result;
}

}  // namespace

RunResult RunTool(const std::string& dir, double limit_seconds, bool unprivileged) {
  return Run(dir, limit_seconds, unprivileged, {}, LOCALE_KEYS_TEST_BINARY, "locale_keys_test", {});
}

RunResult RunCompanion(const std::string& dir, const std::vector<std::string>& args,
                       double limit_seconds, bool unprivileged) {
  return Run(dir, limit_seconds, unprivileged, {}, LOCALE_KEYS_BINARY, "locale_keys", args);
}

RunResult RunToolUnder(const std::vector<std::string>& wrapper, const std::string& dir,
                       double limit_seconds) {
  return Run(dir, limit_seconds, false, wrapper, LOCALE_KEYS_TEST_BINARY, "locale_keys_test", {});
}

RunResult RunCompanionUnder(const std::vector<std::string>& wrapper, const std::string& dir,
                            const std::vector<std::string>& args, double limit_seconds) {
  return Run(dir, limit_seconds, false, wrapper, LOCALE_KEYS_BINARY, "locale_keys", args);
}
