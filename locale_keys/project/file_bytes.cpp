/*
 * Adapts the document reader's success flag to the pointer-or-null result of FileBytes.
 */
#include "project/file_bytes.h"

#include "document/locale_document.h"

namespace locale_keys {

const std::string* bytes_on_disk(const std::string& path, std::string* scratch) {
  return read_regular_file(path, scratch) ? scratch : nullptr;
}

}  // namespace locale_keys
