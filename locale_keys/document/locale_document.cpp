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

namespace {

// Reads `size` bytes as the loader does: calls header(at, key_length, line)
// for each header piece (its key at data + at + 1) and value(at, length,
// line) for each value line of an entry.
template <typename Header, typename Value>
void split_pieces(const char* data, size_t size, Header header, Value value) {
  char key[kMaxKeyBytes + 1];
  long long line = 0;
  bool in_entry = false;
  for (size_t at = 0; at < size;) {
    // The loader's piece, with the whole rest of the file at hand.
    size_t piece = piece_length(data + at, size - at, kLocalePieceBytes, 1);
    size_t len = piece_text_length(data + at, piece);
    size_t key_length = 0;
    line++;
    if (parse_key_line(data + at, len, key, sizeof key, &key_length)) {
      header(at, key_length, line);
      in_entry = true;
    } else if (in_entry && line_has_value(data + at, len)) {
      value(at, len, line);
    }
    at += piece;
  }
}

}  // namespace

void parse_locale_document(const std::string& bytes, LocaleDocument* doc) {
  doc->entries.clear();
  doc->first_entry = bytes.size();
  const char* data = bytes.data();
  LocaleEntry* current = nullptr;
  split_pieces(
      data, bytes.size(),
      [&](size_t at, size_t key_length, long long line) {
        if (current) current->end = at;
        doc->entries.emplace_back();
        current = &doc->entries.back();
        current->key.assign(data + at + 1, key_length);
        current->line = line;
        current->begin = at;
        current->header_starts_line = at == 0 || data[at - 1] == '\n';
        if (doc->entries.size() == 1) doc->first_entry = at;
      },
      [&](size_t at, size_t len, long long line) {
        current->values.emplace_back(data + at, len);
        current->value_lines.push_back(line);
      });
  if (current) current->end = bytes.size();
}

void split_locale_document(std::string_view bytes, DocumentSpans* spans) {
  spans->entries.clear();
  spans->values.clear();
  const char* data = bytes.data();
  split_pieces(
      data, bytes.size(),
      [&](size_t at, size_t key_length, long long line) {
        EntrySpan& entry = spans->entries.emplace_back();
        entry.key = std::string_view(data + at + 1, key_length);
        entry.line = line;
        entry.first_value = spans->values.size();
      },
      [&](size_t at, size_t len, long long) {
        spans->values.emplace_back(data + at, len);
        spans->entries.back().value_count++;
      });
}

std::string entry_text(const LocaleEntry& entry) {
  std::string text;
  for (size_t i = 0; i < entry.values.size(); i++) {
    if (i > 0) text += '\n';
    text += entry.values[i];
  }
  return text;
}

std::string_view entry_text(const DocumentSpans& spans, const EntrySpan& entry, std::string* joined) {
  if (entry.value_count == 1) return spans.values[entry.first_value];
  joined->clear();
  for (size_t i = 0; i < entry.value_count; i++) {
    if (i > 0) *joined += '\n';
    *joined += spans.values[entry.first_value + i];
  }
  return *joined;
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
