// The locale files as the language server keeps them between checks: the
// bytes the last check read and where each entry is, small enough for
// every translation of a large project (hover, references and rename look
// a key up in each), and the places of their findings as the client
// counts positions.
#ifndef LOCALE_KEYS_LSP_LOCALE_TEXT_H_
#define LOCALE_KEYS_LSP_LOCALE_TEXT_H_

#include <stdint.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/locale_document.h"
#include "lsp/positions.h"
#include "lsp/source_file.h"
#include "rules/finding.h"

namespace locale_keys::lsp {

// One locale file.
class LocaleText {
 public:
  // Where an entry is.
  struct Entry {
    uint32_t begin;  // its header piece's offset
    uint32_t end;    // the next header piece's offset, or the file's size
    uint32_t line;   // its header's line, as the protocol counts lines
    uint32_t hash;   // keys_hash of its key
  };

  // The file at `path` with `bytes` (`readable`: it could be read),
  // split as `doc` splits it; with `keep_document`, `doc` is kept too
  // (English, whose every entry completion shows).
  LocaleText(std::string path, bool readable, LocaleDocument doc, PositionEncoding encoding,
             bool keep_document);
  // The file at `path` with `bytes`, whose entries index() found.
  LocaleText(std::string path, bool readable, std::string bytes, std::vector<Entry> entries);

  // The entries of a locale file's `bytes`.
  static std::vector<Entry> index(const std::string& bytes, PositionEncoding encoding);

  const std::string& path() const { return path_; }
  const std::string& bytes() const { return bytes_; }
  bool readable() const { return readable_; }
  // The entries, in file order.
  const std::vector<Entry>& entries() const { return entries_; }
  // The document, when kept (else nullptr).
  const LocaleDocument* document() const { return document_ ? &*document_ : nullptr; }

  // The entries whose key is `key` (cut as the loader cuts keys), in file
  // order.
  std::vector<const Entry*> find(const std::string& key) const;
  // The key of `entry`.
  std::string key_of(const Entry& entry) const;
  // The value lines of `entry`, as the loader reads them.
  std::vector<std::string> values_of(const Entry& entry) const;
  // Where the key of `entry` is: the characters between its "[" and "]".
  Range key_range(const Entry& entry, PositionEncoding encoding) const;
  // Where the header of `entry` is: from its "[" to its line's end.
  Range header_range(const Entry& entry, PositionEncoding encoding) const;

 private:
  std::string path_;
  std::string bytes_;
  bool readable_;
  std::vector<Entry> entries_;
  std::vector<uint32_t> by_hash_;  // entry indexes, by hash then index
  std::optional<LocaleDocument> document_;

  // Sorts the entries by key hash, for find().
  void sort_by_hash();
};

// The findings of one locale file (or of "locales"), in order, with their
// places in the file's `bytes` (nullptr when it could not be read): a
// finding about the whole file at the start of line 0; one on a line over
// that line (a header line, say); one at a column over the printf
// conversion that starts there.
std::vector<Diagnostic> place_locale_findings(const std::vector<Finding>& findings,
                                              const std::string* bytes, PositionEncoding encoding);

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_LOCALE_TEXT_H_
