// Replaces a file's content so that a reader, a crash or a kill sees the old
// file or the new one, never a partial one.
#ifndef LOCALE_KEYS_EDIT_ATOMIC_WRITE_H_
#define LOCALE_KEYS_EDIT_ATOMIC_WRITE_H_

#include <sys/types.h>

#include <string>
#include <utility>

namespace locale_keys {

// The system calls the write goes through; tests replace one to make it fail.
struct WriteCalls {
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*fsync)(int fd);
  int (*rename)(const char* from, const char* to);
  // Opens a file without a name in the directory `dir` for writing, with
  // `mode`, for a file to be created (linked in under its name once
  // flushed, so that a crash leaves nothing behind); -1 where the system
  // offers none, and a named temporary file is used instead.
  int (*open_unnamed)(const char* dir, mode_t mode);
};

// The real calls.
const WriteCalls& system_write_calls();

// The directory part of `path`: "." for a bare name, "/" for a name in "/".
std::string directory_of(const std::string& path);

// Who makes the new directory entry durable: the write itself, or the
// caller, once for many files in a directory (sync_directory, after the last
// of them is in place).
enum class DirectorySync { kEach, kByCaller };

// Flushes the directory `dir` to disk, so that the names renamed or linked
// into it stay after a crash; as each write's own flush of its directory,
// it does what the file system allows and reports nothing.
void sync_directory(const std::string& dir);

// Writes `bytes` to a new temporary file in the directory of `path` (which
// names the file itself, not a link to it), flushes it to disk, gives it the
// permission bits (and, where allowed, the owner) of the file at `path`, and
// renames it over `path`. On failure the file at `path` is left as it was,
// the temporary file is removed, and false is returned with the reason in
// *error. With `was` (the bytes the new content was made from), a file that
// holds other bytes just before the rename (another program wrote it
// meanwhile) is left as it is, and the write fails.
bool replace_file(const std::string& path, const std::string& bytes, std::string* error,
                  const WriteCalls& calls = system_write_calls(),
                  DirectorySync directory = DirectorySync::kEach,
                  const std::string* was = nullptr);

// Whether the regular file at `path` holds exactly `bytes` now.
bool file_holds(const std::string& path, const std::string& bytes);

// Creates the file `path`, which must not exist yet, with `bytes`: written to
// a temporary file beside it (one without a name, where the file system
// allows), flushed to disk, given the permission bits
// that the umask leaves of 0666, then linked in under its name, so that a
// reader sees no file or the whole one. Fails, leaving nothing behind, when
// a file of that name exists (also one that appeared meanwhile).
bool create_file(const std::string& path, const std::string& bytes, std::string* error,
                 const WriteCalls& calls = system_write_calls(),
                 DirectorySync directory = DirectorySync::kEach);

// A file's new bytes, written to a temporary file beside it with their way
// to the disk started, but not yet flushed nor under the file's name: what
// begin_write leaves for finish_write. Many files written this way reach
// the disk together, where one write at a time waits for each in turn.
// A pending write that is dropped unfinished removes its temporary file.
class PendingWrite {
 public:
  PendingWrite() = default;
  PendingWrite(PendingWrite&& other) noexcept { *this = std::move(other); }
  PendingWrite& operator=(PendingWrite&& other) noexcept;
  ~PendingWrite() { abandon(); }
  // Closes and removes the temporary file, if there is one.
  void abandon();
  // begin_write succeeded, and finish_write has not been called yet.
  bool started() const { return fd_ >= 0; }
  // Makes finish_write of a replacement fail, leaving the file alone, unless
  // the file still holds `was` (kept by the caller) just before the rename.
  void expect(const std::string* was) { was_ = was; }

 private:
  friend bool begin_write(const std::string&, const std::string&, bool, PendingWrite*, std::string*,
                          const WriteCalls&);
  friend bool finish_write(PendingWrite*, std::string*, DirectorySync);
  std::string path_;   // the file to replace or create
  std::string temp_;   // the temporary file; "" for one without a name
  int fd_ = -1;        // open on the temporary file until it is finished
  bool replace_ = false;
  const WriteCalls* calls_ = nullptr;
  const std::string* was_ = nullptr;  // what the file must still hold, if set
};

// The first half of replace_file (`replace`) or create_file: the bytes in a
// temporary file with their permission bits and owner, and the file
// system asked to start writing them out. On failure nothing is left
// behind and false is returned with the reason in *error.
bool begin_write(const std::string& path, const std::string& bytes, bool replace,
                 PendingWrite* pending, std::string* error,
                 const WriteCalls& calls = system_write_calls());

// The second half: flushes the temporary file to disk and puts it in place,
// renamed over the file (replace) or linked in under its name (create, which
// fails when the name is taken). On failure the file at the path is left as
// it was, the temporary file is removed, and false is returned with the
// reason in *error.
bool finish_write(PendingWrite* pending, std::string* error,
                  DirectorySync directory = DirectorySync::kEach);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_EDIT_ATOMIC_WRITE_H_
