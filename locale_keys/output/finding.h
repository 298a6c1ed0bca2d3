// A finding as the companion keeps it: owned strings, a message for people,
// and what the test itself would print.
#ifndef LOCALE_KEYS_OUTPUT_FINDING_H_
#define LOCALE_KEYS_OUTPUT_FINDING_H_

#include <optional>
#include <string>

#include "findings.h"
#include "output/rules.h"

namespace locale_keys {

struct Finding {
  std::string rule;                       // rule id
  Severity severity = Severity::kError;
  std::string path;                       // relative to the project root
  long long line = 0;                     // 1-based; 0: none (file-level)
  long long column = 0;                   // 1-based byte column; 0: unknown
  std::optional<std::string> key;         // the key it names, if any
  std::string message;                    // one line for people
  std::optional<std::string> suggestion;  // a key the user may have meant
  std::string text;                       // the test's own line, if it has one
};

// The finding for a record of the test's checks.
Finding finding_from_record(const finding& record);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_OUTPUT_FINDING_H_
