// Writes catalogs as XLIFF 1.2 or 2.0 documents: one file element per
// translation, source language "en", one unit per English key with the key
// as its resname (1.2) or name (2.0), whitespace preserved, the state of
// each target (an outdated one needs review: needs-review-translation in
// 1.2, initial in 2.0, with a note of the English it was made from), and
// the call sites as location context (1.2) or notes (2.0).
#ifndef LOCALE_KEYS_XLIFF_XLIFF_WRITER_H_
#define LOCALE_KEYS_XLIFF_XLIFF_WRITER_H_

#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"

namespace locale_keys {

enum class XliffVersion { k12, k20 };

// Renders what every file of an export shares once, then each file from it.
class XliffWriter {
 public:
  XliffWriter(const std::vector<SourceMessage>& messages, XliffVersion version);

  // The document of `catalog`.
  std::string write(const TargetCatalog& catalog) const;

 private:
  XliffVersion version_;
  std::vector<std::string> head_;   // per unit: up to its target (1.2), its notes (2.0)
  std::vector<std::string> notes_;  // per unit, 2.0: its location notes
  std::vector<std::string> tail_;   // per unit: after its target (1.2), its source (2.0)
};

// A unit id valid in both versions (an NMTOKEN) that names `key` one to
// one: letters, digits, '_' and '-' stay, every other byte is ".XX" (hex).
std::string unit_id(const std::string& key);

// The language tag of a translation named `language` ("pt_BR" gives
// "pt-BR"), or "" when the name makes no valid tag.
std::string language_tag(const std::string& language);

// `text` escaped for XML content or an attribute value: & < > " and the
// carriage return (and, in attributes, tab) as references.
std::string xml_escaped(std::string_view text, bool attribute);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_XLIFF_XLIFF_WRITER_H_
