// End-to-end harness: a throwaway project tree and a run of the built tool in it.
#ifndef LOCALE_KEYS_TEST_TESTS_PROJECT_TREE_H_
#define LOCALE_KEYS_TEST_TESTS_PROJECT_TREE_H_

#include <gtest/gtest.h>

#include <sys/types.h>

#include <string>
#include <vector>

#include "project_dir.h"
#include "test_util.h"

// What one run of the tool gave.
struct RunResult {
  std::string out;  // standard output
  std::string err;  // standard error
  int status;       // exit status; -1 if it did not exit normally
  bool timed_out;   // killed for running past the limit
  double seconds;   // wall time
  long max_rss_kb;  // peak resident memory of the process
};

// Runs the built tool with `dir` as working directory and no arguments;
// kills it after `limit_seconds`. With `unprivileged`, a run as root drops to
// the user and group "nobody" (65534) first, so that file modes apply to it.
RunResult RunTool(const std::string& dir, double limit_seconds = 60, bool unprivileged = false);

// Runs the built companion, locale_keys, with `args` and `dir` as working
// directory; otherwise as RunTool.
RunResult RunCompanion(const std::string& dir, const std::vector<std::string>& args,
                       double limit_seconds = 60, bool unprivileged = false);

// RunTool with the tool started by another program: `wrapper` is that
// program and its arguments, and the tool's path is added after them.
RunResult RunToolUnder(const std::vector<std::string>& wrapper, const std::string& dir,
                       double limit_seconds = 300);

// RunCompanion with the companion started by another program, as in
// RunToolUnder.
RunResult RunCompanionUnder(const std::vector<std::string>& wrapper, const std::string& dir,
                            const std::vector<std::string>& args, double limit_seconds = 60);

// A throwaway project tree (project_dir.h) with runs of the built programs
// in it.
class ProjectTree : public ProjectDir {
 protected:
  // RunTool in the project root. Every such run also runs `locale_keys
  // check` there and expects the very same output and status.
  RunResult Run(double limit_seconds = 60, bool unprivileged = false) const;
  // RunCompanion in the project root; with `unprivileged`, as in RunTool.
  RunResult RunCompanion(const std::vector<std::string>& args, double limit_seconds = 60,
                         bool unprivileged = false) const;
};

// Checks a run's three results exactly.
#define EXPECT_RUN(result, expected_out, expected_err, expected_status) \
  do {                                                                  \
    const RunResult& r_ = (result);                                     \
    EXPECT_FALSE(r_.timed_out);                                         \
    EXPECT_EQ(std::string(expected_out), r_.out);                       \
    EXPECT_EQ(std::string(expected_err), r_.err);                       \
    EXPECT_EQ(expected_status, r_.status);                              \
  } while (0)

// The verdict of a run that passed.
extern const char kPassed[];

// The verdict of a run with `n` findings.
std::string Verdict(int n);

// The line of a call at `path`:`line` that passes a key English lacks.
std::string Missing(const std::string& path, const std::string& key, long long line = 1);

// The line of a translation at `path` that lacks the English `key`.
std::string MissingIn(const std::string& path, const std::string& key);

// The line of an English key that nothing uses.
std::string Unused(const std::string& key);

// A child process blocked in open(O_WRONLY) on the FIFO at `path`: it is
// released (and exits) only when some process opens the FIFO for reading.
class BlockedFifoWriter {
 public:
  explicit BlockedFifoWriter(const std::string& path);
  ~BlockedFifoWriter();
  // True while the writer still waits for a reader.
  bool StillBlocked();

 private:
  pid_t pid_;
};

#endif  // LOCALE_KEYS_TEST_TESTS_PROJECT_TREE_H_
