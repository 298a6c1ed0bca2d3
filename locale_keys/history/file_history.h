// The git history of a project's locale files: the commits that touched
// them along HEAD's first parents, and each file's contents over time,
// renames followed.
//
// First parents only: a change made on a side branch counts as made by the
// merge that brought it in, as the branch's own history sees it. Everything
// comes from the git program: one `git log` of the locales directory (and
// of the paths its files were renamed from), and `git cat-file --batch` for
// the contents.
#ifndef LOCALE_KEYS_HISTORY_FILE_HISTORY_H_
#define LOCALE_KEYS_HISTORY_FILE_HISTORY_H_

#include <limits.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "history/git_process.h"

namespace locale_keys {

// A commit that touched the locale files.
struct HistoryCommit {
  std::string id;         // full hex id
  std::string date;       // committer date, strict ISO 8601 ("2024-03-05T10:00:00+01:00")
  bool boundary = false;  // a shallow clone's oldest commit: what came before is not there
};

// The contents of a file from one commit on, up to the next newer state.
struct FileState {
  enum Kind { kBlob, kAbsent, kUnknown };
  int since = INT_MAX;  // the oldest commit (index into commits()) with these contents; INT_MAX:
                        // all older ones
  Kind kind =
      kUnknown;  // kAbsent: no regular file (none, a link, a submodule); kUnknown: not in the clone
  std::string blob;  // the blob's id, for kBlob
};

// The history of the locale files of the project in the working directory.
class FileHistory {
 public:
  // Reads the history of "locales" in the working directory. Returns
  // false, with the reason in `why_not` ("not in a git work tree", or
  // git's own message), when there is none to read.
  bool open(std::string* why_not);

  // The commits that touched the locale files, newest first.
  const std::vector<HistoryCommit>& commits() const { return commits_; }

  // Whether the repository is a shallow clone.
  bool shallow() const { return !boundaries_.empty(); }

  // The states of the file at `path` (relative to the project root),
  // newest first: the first holds at HEAD, the last has `since` INT_MAX.
  // A file git does not know is one kAbsent state.
  std::vector<FileState> file_states(const std::string& path) const;

  // Reads a blob; false when it cannot be had.
  bool read_blob(const std::string& id, std::string* content) { return blobs_.read(id, content); }

  // What commits_after_merge_base found.
  enum class Since { kFound, kNoCommit, kNoMergeBase, kTooShallow };

  // The commits along HEAD's first parents that came after the merge base
  // of HEAD and `ref`, into `ids`.
  Since commits_after_merge_base(const std::string& ref,
                                 std::unordered_set<std::string>* ids) const;

 private:
  // One line of the log: a path's change at a commit.
  struct Change {
    int commit;        // index into commits_
    char status;       // 'A', 'M', 'D', 'T' or 'R'
    std::string from;  // the path before (R, D, M, T) or ""
    std::string to;    // the path after (A, M, T, R) or ""
    FileState::Kind old_kind, new_kind;
    std::string old_blob, new_blob;
  };

  // Runs the log of `paths` and fills commits_, changes_ and by_path_.
  bool read_log(const std::vector<std::string>& paths, std::string* why_not);
  // Paths outside `paths` the files added in the log were renamed from.
  std::vector<std::string> rename_sources(const std::vector<std::string>& paths) const;

  std::string prefix_;  // the project root relative to the top of the work tree: "" or "dir/"
  std::unordered_set<std::string> boundaries_;  // a shallow clone's oldest commits
  std::vector<HistoryCommit> commits_;
  std::vector<std::string> first_parents_;  // per commit: its first parent, or ""
  std::vector<Change> changes_;             // in log order
  std::unordered_map<std::string, std::vector<int>>
      by_path_;  // path -> changes naming it, in order
  GitBlobReader blobs_;
};

}  // namespace locale_keys

#endif  // LOCALE_KEYS_HISTORY_FILE_HISTORY_H_
