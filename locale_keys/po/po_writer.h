// Writes catalogs as gettext PO files: one message per English key, the key
// as msgctxt, English as msgid, the translation as msgstr; call sites as
// `#:` references, printf use as `#, c-format` / `#, no-c-format`; an
// outdated translation as `#, fuzzy` with the English it was made from as
// the previous msgid (`#| msgid`); keys English lacks as obsolete (`#~`)
// messages.
#ifndef LOCALE_KEYS_PO_PO_WRITER_H_
#define LOCALE_KEYS_PO_PO_WRITER_H_

#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"

namespace locale_keys {

// Renders what every file of an export shares once, then each file from it.
class PoWriter {
 public:
  // `project` names the project in the header (Project-Id-Version).
  PoWriter(const std::vector<SourceMessage>& messages, const std::string& project);

  // The PO file of `catalog`, or the template (every msgstr empty, no
  // Language) when it is null.
  std::string write(const TargetCatalog* catalog) const;

 private:
  // What every file of an export writes of one message.
  struct Shared {
    std::string references;  // its `#:` lines
    std::string format;      // its format flag ("c-format"), or ""
    std::string source;      // its msgctxt and msgid
  };

  std::string project_;
  std::vector<Shared> shared_;
};

// `keyword` and `text` as a PO string: escaped, one quoted line per text
// line when the text has several; each output line starts with `prefix`.
std::string po_string(const std::string& prefix, const std::string& keyword, std::string_view text);

// `text` with every byte that is not UTF-8, and every control character,
// shown as U+FFFD: for names in headers and comments.
std::string shown_utf8(const std::string& text);

// A path as a `#:` reference shows it: shown_utf8, and enclosed in
// U+2068 ... U+2069 when it has a space, as gettext does.
std::string reference_path(const std::string& path);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_PO_PO_WRITER_H_
