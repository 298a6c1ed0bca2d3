// Where the bytes of a project's file come from: bytes someone already
// holds (a document the project view read, an editor's unsaved buffer), or
// the disk.
#ifndef LOCALE_KEYS_PROJECT_FILE_BYTES_H_
#define LOCALE_KEYS_PROJECT_FILE_BYTES_H_

#include <functional>
#include <string>

namespace locale_keys {

// Gives the bytes of the file at `path` (relative to the project root):
// bytes the giver holds, or `scratch` filled; nullptr when the file cannot
// be read (regular files only). Givers of source files are called from
// several threads at once.
using FileBytes = std::function<const std::string*(const std::string& path, std::string* scratch)>;

// FileBytes that reads the file from the disk (read_regular_file).
const std::string* bytes_on_disk(const std::string& path, std::string* scratch);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_PROJECT_FILE_BYTES_H_
