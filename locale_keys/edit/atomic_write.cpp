#include "edit/atomic_write.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "document/locale_document.h"

namespace locale_keys {

namespace {

ssize_t system_write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int system_fsync(int fd) { return ::fsync(fd); }
int system_rename(const char* from, const char* to) { return ::rename(from, to); }

// An unnamed file is linked in through its /proc/self/fd entry, which
// needs no privilege (unlike linkat's AT_EMPTY_PATH): without /proc, none.
int system_open_unnamed(const char* dir, mode_t mode) {
  static const bool proc_fds = access("/proc/self/fd", X_OK) == 0;
  if (!proc_fds) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return open(dir, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

// The name under which the unnamed file open on `fd` can be linked.
std::string proc_fd_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool fail(std::string* error, const std::string& what) {
  *error = what + ": " + strerror(errno);
  return false;
}

}  // namespace

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

const WriteCalls& system_write_calls() {
  static const WriteCalls calls = {system_write, system_fsync, system_rename,
                                   system_open_unnamed};
  return calls;
}

namespace {

// Writes `bytes` to a new temporary file beside `path`, with `mode` (and
// `owner`'s owner, where given), and asks the file system to start writing
// it out; the file is left open on *fd under the name *temp_name, or
// without a name ("") where `unnamed` asks for one and the system has it.
// On failure nothing is left behind.
bool write_temporary(const std::string& path, const std::string& bytes, mode_t mode,
                     const struct stat* owner, bool unnamed, std::string* temp_name,
                     int* fd_out, std::string* error, const WriteCalls& calls) {
  const std::string dir = directory_of(path);
  // In the same directory, so that the rename or link stays on one file
  // system and is atomic; a named one has a dot name beside the file,
  // hidden from a listing by name as a translation ("x.txt"). One without a
  // name, for a new file, spares the directory two changes (its creation
  // and its removal), and leaves nothing behind whatever happens.
  std::vector<char> temp;
  int fd = unnamed ? calls.open_unnamed(dir.c_str(), mode) : -1;
  if (fd < 0) {
    std::string base =
        path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    temp.resize(dir.size() + base.size() + 32);
    snprintf(temp.data(), temp.size(), "%s/.%s.XXXXXX", dir.c_str(), base.c_str());
    fd = mkstemp(temp.data());
    if (fd < 0) return fail(error, "cannot make a temporary file in " + dir);
  }

  auto give_up = [&](const std::string& what) {
    int saved = errno;
    close(fd);
    if (!temp.empty()) unlink(temp.data());
    errno = saved;
    return fail(error, what);
  };
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = calls.write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return give_up("cannot write the new content");
    }
    done += (size_t)n;
  }
  if (fchmod(fd, mode) != 0) return give_up("cannot set its permissions");
  // Keep the owner where we may (as root); elsewhere the new file is ours,
  // as it would be after any editor's save.
  if (owner && fchown(fd, owner->st_uid, owner->st_gid) != 0 && errno != EPERM)
    return give_up("cannot set its owner");
  // Only a hint: the flush before the file is put in place is what counts.
  sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  *temp_name = temp.empty() ? "" : temp.data();
  *fd_out = fd;
  return true;
}

}  // namespace

void sync_directory(const std::string& dir) {
  int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    close(dir_fd);
  }
}

PendingWrite& PendingWrite::operator=(PendingWrite&& other) noexcept {
  if (this != &other) {
    abandon();
    path_ = std::move(other.path_);
    temp_ = std::move(other.temp_);
    fd_ = other.fd_;
    replace_ = other.replace_;
    calls_ = other.calls_;
    was_ = other.was_;
    other.fd_ = -1;
  }
  return *this;
}

void PendingWrite::abandon() {
  if (fd_ < 0) return;
  int saved = errno;
  close(fd_);
  if (!temp_.empty()) unlink(temp_.c_str());
  errno = saved;
  fd_ = -1;
}

bool begin_write(const std::string& path, const std::string& bytes, bool replace,
                 PendingWrite* pending, std::string* error, const WriteCalls& calls) {
  pending->abandon();
  std::string temp;
  int fd = -1;
  if (replace) {
    struct stat original;
    if (stat(path.c_str(), &original) != 0) return fail(error, "cannot read its status");
    if (!write_temporary(path, bytes, original.st_mode & 07777, &original, false, &temp, &fd, error,
                         calls))
      return false;
  } else {
    // The umask is read once: setting it back and forth on threads that
    // create files at once could leave it cleared.
    static const mode_t mask = [] {
      mode_t m = umask(0);
      umask(m);
      return m;
    }();
    if (!write_temporary(path, bytes, 0666 & ~mask, nullptr, true, &temp, &fd, error, calls))
      return false;
  }
  pending->path_ = path;
  pending->temp_ = std::move(temp);
  pending->fd_ = fd;
  pending->replace_ = replace;
  pending->calls_ = &calls;
  pending->was_ = nullptr;
  return true;
}

bool finish_write(PendingWrite* pending, std::string* error, DirectorySync directory) {
  const WriteCalls& calls = *pending->calls_;
  if (calls.fsync(pending->fd_) != 0) {
    pending->abandon();
    return fail(error, "cannot flush the new content to disk");
  }
  int fd = pending->fd_;
  pending->fd_ = -1;
  const std::string& temp = pending->temp_;
  if (temp.empty()) {
    // An unnamed file: linked in (which fails when the name is taken)
    // while it is open, flushed already.
    if (linkat(AT_FDCWD, proc_fd_path(fd).c_str(), AT_FDCWD, pending->path_.c_str(),
               AT_SYMLINK_FOLLOW) != 0) {
      int saved = errno;
      close(fd);
      errno = saved;
      return fail(error, "cannot create it");
    }
    // Flushed and in place: nothing the close could report is lost, and
    // the name is left alone (it may be another's by now).
    close(fd);
    if (directory == DirectorySync::kEach) sync_directory(directory_of(pending->path_));
    return true;
  }
  if (close(fd) != 0) {
    int saved = errno;
    unlink(temp.c_str());
    errno = saved;
    return fail(error, "cannot close the new content");
  }
  if (pending->replace_) {
    // The last moment to see that another program changed the file since
    // it was read: renaming over it would lose what that program wrote.
    if (pending->was_ && !file_holds(pending->path_, *pending->was_)) {
      unlink(temp.c_str());
      *error = "it changed since it was read, and is left as it is now";
      return false;
    }
    if (calls.rename(temp.c_str(), pending->path_.c_str()) != 0) {
      int saved = errno;
      unlink(temp.c_str());
      errno = saved;
      return fail(error, "cannot rename the new content over it");
    }
  } else {
    // A link, unlike a rename, fails when the name is taken.
    if (link(temp.c_str(), pending->path_.c_str()) != 0) {
      int saved = errno;
      unlink(temp.c_str());
      errno = saved;
      return fail(error, "cannot create it");
    }
    unlink(temp.c_str());
  }
  if (directory == DirectorySync::kEach) sync_directory(directory_of(pending->path_));
  return true;
}

bool replace_file(const std::string& path, const std::string& bytes, std::string* error,
                  const WriteCalls& calls, DirectorySync directory, const std::string* was) {
  PendingWrite pending;
  if (!begin_write(path, bytes, true, &pending, error, calls)) return false;
  pending.expect(was);
  return finish_write(&pending, error, directory);
}

bool file_holds(const std::string& path, const std::string& bytes) {
  std::string now;
  return read_regular_file(path, &now) && now == bytes;
}

bool create_file(const std::string& path, const std::string& bytes, std::string* error,
                 const WriteCalls& calls, DirectorySync directory) {
  PendingWrite pending;
  return begin_write(path, bytes, false, &pending, error, calls) &&
         finish_write(&pending, error, directory);
}

}  // namespace locale_keys
