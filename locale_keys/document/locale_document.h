// A locale file as a document: every entry with its key, header line, value
// lines and byte range, read exactly as the test's loader reads the file.
//
// The file is split into the loader's pieces (at most kLocalePieceBytes
// bytes, up to and including a newline), each classified with the loader's
// own rules (trim_newline, parse_key_line, line_has_value): the document
// sees the same headers, the same keys and the same entries without value.
// Unlike the loader it keeps every entry, repeated keys and keys past the
// key set's capacity included, and keeps the file's bytes, so that an entry
// can be copied or cut out whole.
#ifndef LOCALE_KEYS_DOCUMENT_LOCALE_DOCUMENT_H_
#define LOCALE_KEYS_DOCUMENT_LOCALE_DOCUMENT_H_

#include <stddef.h>

#include <string>
#include <string_view>
#include <vector>

namespace locale_keys {

// One entry: a header line and the body lines up to the next header.
struct LocaleEntry {
  std::string key;                  // the header's key, cut to 127 bytes as the loader cuts it
  long long line = 0;               // the header's line, counted in pieces from 1
  size_t begin = 0;                 // byte offset of the header piece
  size_t end = 0;                   // byte offset of the next header piece, or the file's size
  bool header_starts_line = true;   // false: the header piece continues a longer line
  std::vector<std::string> values;  // the value lines' text: before any NUL, line end removed
  std::vector<long long> value_lines;  // the line (in pieces) of each value; its text starts there
};

struct LocaleDocument {
  std::string path;
  std::string bytes;                 // the whole file
  size_t first_entry = 0;            // where the first entry begins (the file's size if none)
  std::vector<LocaleEntry> entries;  // in file order

  // The distinct keys in order of first appearance, as the loader collects
  // them (before its capacity limit).
  std::vector<std::string> keys() const;
};

// Reads the locale file at `path` (a regular file; links followed; never
// blocks). Returns false, with `doc` empty but for its path, when the file
// cannot be opened as the loader would fail to open it.
bool read_locale_document(const std::string& path, LocaleDocument* doc);

// Reads the whole regular file at `path` into *bytes (links followed; never
// blocks on a FIFO). Returns false when it is no regular file or cannot be
// opened.
bool read_regular_file(const std::string& path, std::string* bytes);

// Splits `bytes` into entries as read_locale_document does.
void parse_locale_document(const std::string& bytes, LocaleDocument* doc);

// An entry where it lies in a file's bytes: what a reader of many large
// files needs (the export), without a copy of any text.
struct EntrySpan {
  std::string_view key;      // as LocaleEntry::key
  long long line = 0;        // as LocaleEntry::line
  size_t first_value = 0;  // its first value line in DocumentSpans::values
  size_t value_count = 0;  // its value lines
};

// A locale file's entries as spans of its bytes, which must outlive them.
struct DocumentSpans {
  std::vector<EntrySpan> entries;        // in file order, as LocaleDocument::entries
  std::vector<std::string_view> values;  // every entry's value lines, as LocaleEntry::values
};

// Splits `bytes` into entries as parse_locale_document does.
void split_locale_document(std::string_view bytes, DocumentSpans* spans);

// The text of `entry`: its value lines joined with "\n". The blank and
// "---" lines of an entry are layout, not text.
std::string entry_text(const LocaleEntry& entry);

// The same for a span: its one value line as it lies in the bytes, or its
// lines joined in *joined.
std::string_view entry_text(const DocumentSpans& spans, const EntrySpan& entry, std::string* joined);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_DOCUMENT_LOCALE_DOCUMENT_H_
