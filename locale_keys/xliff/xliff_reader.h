// Reads a translator's XLIFF 1.2 or 2.0 document through libxml2: per file
// element, its target language and every unit's key, source, target and
// state.
#ifndef LOCALE_KEYS_XLIFF_XLIFF_READER_H_
#define LOCALE_KEYS_XLIFF_XLIFF_READER_H_

#include <string>
#include <vector>

#include "catalog/catalog.h"

namespace locale_keys {

// Reads the document at `path`: one catalog per file element, its language
// from target-language (1.2) or trgLang (2.0), a text per unit that has a
// target, keyed by resname (1.2) or name (2.0). A target whose state is not
// translated, reviewed, final or signed-off counts as fuzzy. Returns false with
// the reason in *error ("de.xlf:3: ...": libxml2's message, or why the
// document is no XLIFF this reads) when it cannot be read.
bool read_xliff(const std::string& path, std::vector<ImportedCatalog>* catalogs,
                std::string* error);

// The same for a document in memory, named `path` in errors.
bool parse_xliff(const std::string& bytes, const std::string& path,
                 std::vector<ImportedCatalog>* catalogs, std::string* error);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_XLIFF_XLIFF_READER_H_
