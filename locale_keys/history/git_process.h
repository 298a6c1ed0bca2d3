// Runs the git program for the history readers: one command to its end
// with its output captured, or a long-lived `git cat-file --batch` that
// hands out blobs one at a time.
//
// Every command runs in the working directory with the caller's
// environment plus settings that keep git from asking anything, taking
// optional locks, translating its messages or fetching missing objects
// from a promisor remote.
#ifndef LOCALE_KEYS_HISTORY_GIT_PROCESS_H_
#define LOCALE_KEYS_HISTORY_GIT_PROCESS_H_

#include <sys/types.h>

#include <string>
#include <vector>

namespace locale_keys {

// What one git command gave.
struct GitOutput {
  bool started = false;  // false: git could not be started (`error` says why)
  int status = -1;       // exit status; -1 when killed by a signal
  std::string out;       // standard output
  std::string err;       // standard error
  std::string error;     // why git could not be started
};

// Runs `git <args>` and waits for it.
GitOutput run_git(const std::vector<std::string>& args);

// Whether git, run here, would surely find no repository, so that a tree
// outside any goes without starting git: GIT_DIR, GIT_COMMON_DIR and
// GIT_WORK_TREE are not set, neither the working directory nor any
// directory above it holds an entry named ".git" or "HEAD" (what git
// looks for, in a work tree and in a bare repository), and a git program
// is on the PATH (where none is, starting it tells why). False whenever a
// directory cannot be looked into.
bool git_finds_no_repository();

// The first line of git's standard error, "fatal: " and "error: " left
// out: the reason a failed command gives.
std::string git_reason(const GitOutput& output);

// `git cat-file --batch`, started on first use and ended with the object.
class GitBlobReader {
 public:
  GitBlobReader() = default;
  GitBlobReader(const GitBlobReader&) = delete;
  GitBlobReader& operator=(const GitBlobReader&) = delete;
  ~GitBlobReader();

  // Reads the object of type `type` with the full hex id `id` into
  // `content`. Returns false when it is missing, of another type, or git
  // fails (and then for every later call).
  bool read(const std::string& id, std::string* content, const char* type = "blob");

 private:
  bool start();
  bool fill();  // reads more of git's output into buffer_; false at its end
  void stop();

  pid_t pid_ = -1;
  int in_ = -1;   // git's standard input (a socket: writes never raise SIGPIPE)
  int out_ = -1;  // git's standard output
  bool failed_ = false;
  std::string buffer_;  // read and not yet used
};

}  // namespace locale_keys

#endif  // LOCALE_KEYS_HISTORY_GIT_PROCESS_H_
