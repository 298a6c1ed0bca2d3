// Whole-line edits to one file: applying them, and showing them as a
// unified diff that `patch -p1` and `git apply` take.
#ifndef LOCALE_KEYS_EDIT_FILE_EDITS_H_
#define LOCALE_KEYS_EDIT_FILE_EDITS_H_

#include <stddef.h>

#include <map>
#include <string>

namespace locale_keys {

// At each byte offset of the old content: the bytes inserted there, and
// how many old bytes from there on are removed (after the insertion).
struct Edit {
  std::string insert;
  size_t remove = 0;
};

// The edits of one file, by offset. Offsets and removed ranges start at
// line starts; inserted text is whole lines. An insertion at the end of a
// file whose last line has no newline gets `eol` before it, so that it
// starts a line of its own.
struct FileEdits {
  std::map<size_t, Edit> at;
  std::string eol = "\n";

  bool empty() const { return at.empty(); }
  void insert(size_t offset, const std::string& text) { at[offset].insert += text; }
  void remove(size_t offset, size_t length) { at[offset].remove += length; }
};

// The bytes inserted at `offset` of `old_bytes` by `e`: its text, after
// `eol` when it comes after a last line that has none.
std::string inserted_text(const std::string& old_bytes, size_t offset, const Edit& e,
                          const std::string& eol);

// The new content.
std::string apply_edits(const std::string& old_bytes, const FileEdits& edits);

// The edits as a unified diff with three lines of context, between
// "a/<path>" and "b/<path>"; "" when there are none. A path with a space,
// bytes that are not printable ASCII, a quote or a backslash is quoted as
// git quotes such paths (GNU patch cuts an unquoted name at a space); a last line without newline is marked "\ No newline at end of file".
std::string unified_diff(const std::string& path, const std::string& old_bytes,
                         const FileEdits& edits);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_EDIT_FILE_EDITS_H_
