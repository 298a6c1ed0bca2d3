/*
 * Turns a parsed locale file into small records of offsets, line and key hash, and reads keys and
 * values back out of the kept bytes when asked. Both constructors finish with sort_by_hash(),
 * whose order find() relies on. Offsets in an entry hold only for the bytes it was made from.
 * place_locale_findings() stands apart and maps findings to client ranges with its own line
 * tables.
 */
#include "lsp/locale_text.h"

#include <string.h>

#include <algorithm>
#include <memory>

#include "locale_keys_core/key_set.h"
#include "locale_keys_core/locale_format.h"

namespace locale_keys::lsp {

namespace {

// The key of the header piece at bytes[begin], as the loader cuts it; ""
// when there is no header there.
std::string header_key(const std::string& bytes, size_t begin, size_t* close = nullptr) {
  if (begin >= bytes.size()) return "";
  const char* piece = bytes.data() + begin;
  size_t len = piece_text_length(piece, piece_length(piece, bytes.size() - begin, kLocalePieceBytes, 1));
  char key[kMaxKeyBytes + 1];
  if (!parse_key_line(piece, len, key, sizeof key)) return "";
  // `close` is written only on success, so a caller's preset value survives a failed parse. It
  // marks the bracket in the bytes, not the end of the cut key: for a 130-byte key the returned
  // key has 127 bytes, while the range still covers all 130.
  if (close) *close = begin + (size_t)((const char*)memchr(piece, ']', len) - piece);
  return key;
}

// Where the protocol's line that holds bytes[offset] starts.
size_t protocol_line_start(const std::string& bytes, size_t offset) {
  while (offset > 0 && bytes[offset - 1] != '\n' && bytes[offset - 1] != '\r') offset--;
  return offset;
}

// Where the printf conversion that starts at bytes[at] (a '%') ends: past
// its flags, width, precision, length and letter.
size_t conversion_end(const std::string& bytes, size_t at, size_t line_end) {
  // For "%-5ld" the first loop passes "-5", the second "l", and the return adds one for "d". A
  // conversion cut off by the line's end stops at line_end.
  size_t i = at + 1;
  while (i < line_end && strchr("0123456789$*.-+ #'", bytes[i])) i++;
  while (i < line_end && strchr("hljztLq", bytes[i])) i++;
  return i < line_end ? i + 1 : i;
}

}  // namespace

namespace {

// The entries of `doc`, a split of `bytes`.
std::vector<LocaleText::Entry> entries_of(const LocaleDocument& doc, const std::string& bytes,
                                          PositionEncoding encoding) {
  TextLines lines(bytes, encoding);
  std::vector<LocaleText::Entry> entries;
  entries.reserve(doc.entries.size());
  for (const LocaleEntry& e : doc.entries)
    entries.push_back({(uint32_t)e.begin, (uint32_t)e.end, lines.position(e.begin).line,
                       keys_hash(e.key.data(), e.key.size())});
  return entries;
}

}  // namespace

LocaleText::LocaleText(std::string path, bool readable, LocaleDocument doc,
                       PositionEncoding encoding, bool keep_document)
    : path_(std::move(path)), readable_(readable), entries_(entries_of(doc, doc.bytes, encoding)) {
  // The initializer list has already read doc.bytes, so they may be moved from now on. A kept
  // document holds on to its bytes, hence the copy, which must come before doc itself is moved.
  if (keep_document) bytes_ = doc.bytes;
  else bytes_ = std::move(doc.bytes);
  if (keep_document) document_ = std::move(doc);
  sort_by_hash();
}

LocaleText::LocaleText(std::string path, bool readable, std::string bytes, std::vector<Entry> entries)
    : path_(std::move(path)), bytes_(std::move(bytes)), readable_(readable), entries_(std::move(entries)) {
  sort_by_hash();
}

std::vector<LocaleText::Entry> LocaleText::index(const std::string& bytes, PositionEncoding encoding) {
  LocaleDocument doc;
  parse_locale_document(bytes, &doc);
  return entries_of(doc, bytes, encoding);
}

// Sorts indexes rather than entries, so entries() stays in file order. Ties break by index, which
// gives a repeated key's entries in file order too.
void LocaleText::sort_by_hash() {
  by_hash_.resize(entries_.size());
  for (uint32_t i = 0; i < by_hash_.size(); i++) by_hash_[i] = i;
  std::sort(by_hash_.begin(), by_hash_.end(), [this](uint32_t a, uint32_t b) {
    return entries_[a].hash != entries_[b].hash ? entries_[a].hash < entries_[b].hash : a < b;
  });
}

// The pointers lead into entries_ and hold only as long as it does.
std::vector<const LocaleText::Entry*> LocaleText::find(const std::string& key) const {
  const std::string cut = key.substr(0, kMaxKeyBytes);
  const uint32_t hash = keys_hash(cut.data(), cut.size());
  auto first = std::lower_bound(by_hash_.begin(), by_hash_.end(), hash,
                                [this](uint32_t i, uint32_t h) { return entries_[i].hash < h; });
  std::vector<const Entry*> found;
  // Different keys can share a hash, so each candidate's key is read back from the bytes and
  // compared.
  for (auto it = first; it != by_hash_.end() && entries_[*it].hash == hash; ++it)
    if (key_of(entries_[*it]) == cut) found.push_back(&entries_[*it]);
  return found;
}

std::string LocaleText::key_of(const Entry& entry) const { return header_key(bytes_, entry.begin); }

std::vector<std::string> LocaleText::values_of(const Entry& entry) const {
  LocaleDocument one;
  parse_locale_document(bytes_.substr(entry.begin, entry.end - entry.begin), &one);
  return one.entries.empty() ? std::vector<std::string>() : one.entries[0].values;
}

Range LocaleText::key_range(const Entry& entry, PositionEncoding encoding) const {
  size_t close = entry.begin + 1;
  header_key(bytes_, entry.begin, &close);
  // A header may start inside a long line, so units count from the line's start: after 511 bytes
  // of "x", the key of "[mid]" spans characters 512 to 515.
  const size_t start = protocol_line_start(bytes_, entry.begin);
  const uint32_t from = units_between(bytes_, start, entry.begin + 1, encoding);
  return {{entry.line, from}, {entry.line, from + units_between(bytes_, entry.begin + 1, close, encoding)}};
}

Range LocaleText::header_range(const Entry& entry, PositionEncoding encoding) const {
  size_t end = bytes_.find_first_of("\r\n", entry.begin);
  if (end == std::string::npos) end = bytes_.size();
  const uint32_t from = units_between(bytes_, protocol_line_start(bytes_, entry.begin), entry.begin, encoding);
  return {{entry.line, from}, {entry.line, from + units_between(bytes_, entry.begin, end, encoding)}};
}

std::vector<Diagnostic> place_locale_findings(const std::vector<Finding>& findings,
                                              const std::string* bytes, PositionEncoding encoding) {
  std::vector<Diagnostic> placed;
  std::unique_ptr<TextLines> lines;
  std::vector<size_t> file_lines;  // where each of the file's lines (ending in LF) starts
  for (const Finding& f : findings) {
    Diagnostic d{f, {{0, 0}, {0, 0}}};
    if (f.line > 0 && f.file_line > 0 && bytes) {
      if (!lines) {
        lines = std::make_unique<TextLines>(*bytes, encoding);
        file_lines.push_back(0);
        // file_line counts lines by LF alone, while TextLines also ends one at a lone CR, so the
        // two numberings can differ; the byte offset links them.
        for (size_t at = 0; (at = bytes->find('\n', at)) != std::string::npos;) file_lines.push_back(++at);
      }
      if ((size_t)f.file_line <= file_lines.size()) {
        const size_t line_start = file_lines[(size_t)f.file_line - 1];
        // Columns are one-based bytes: after a 4-byte emoji and a space, column 6 is byte 5 of the
        // line, which is character 3 in UTF-16.
        const size_t at = f.file_column > 0 ? line_start + (size_t)f.file_column - 1 : line_start;
        d.range.start = lines->position(at);
        const size_t line_end = lines->line_end(d.range.start.line);
        size_t end = line_end;
        if (f.file_column > 0 && at < bytes->size() && (*bytes)[at] == '%')
          end = conversion_end(*bytes, at, line_end);
        d.range.end = lines->position(end);
      }
    }
    placed.push_back(std::move(d));
  }
  return placed;
}

}  // namespace locale_keys::lsp
