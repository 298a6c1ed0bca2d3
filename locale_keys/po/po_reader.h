// Reads a translator's PO file through GNU gettext's own parser
// (libgettextpo): every message with a context, its English (msgid), its
// translation (msgstr) and whether it is fuzzy, each with its line.
#ifndef LOCALE_KEYS_PO_PO_READER_H_
#define LOCALE_KEYS_PO_PO_READER_H_

#include <string>

#include "catalog/catalog.h"

namespace locale_keys {

// Reads the PO file at `path` into `catalog`: its `Language` header, and
// every message that is not obsolete and has msgctxt (the header and
// messages without a context are no texts of a locale file), converted to
// UTF-8 from the header's charset. Returns false with the reason in *error
// ("de.po:12: end-of-file within string") when gettext cannot parse it,
// when a message has plural forms, or when a
// text cannot be converted.
bool read_po(const std::string& path, ImportedCatalog* catalog, std::string* error);

// The first line of each message in PO text (header and obsolete messages
// included), in file order: where its msgctxt, or else its msgid, is.
std::vector<long long> po_message_lines(const std::string& text);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_PO_PO_READER_H_
