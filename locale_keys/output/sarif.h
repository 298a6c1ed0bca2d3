// Findings as one SARIF 2.1.0 log, in the form code-scanning services ingest.
#ifndef LOCALE_KEYS_OUTPUT_SARIF_H_
#define LOCALE_KEYS_OUTPUT_SARIF_H_

#include <string>
#include <vector>

#include "output/writers.h"
#include "rules/finding.h"

namespace locale_keys {

// The whole log of located findings (output/positions.h), as valid UTF-8
// JSON (bytes that are not UTF-8 become U+FFFD). Locations are URIs
// relative to the project root (%SRCROOT%) and the file's lines; a finding
// without a line is placed at line 1 of its file, since code scanning needs
// a line for every result. Columns count UTF-16 code units, as SARIF counts
// them by default.
std::string sarif_log(const ToolInfo& tool, const std::vector<Finding>& findings);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_OUTPUT_SARIF_H_
