#include "edit/write_safety.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "edit/atomic_write.h"
#include "locale_keys_core/locale_format.h"

namespace locale_keys {

std::string real_path(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::string content_refusal(const LocaleDocument& doc, int keys_after) {
  for (const LocaleEntry& e : doc.entries)
    if (!e.header_starts_line)
      return "has a header inside a longer line (line " + std::to_string(e.line) +
             "), where an edit could split the line";
  if (keys_after > kMaxKeys)
    return "would hold " + std::to_string(keys_after) + " keys, more than the test holds (" +
           std::to_string(kMaxKeys) + ")";
  return "";
}

std::string outside_project(const std::string& path, const std::string& root) {
  const std::string real = real_path(path);
  const std::string below = root == "/" ? root : root + "/";
  return real.empty() || real.compare(0, below.size(), below) == 0 ? "" : real;
}

WriteRefusal check_edit(EditTarget* target, const std::string& root, PlannedFiles* planned,
                        bool* same_file) {
  *same_file = false;
  target->write_path = target->name;
  struct stat link;
  if (lstat(target->name.c_str(), &link) != 0) return {"cannot be read"};
  // Inside means below the root, not merely a name that starts alike.
  const std::string below = root == "/" ? root : root + "/";
  if (S_ISLNK(link.st_mode)) {
    std::string real = real_path(target->name);
    if (real.empty()) return {"is a symbolic link to nothing"};
    if (real.compare(0, below.size(), below) != 0)
      return {"is a symbolic link to a file outside the project (" + real + ")"};
    target->write_path = real.substr(below.size());
  } else {
    // Reached through a linked directory (locales itself, say), the file
    // may lie anywhere: a project must not make its edits land elsewhere.
    const std::string outside = outside_project(target->name, root);
    if (!outside.empty()) return {"lies outside the project (" + outside + ")"};
  }
  struct stat st;
  if (stat(target->name.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return {"is not a regular file"};
  if (!target->readable) return {"cannot be read"};
  if (!planned->insert({st.st_dev, st.st_ino}).second) {
    *same_file = true;
    return {};
  }
  const std::string content = content_refusal(*target->doc, target->keys_after);
  if (!content.empty()) return {content};
  // Permission: a file or directory without any write bit is one its owner
  // chose to protect, so it is refused even where the system would let us
  // write (as root); and where the bits would allow others, access() says
  // whether this user may.
  if ((st.st_mode & 0222) == 0 || access(target->write_path.c_str(), W_OK) != 0)
    return {"is not writable", true};
  const std::string dir = directory_of(target->write_path);
  struct stat dir_st;
  if (stat(dir.c_str(), &dir_st) != 0 || (dir_st.st_mode & 0222) == 0 ||
      access(dir.c_str(), W_OK | X_OK) != 0)
    return {"is in a directory that is not writable (" + dir + ")", true};
  return {};
}

}  // namespace locale_keys
