#include "history/git_process.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>

extern char** environ;

namespace locale_keys {

namespace {

// Settings every git command here runs with; they replace the caller's.
const char* const kGitEnvironment[] = {
    "LC_ALL=C",               // messages as git writes them, untranslated
    "GIT_TERMINAL_PROMPT=0",  // never ask for anything
    "GIT_OPTIONAL_LOCKS=0",   // a read never takes the index lock
    "GIT_NO_LAZY_FETCH=1",    // a partial clone's missing blob stays missing
};

// The caller's environment with kGitEnvironment in place of its own values.
std::vector<std::string> git_environment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; e++) {
    bool replaced = false;
    for (const char* setting : kGitEnvironment) {
      size_t name = strchr(setting, '=') - setting + 1;
      replaced |= strncmp(*e, setting, name) == 0;
    }
    if (!replaced) env.push_back(*e);
  }
  for (const char* setting : kGitEnvironment) env.push_back(setting);
  return env;
}

std::vector<char*> pointers(std::vector<std::string>* strings) {
  std::vector<char*> out;
  for (std::string& s : *strings) out.push_back(&s[0]);
  out.push_back(nullptr);
  return out;
}

// Starts git with `args`; its standard input, output and error become
// `in`, `out` and `err` (-1: /dev/null). Returns its pid, or -1 with
// `error` set.
pid_t spawn_git(const std::vector<std::string>& args, int in, int out, int err,
                std::string* error) {
  std::vector<std::string> argv = {"git"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = git_environment();
  std::vector<char*> argv_p = pointers(&argv), env_p = pointers(&env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int fds[3] = {in, out, err};
  for (int target = 0; target < 3; target++) {
    if (fds[target] >= 0)
      posix_spawn_file_actions_adddup2(&actions, fds[target], target);
    else
      posix_spawn_file_actions_addopen(&actions, target, "/dev/null",
                                       target == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  pid_t pid;
  int rc = posix_spawnp(&pid, "git", &actions, nullptr, argv_p.data(), env_p.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    *error = rc == ENOENT ? "the git program is not installed"
                          : std::string("cannot start git: ") + strerror(rc);
    return -1;
  }
  return pid;
}

int wait_for(pid_t pid) {
  int status;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

namespace {

// Whether `name` is surely not in the directory `dir`.
bool surely_absent(const std::string& dir, const char* name) {
  struct stat st;
  return fstatat(AT_FDCWD, (dir + "/" + name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

// Whether posix_spawnp would find a "git" program on the PATH.
bool git_on_path() {
  const char* path = getenv("PATH");
  std::string_view dirs = path ? path : "/bin:/usr/bin";  // posix_spawnp's default
  for (;;) {
    size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    std::string program = (dir.empty() ? "." : dir) + "/git";
    struct stat st;
    if (stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(program.c_str(), X_OK) == 0)
      return true;
    if (colon == std::string_view::npos) return false;
    dirs.remove_prefix(colon + 1);
  }
}

}  // namespace

bool git_finds_no_repository() {
  for (const char* name : {"GIT_DIR", "GIT_COMMON_DIR", "GIT_WORK_TREE"})
    if (getenv(name)) return false;
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof buffer) || buffer[0] != '/') return false;
  for (std::string dir = buffer;;) {
    if (!surely_absent(dir, ".git") || !surely_absent(dir, "HEAD")) return false;
    size_t slash = dir.rfind('/');
    if (slash == 0 && dir.size() == 1) break;  // the root done
    dir.resize(slash == 0 ? 1 : slash);
  }
  return git_on_path();
}

GitOutput run_git(const std::vector<std::string>& args) {
  GitOutput result;
  int out_pipe[2], err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    result.error = std::string("cannot start git: ") + strerror(errno);
    return result;
  }
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    result.error = std::string("cannot start git: ") + strerror(errno);
    close(out_pipe[0]);
    close(out_pipe[1]);
    return result;
  }
  pid_t pid = spawn_git(args, -1, out_pipe[1], err_pipe[1], &result.error);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (pid >= 0) {
    // Both streams at once, so that a full pipe on one never stalls git.
    struct pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_streams = 2;
    char buffer[1 << 16];
    while (open_streams > 0) {
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      for (int i = 0; i < 2; i++) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) {
          sinks[i]->append(buffer, (size_t)n);
        } else {
          fds[i].fd = -1;
          open_streams--;
        }
      }
    }
    result.started = true;
    result.status = wait_for(pid);
  }
  close(out_pipe[0]);
  close(err_pipe[0]);
  return result;
}

std::string git_reason(const GitOutput& output) {
  if (!output.started) return output.error;
  std::string line = output.err.substr(0, output.err.find('\n'));
  for (const char* prefix : {"fatal: ", "error: "})
    if (line.compare(0, strlen(prefix), prefix) == 0) line.erase(0, strlen(prefix));
  if (line.empty()) line = "git failed with status " + std::to_string(output.status);
  return line;
}

GitBlobReader::~GitBlobReader() { stop(); }

bool GitBlobReader::start() {
  int in_pair[2], out_pipe[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in_pair) != 0) return false;
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    close(in_pair[0]);
    close(in_pair[1]);
    return false;
  }
  std::string error;
  pid_ = spawn_git({"cat-file", "--batch"}, in_pair[1], out_pipe[1], -1, &error);
  close(in_pair[1]);
  close(out_pipe[1]);
  in_ = in_pair[0];
  out_ = out_pipe[0];
  fcntl(out_, F_SETPIPE_SZ, 1 << 20);  // fewer trips for large blobs; a failure costs only time
  return pid_ >= 0;
}

void GitBlobReader::stop() {
  if (in_ >= 0) close(in_);  // git ends at the end of its input
  if (out_ >= 0) close(out_);
  if (pid_ >= 0) wait_for(pid_);
  in_ = out_ = -1;
  pid_ = -1;
}

bool GitBlobReader::fill() {
  char chunk[1 << 16];
  for (;;) {
    ssize_t n = ::read(out_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buffer_.append(chunk, (size_t)n);
    return true;
  }
}

bool GitBlobReader::read(const std::string& id, std::string* content, const char* type) {
  content->clear();
  if (failed_ || (pid_ < 0 && !start())) {
    failed_ = true;
    return false;
  }
  // One request, then its whole answer: git flushes after each object, so
  // the two sides never wait on each other.
  std::string request = id + "\n";
  for (size_t sent = 0; sent < request.size();) {
    ssize_t n = send(in_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      return false;
    }
    sent += (size_t)n;
  }
  // "<id> blob <size>\n<content>\n", or "<id> missing\n" (or "ambiguous").
  size_t eol;
  while ((eol = buffer_.find('\n')) == std::string::npos)
    if (!fill()) {
      failed_ = true;
      return false;
    }
  std::string header = buffer_.substr(0, eol);
  buffer_.erase(0, eol + 1);
  size_t type_at = header.find(' ');
  size_t size_at = type_at == std::string::npos ? type_at : header.find(' ', type_at + 1);
  if (size_at == std::string::npos) return false;  // missing: nothing follows
  const bool wanted = header.compare(type_at + 1, size_at - type_at - 1, type) == 0;
  // The content and its newline: what was read already, then the rest read
  // straight into place.
  const size_t size = strtoull(header.c_str() + size_at + 1, nullptr, 10);
  std::string object;
  object.resize(size + 1);
  size_t have = buffer_.size() < size + 1 ? buffer_.size() : size + 1;
  memcpy(&object[0], buffer_.data(), have);
  buffer_.erase(0, have);
  while (have < size + 1) {
    ssize_t n = ::read(out_, &object[have], size + 1 - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      return false;
    }
    have += (size_t)n;
  }
  if (!wanted) return false;
  object.resize(size);
  *content = std::move(object);
  return true;
}

}  // namespace locale_keys
