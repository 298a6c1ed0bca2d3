// Whether a locale file may be changed in place: the checks fix and import
// both make of every file before they write any, so that they refuse the
// same files for the same reasons.
#ifndef LOCALE_KEYS_EDIT_WRITE_SAFETY_H_
#define LOCALE_KEYS_EDIT_WRITE_SAFETY_H_

#include <sys/types.h>

#include <set>
#include <string>
#include <utility>

#include "document/locale_document.h"

namespace locale_keys {

// A locale file about to be changed.
struct EditTarget {
  std::string name;                     // as the test names it, such as "locales/de.txt"
  const LocaleDocument* doc = nullptr;  // what was read of it
  bool readable = false;                // it was read as a regular file
  int keys_after = 0;                   // the distinct keys it would hold
  std::string write_path;               // set by check_edit: the file to write (a link's target)
};

// Why a file may not be changed; `why` is "" when it may.
struct WriteRefusal {
  std::string why;          // "is not writable", "is not a regular file", ...
  bool permission = false;  // only a write is refused (its bits or this user's rights)
};

// The files already planned, by device and inode.
using PlannedFiles = std::set<std::pair<dev_t, ino_t>>;

// The real path of `path` (links resolved), or "" when it has none.
std::string real_path(const std::string& path);

// The real path of `path` where it lies outside the project whose real
// path is `root` (not below it: a path that merely starts alike is
// outside), else "" (inside, or no such file).
std::string outside_project(const std::string& path, const std::string& root);

// Why the content of `doc` may not be edited into a file of `keys_after`
// distinct keys ("" when it may): a header inside a longer line (an edit
// could split the line), or more keys than the test holds. check_edit
// refuses for these too.
std::string content_refusal(const LocaleDocument& doc, int keys_after);

// Checks `target` in the project whose real path is `root`, and sets its
// write_path: the name itself, or for a symbolic link its target, which
// must lie below the root (not merely start alike), as must the file
// itself where a linked directory leads to it. Refused: a name that
// cannot be read, a link to nothing or outside the project, a file outside
// it through a linked directory, anything but a regular file, a header
// inside a longer line (an edit could split the line), more keys than the
// test holds, and (permission) a file or directory this user may not
// write or that has no write bit at all (its owner chose to protect it,
// so even root is refused). A file `planned`
// already holds under another name sets *same_file instead, and is no
// refusal: the caller decides; others are added to `planned`.
WriteRefusal check_edit(EditTarget* target, const std::string& root, PlannedFiles* planned,
                        bool* same_file);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_EDIT_WRITE_SAFETY_H_
