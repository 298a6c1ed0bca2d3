/*
 * Finds out where git keeps HEAD and the refs, condenses their state into a string, and holds the
 * opened history check together with the notes already handed out. Git is run to find the
 * directories; the stamp itself takes only small reads and stat calls, so it is cheap to repeat
 * and compare. Opening the check also yields the places and stamp that a later comparison needs.
 */
#include "lsp/kept_history.h"

#include <sys/stat.h>

#include "history/git_process.h"

namespace locale_keys::lsp {

namespace {

// The file's contents, at most a few hundred bytes of it ("" when missing).
std::string small_file(const std::string& path) {
  std::string text;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char buffer[512];
    // HEAD and a loose ref hold one short line, so 512 bytes suffice; anything longer is cut.
    text.assign(buffer, fread(buffer, 1, sizeof buffer, f));
    fclose(f);
  }
  return text;
}

// What stat says of `path`: its inode, size and change time, or "-".
std::string stat_stamp(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "-";
  // Git replaces such files by renaming a new one into place, so the inode can differ even where
  // size and time agree.
  return std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
         std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

}  // namespace

std::optional<RefsPlaces> find_refs_places() {
  // Git prints one line per option, in this order. The two directories differ in a linked work
  // tree and are the same in an ordinary one.
  GitOutput out = run_git({"rev-parse", "--path-format=absolute", "--git-dir", "--git-common-dir"});
  if (!out.started || out.status != 0) return std::nullopt;
  const size_t end = out.out.find('\n');
  if (end == std::string::npos) return std::nullopt;
  RefsPlaces places;
  places.git_dir = out.out.substr(0, end);
  // For "/r/.git\n/r/.git\n", end is 7: git_dir is "/r/.git", and the rest loses its line feed
  // below.
  places.common_dir = out.out.substr(end + 1);
  while (!places.common_dir.empty() && places.common_dir.back() == '\n') places.common_dir.pop_back();
  if (places.git_dir.empty() || places.common_dir.empty()) return std::nullopt;
  return places;
}

std::string refs_stamp(const RefsPlaces& places) {
  const std::string head = small_file(places.git_dir + "/HEAD");
  std::string stamp = head + "\n";
  // HEAD names a branch ("ref: refs/heads/main"): its loose ref's id.
  if (head.compare(0, 5, "ref: ") == 0) {
    // A detached HEAD holds the commit id itself, so the text already in the stamp covers that
    // case.
    std::string ref = head.substr(5);
    while (!ref.empty() && (ref.back() == '\n' || ref.back() == '\r')) ref.pop_back();
    // The name becomes part of a path, and ".." could lead out of the git directory.
    if (ref.find("..") == std::string::npos) {
      const std::string& dir =
          ref.compare(0, 11, "refs/heads/") == 0 ? places.common_dir : places.git_dir;
      // A ref that exists only in packed form adds an empty line here; the packed-refs entry below
      // covers it.
      stamp += small_file(dir + "/" + ref) + "\n";
    }
  }
  // A missing file gives "-", so creating or removing one changes the stamp as well.
  for (const char* name : {"packed-refs", "shallow", "reftable/tables.list"})
    stamp += stat_stamp(places.common_dir + "/" + name) + "\n";
  return stamp;
}

OutdatedCheck* KeptHistory::check(bool reread, std::optional<HistoryRead>* read) {
  // Leaves `read` untouched, which tells the caller that nothing was reopened.
  if (check_ && !reread) return check_.get();
  HistoryRead now;
  now.places = find_refs_places();
  // Taken before the history is opened: a commit landing in between makes the next stamp differ
  // and causes another read, where a stamp taken afterwards would hide it.
  if (now.places) now.stamp = refs_stamp(*now.places);
  // Destroys the previous check, so pointers returned by earlier calls are invalid from here on.
  check_ = std::make_unique<OutdatedCheck>();
  std::string error;
  check_->open("", &error);  // without --since it cannot fail
  *read = std::move(now);
  return check_.get();
}

std::vector<std::string> KeptHistory::new_notes() {
  std::vector<std::string> lines;
  if (!check_) return lines;
  // noted_ outlives a reopened check, so a note that the new check repeats is not handed out
  // again.
  for (const std::string& note : check_->notes())
    if (noted_.insert(note).second) lines.push_back(note);
  return lines;
}

}  // namespace locale_keys::lsp
