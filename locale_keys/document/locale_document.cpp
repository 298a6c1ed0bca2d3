#include "document/locale_document.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unordered_set>

#include "locale_keys_core/locale_format.h"
#include "locale_keys_core/regular_file.h"

namespace locale_keys {

std::vector<std::string> LocaleDocument::keys() const {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  for (const LocaleEntry& e : entries)
    if (seen.insert(e.key).second) out.push_back(e.key);
  return out;
}

void parse_locale_document(const std::string& bytes, LocaleDocument* doc) {
  doc->entries.clear();
  doc->first_entry = bytes.size();
  const char* data = bytes.data();
  const size_t size = bytes.size();
  char key[kMaxKeyBytes + 1];
  long long line = 0;
  LocaleEntry* current = nullptr;
  for (size_t at = 0; at < size;) {
    // The loader's piece, with the whole rest of the file at hand.
    size_t piece = piece_length(data + at, size - at, kLocalePieceBytes, 1);
    size_t len = piece_text_length(data + at, piece);
    line++;
    if (parse_key_line(data + at, len, key, sizeof key)) {
      if (current) current->end = at;
      doc->entries.emplace_back();
      current = &doc->entries.back();
      current->key = key;
      current->line = line;
      current->begin = at;
      current->header_starts_line = at == 0 || data[at - 1] == '\n';
      if (doc->entries.size() == 1) doc->first_entry = at;
    } else if (current && line_has_value(data + at, len)) {
      current->values.emplace_back(data + at, len);
      current->value_lines.push_back(line);
    }
    at += piece;
  }
  if (current) current->end = size;
}

std::string entry_text(const LocaleEntry& entry) {
  std::string text;
  for (size_t i = 0; i < entry.values.size(); i++) {
    if (i > 0) text += '\n';
    text += entry.values[i];
  }
  return text;
}

bool read_locale_document(const std::string& path, LocaleDocument* doc) {
  doc->path = path;
  doc->bytes.clear();
  doc->entries.clear();
  doc->first_entry = 0;
  if (!read_regular_file(path, &doc->bytes)) return false;
  parse_locale_document(doc->bytes, doc);
  return true;
}

bool read_regular_file(const std::string& path, std::string* bytes) {
  bytes->clear();
  int fd = open_regular_file(AT_FDCWD, path.c_str(), 0, nullptr);
  if (fd < 0) return false;
  // Read in place, into room for the size the file has now and a byte
  // more (to see its end without growing); a file that grows meanwhile is
  // read on to its end.
  struct stat st;
  size_t room = fstat(fd, &st) == 0 && st.st_size > 0 ? (size_t)st.st_size + 1 : 1 << 16;
  size_t size = 0;
  bytes->resize(room);
  for (;;) {
    if (size == bytes->size()) bytes->resize(bytes->size() * 2);
    ssize_t n = read(fd, &(*bytes)[size], bytes->size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a read error ends input, as it does for the loader
    size += (size_t)n;
  }
  bytes->resize(size);
  close(fd);
  return true;
}

}  // namespace locale_keys
