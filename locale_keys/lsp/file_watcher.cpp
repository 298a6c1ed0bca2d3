/*
 * Watches a project's directories through Linux inotify and gathers the paths that may have
 * changed into batches. start sets the first watches; read_events then drains the descriptor and
 * passes events by way of handle_event to handle_entry, which adds and drops watches as entries
 * come and go, while note collects the paths. take_changes hands over a batch once due_in_ms says
 * it is due. by_wd_ (descriptor to paths) and wd_of_path_ (path to descriptor) mirror each other,
 * so code that changes one has to change the other.
 */
#include "lsp/file_watcher.h"

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "locale_keys_core/locale_format.h"
#include "lsp/project_root.h"

namespace locale_keys::lsp {

namespace {

// IN_ONLYDIR makes adding the watch fail when the path is not a directory.
const uint32_t kDirMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM |
                          IN_MOVED_TO | IN_ATTRIB | IN_ONLYDIR;
const uint32_t kFileMask = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// A rename arrives as IN_MOVED_FROM for the old name and IN_MOVED_TO for the new one, so it is
// handled like a removal and a creation.
const uint32_t kAppears = IN_CREATE | IN_MOVED_TO;
const uint32_t kGoes = IN_DELETE | IN_MOVED_FROM;

// The places of a project the watcher looks at.
struct Place {
  const char* path;
  bool tree;  // a source root, watched recursively
};
// Directories such as "vendor" are watched just to notice the next level appearing, and parents
// come before their children.
const Place kPlaces[] = {{"locales", false},     {"src", true},
                         {"vendor", false},      {"vendor/dovra", false},
                         {"vendor/dovra/src", true}};

std::string join(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : dir + "/" + name;
}

// The '/' after the prefix is required, so "src/ui2" is not under "src/ui". An empty prefix covers
// the whole project.
bool at_or_under(const std::string& path, const std::string& prefix) {
  return prefix.empty() || path == prefix ||
         (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
          path[prefix.size()] == '/');
}

bool is_locale_name(const std::string& name) {
  return project_file_kind("locales/" + name) != ProjectFile::kOther;
}

bool is_source_name(const std::string& name) { return is_source_file_name(name.c_str()) != 0; }

}  // namespace

FileWatcher::FileWatcher(std::string root, Log log) : root_(std::move(root)), log_(std::move(log)) {}

FileWatcher::~FileWatcher() {
  if (fd_ >= 0) close(fd_);
}

bool FileWatcher::start(std::string* error) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) {
    *error = std::string("inotify: ") + strerror(errno);
    return false;
  }
  // The root is watched before the places in it, so one created in between still raises an event.
  // A place that does not exist yet is no error here.
  add_watch("", Scope::kAncestor, {});
  watch_from("");
  return true;
}

std::string FileWatcher::absolute(const std::string& path) const {
  return path.empty() ? root_ : root_ + "/" + path;
}

// When "vendor" appears, the places below it are tried too, because a directory moved in whole
// raises no events for what it already holds.
void FileWatcher::watch_from(const std::string& prefix) {
  for (const Place& place : kPlaces) {
    if (!at_or_under(place.path, prefix) || wd_of_path_.count(place.path)) continue;
    if (place.tree) {
      add_tree(place.path, {});
    } else if (add_watch(place.path, place.path == std::string("locales") ? Scope::kLocales
                                                                           : Scope::kAncestor,
                         {}) &&
               place.path == std::string("locales")) {
      add_linked_files(place.path, Scope::kLocales);
    }
  }
}

// inotify returns the same descriptor for the same inode, so a directory reached both directly and
// through a link has one descriptor with several paths.
bool FileWatcher::add_watch(const std::string& path, Scope scope, const Chain& chain) {
  int wd = inotify_add_watch(fd_, absolute(path).c_str(), scope == Scope::kFile ? kFileMask : kDirMask);
  if (wd < 0) {
    // Other errors, such as a place that does not exist, pass silently; the limit is logged once,
    // not for each directory that fails.
    if (errno == ENOSPC && !limit_logged_) {
      limit_logged_ = true;
      log_("the inotify watch limit is reached: changes under " + path +
           " and further directories are not seen (raise fs.inotify.max_user_watches)");
    }
    return false;
  }
  std::vector<Watched>& paths = by_wd_[wd];
  for (const Watched& w : paths)
    if (w.path == path) return true;
  paths.push_back({path, scope, chain});
  wd_of_path_[path] = wd;
  return true;
}

// The chain holds the device and inode of each directory from the source root down to this one. It
// is passed by value, so sibling branches do not see each other's entries and a directory linked
// twice is watched under both paths.
void FileWatcher::add_tree(const std::string& path, Chain chain) {
  struct stat st;
  if (path.size() > (size_t)kMaxPathBytes || stat(absolute(path).c_str(), &st) != 0 ||
      !S_ISDIR(st.st_mode))
    return;
  // With a link src/loop to src, stat yields the inode of src, which is already in the chain, and
  // the recursion ends.
  for (const auto& link : chain)
    if (link.first == st.st_dev && link.second == st.st_ino) return;  // already inside it
  chain.emplace_back(st.st_dev, st.st_ino);
  // The watch comes before the listing, so an entry created meanwhile shows up in the listing or
  // as an event.
  if (!add_watch(path, Scope::kSources, chain)) return;
  DIR* dir = opendir(absolute(path).c_str());
  if (!dir) return;
  // The names are read and the directory closed before descending, so deep trees do not hold a
  // descriptor open per level.
  std::vector<std::pair<std::string, unsigned char>> entries;
  while (struct dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
      entries.emplace_back(entry->d_name, entry->d_type);
  }
  closedir(dir);
  for (const auto& [name, type] : entries) {
    std::string full = join(path, name);
    if (full.size() > (size_t)kMaxPathBytes) continue;
    if (type == DT_DIR) {
      add_tree(full, chain);
    } else if (type == DT_LNK || type == DT_UNKNOWN) {
      // stat follows links, so a dangling one fails here and is skipped.
      if (stat(absolute(full).c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) add_tree(full, chain);
      else if (S_ISREG(st.st_mode) && type == DT_LNK && is_source_name(name))
        add_watch(full, Scope::kFile, {});
    }
  }
}

// Writing to a link's target raises no event in the directory that holds the link, so the target
// needs a watch of its own.
void FileWatcher::add_linked_files(const std::string& path, Scope scope) {
  DIR* dir = opendir(absolute(path).c_str());
  if (!dir) return;
  std::vector<std::string> links;
  while (struct dirent* entry = readdir(dir))
    if (entry->d_type == DT_LNK && (scope != Scope::kLocales || is_locale_name(entry->d_name)))
      links.push_back(join(path, entry->d_name));
  closedir(dir);
  struct stat st;
  for (const std::string& link : links)
    if (stat(absolute(link).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      add_watch(link, Scope::kFile, {});
}

void FileWatcher::unwatch_under(const std::string& path) {
  for (auto it = wd_of_path_.lower_bound(path); it != wd_of_path_.end();) {
    if (!at_or_under(it->first, path)) {
      // Paths are sorted by bytes, so "src/ui-old" falls between "src/ui" and "src/ui/a". The scan
      // may stop only at a path that does not begin with these characters.
      if (it->first.compare(0, path.size(), path) != 0) break;
      ++it;  // "src/ui2" sorts among "src/ui/..."
      continue;
    }
    int wd = it->second;
    std::vector<Watched>& paths = by_wd_[wd];
    paths.erase(std::remove_if(paths.begin(), paths.end(),
                               [&](const Watched& w) { return w.path == it->first; }),
                paths.end());
    // The kernel watch goes only with its last path, since another path may still rely on the same
    // descriptor.
    if (paths.empty()) {
      by_wd_.erase(wd);
      inotify_rm_watch(fd_, wd);
    }
    it = wd_of_path_.erase(it);
  }
}

void FileWatcher::read_events(double now) {
  now_ = now;
  alignas(struct inotify_event) char buffer[64 * 1024];
  for (;;) {
    ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got <= 0) return;  // EAGAIN: all read
    for (char* at = buffer; at < buffer + got;) {
      const struct inotify_event* event = (const struct inotify_event*)at;
      // Events vary in length, as the name with its padding follows the struct.
      at += sizeof(struct inotify_event) + event->len;
      if (event->mask & IN_Q_OVERFLOW) {
        // Events were lost: everything may have changed, and directories
        // may have come that are not watched yet.
        note("");
        std::vector<int> wds;
        for (const auto& entry : by_wd_) wds.push_back(entry.first);
        for (int wd : wds) inotify_rm_watch(fd_, wd);
        // watch_from skips places found in wd_of_path_, so the maps must be empty before the
        // watches are set again.
        by_wd_.clear();
        wd_of_path_.clear();
        add_watch("", Scope::kAncestor, {});
        watch_from("");
        continue;
      }
      handle_event(event->wd, event->mask, event->len ? std::string(event->name) : std::string());
    }
  }
}

void FileWatcher::handle_event(int wd, uint32_t mask, const std::string& name) {
  auto found = by_wd_.find(wd);
  // Events for a watch already removed may still be in the queue.
  if (found == by_wd_.end()) return;
  // The kernel has dropped this watch. A path may have been watched anew under another descriptor
  // by now, so its entry goes only if it still names this one.
  if (mask & IN_IGNORED) {
    for (const Watched& w : found->second) {
      auto it = wd_of_path_.find(w.path);
      if (it != wd_of_path_.end() && it->second == wd) wd_of_path_.erase(it);
    }
    by_wd_.erase(found);
    return;
  }
  // A copy: handling an entry may add and remove watches.
  const std::vector<Watched> paths = found->second;
  for (const Watched& w : paths) {
    if (w.scope == Scope::kFile) {
      note(w.path);
      // IN_ATTRIB counts as well, because a target deleted while still open elsewhere first shows
      // up as a change of its link count.
      if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_ATTRIB)) {
        // The target may be another file now (an editor saves by renaming).
        unwatch_under(w.path);
        struct stat st;
        if (stat(absolute(w.path).c_str(), &st) == 0 && S_ISREG(st.st_mode))
          add_watch(w.path, Scope::kFile, {});
      }
      continue;
    }
    if (name.empty()) continue;  // the directory itself: its parent tells
    std::string full = join(w.path, name);
    if (full.size() <= (size_t)kMaxPathBytes) handle_entry(w, full, mask);
  }
}

void FileWatcher::handle_entry(const Watched& dir, const std::string& full, uint32_t mask) {
  const std::string name = full.substr(full.rfind('/') + 1);
  struct stat st;
  bool appears = mask & kAppears, goes = mask & kGoes;
  // A directory that is moved away keeps its inode and watches, which would go on reporting under
  // the old path.
  if (goes) unwatch_under(full);
  switch (dir.scope) {
    case Scope::kAncestor:
      for (const Place& place : kPlaces) {
        if (full != place.path) continue;
        if (appears) watch_from(full);
        note(full);
      }
      return;
    case Scope::kLocales:
      if (!is_locale_name(name)) return;
      note(full);
      // An ordinary file is covered by the directory's watch; only a link needs one for its
      // target.
      if (appears && stat(absolute(full).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        struct stat link;
        if (lstat(absolute(full).c_str(), &link) == 0 && S_ISLNK(link.st_mode))
          add_watch(full, Scope::kFile, {});
      }
      return;
    case Scope::kSources:
      if (appears && stat(absolute(full).c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
          // Files already inside a new directory raise no events, so the directory's own path is
          // noted for them. The parent's chain goes along to keep catching link loops.
          add_tree(full, dir.chain);
          note(full);
          return;
        }
        struct stat link;
        if (S_ISREG(st.st_mode) && is_source_name(name) &&
            lstat(absolute(full).c_str(), &link) == 0 && S_ISLNK(link.st_mode))
          add_watch(full, Scope::kFile, {});
      }
      // An entry that is gone can no longer be examined with stat, so IN_ISDIR tells that it was a
      // directory.
      if ((mask & IN_ISDIR) || is_source_name(name)) note(full);
      return;
    case Scope::kFile:
      return;
  }
}

void FileWatcher::note(const std::string& path) {
  // The first change of a batch fixes the time from which the longest delay counts.
  if (changed_.empty()) first_change_ = now_;
  last_change_ = now_;
  changed_.insert(path);
}

// Returns -1 when nothing is pending. If the quiet time were 0.2 s and the longest delay 2 s,
// changes at 10.0 and 11.9 would be due at 12.0, not 12.1. Rounding up keeps a remainder of 0.4 ms
// from being reported as 0, which means due.
int FileWatcher::due_in_ms(double now) const {
  if (changed_.empty()) return -1;
  double due = std::min(last_change_ + kQuietSeconds, first_change_ + kMaxDelaySeconds);
  return due <= now ? 0 : (int)std::ceil((due - now) * 1000);
}

std::vector<std::string> FileWatcher::take_changes(double now) {
  if (due_in_ms(now) != 0) return {};
  std::vector<std::string> changes;
  // The empty path means that everything may have changed, so the single paths beside it add
  // nothing.
  if (changed_.count("")) changes.push_back("");
  else changes.assign(changed_.begin(), changed_.end());
  changed_.clear();
  return changes;
}

}  // namespace locale_keys::lsp
