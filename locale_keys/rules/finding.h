// A finding as the companion keeps it: its rule, owned strings, a message
// for people, what the test itself would print, and where an editor finds
// it.
#ifndef LOCALE_KEYS_RULES_FINDING_H_
#define LOCALE_KEYS_RULES_FINDING_H_

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "locale_keys_core/findings.h"
#include "rules/rules.h"

namespace locale_keys {

struct Finding {
  Rule rule = Rule::kOpenFailed;
  Severity severity = Severity::kError;
  std::string path;                       // relative to the project root
  long long line = 0;                     // 1-based, in pieces as the test counts; 0: file-level
  long long column = 0;                   // 1-based byte column in that piece; 0: unknown
  long long file_line = 0;                // the line an editor shows; 0: none (project/positions.h)
  long long file_column = 0;              // 1-based byte column in file_line; 0: unknown
  long long utf16_column = 0;             // file_column in UTF-16 code units; 0: unknown
  std::optional<std::string> key;         // the key it names, if any
  std::string message;                    // one line for people
  std::optional<std::string> suggestion;  // a key the user may have meant
  std::string text;                       // its own line in the text format, if it has one
  // More named values (null where absent): JSON members, SARIF result properties.
  std::vector<std::pair<std::string, std::optional<std::string>>> fields;
};

// The finding for a record of the test's checks.
Finding finding_from_record(const finding& record);

// A finding of `rule` (its severity from the table) in `path` at the
// test's `line` and `column`, about `key`, with the rule's message filled
// with `key` and `detail`.
Finding make_finding(Rule rule, const std::string& path, long long line, long long column,
                     const std::optional<std::string>& key, const std::string& detail = "");

}  // namespace locale_keys

#endif  // LOCALE_KEYS_RULES_FINDING_H_
