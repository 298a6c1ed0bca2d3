// Watches the files the checks read, with inotify, for a client that does
// not watch files itself: the locale files in "locales", and the ".c" and
// ".h" files under the source roots, recursively, with directories added as
// they appear. Like the test's walk it follows links, never enters a
// directory it is already inside, and leaves out paths over 511 bytes. The
// changes come coalesced, as project paths: once no event came for
// kQuietSeconds, or kMaxDelaySeconds after the first.
#ifndef LOCALE_KEYS_LSP_FILE_WATCHER_H_
#define LOCALE_KEYS_LSP_FILE_WATCHER_H_

#include <sys/types.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace locale_keys::lsp {

// One inotify instance over one project.
class FileWatcher {
 public:
  // Writes one line to the log.
  using Log = std::function<void(const std::string& line)>;

  // Quiet time that ends a burst of events, in seconds.
  static constexpr double kQuietSeconds = 0.05;
  // Longest wait from the first event of a burst to its delivery, in seconds.
  static constexpr double kMaxDelaySeconds = 0.3;

  // Watches nothing yet; `root` is the project's absolute path.
  FileWatcher(std::string root, Log log);
  ~FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  // Starts watching. Returns false with the reason in *error when inotify
  // cannot be had; a directory that cannot be watched (the watch limit) is
  // logged and left out.
  bool start(std::string* error);

  // The inotify descriptor, to poll for reading; -1 before start().
  int fd() const { return fd_; }

  // Reads the events waiting on fd(); `now` is the monotonic time in seconds.
  void read_events(double now);

  // Milliseconds until the changes read so far are due, 0 when they are,
  // -1 when none wait.
  int due_in_ms(double now) const;

  // Takes the changes when they are due (else nothing): project paths in
  // sorted order. A directory's path stands for everything under it; ""
  // stands for the whole project (events were lost).
  std::vector<std::string> take_changes(double now);

  // How many directories and files are watched.
  size_t watch_count() const { return by_wd_.size(); }

 private:
  // What a watched path is to the checks.
  enum class Scope {
    kAncestor,  // the root, "vendor", "vendor/dovra": only the way to a tree matters
    kLocales,   // "locales": its own entries
    kSources,   // a directory of a source tree
    kFile,      // a file reached through a link, watched at its target
  };
  // A descent path: the device and inode of each directory from the tree's root.
  using Chain = std::vector<std::pair<dev_t, ino_t>>;
  // One path a watch stands for.
  struct Watched {
    std::string path;
    Scope scope;
    Chain chain;  // for kSources: the directories down to this one
  };

  // Watches the places of the project at or under `prefix` ("" for all).
  void watch_from(const std::string& prefix);
  // Adds a watch on `path`; false when it cannot.
  bool add_watch(const std::string& path, Scope scope, const Chain& chain);
  // Watches the source directory `path` and every directory under it.
  void add_tree(const std::string& path, Chain chain);
  // Watches the targets of the links to files in the directory `path`.
  void add_linked_files(const std::string& path, Scope scope);
  // Stops watching `path` and every path under it.
  void unwatch_under(const std::string& path);
  // Handles one event of the watch `wd` on the paths it stands for.
  void handle_event(int wd, uint32_t mask, const std::string& name);
  // Handles an event on `full`, an entry of the watched `dir`.
  void handle_entry(const Watched& dir, const std::string& full, uint32_t mask);
  // Records that `path` changed.
  void note(const std::string& path);
  // The absolute path of the project path `path`.
  std::string absolute(const std::string& path) const;

  std::string root_;
  Log log_;
  int fd_ = -1;
  bool limit_logged_ = false;
  double now_ = 0;
  std::map<int, std::vector<Watched>> by_wd_;
  std::map<std::string, int> wd_of_path_;
  std::set<std::string> changed_;
  double first_change_ = 0, last_change_ = 0;
};

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_FILE_WATCHER_H_
