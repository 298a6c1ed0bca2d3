// Every rule locale_keys reports, in one table: the test's rules (the
// core's finding_rule, in its order) and then lint's, each with its stable
// id, severity, help texts and message. A rule is named by its enum value
// everywhere, so a misspelled rule does not compile.
#ifndef LOCALE_KEYS_RULES_RULES_H_
#define LOCALE_KEYS_RULES_RULES_H_

#include <string>
#include <vector>

#include "locale_keys_core/findings.h"

namespace locale_keys {

enum class Severity { kError, kWarning };

// "error" or "warning".
const char* severity_name(Severity severity);

// The rules, in table order: the test's first, as the core numbers them.
enum class Rule {
  kOpenFailed,           // the test's: a locale file cannot be opened
  kNoValue,              // an entry has no value line
  kTooManyKeys,          // a key past the set's capacity was dropped
  kMissingEnglishKey,    // a call passes a key English lacks
  kUnusedKey,            // nothing uses an English key
  kMissingTranslation,   // a translation lacks an English key
  kLocalesUnreadable,    // "locales" cannot be listed
  kEnglishEmpty,         // lint's: English has no keys
  kFormatMismatch,       // a translation's printf conversions differ from English's
  kFormatInvalid,        // a text passed to FormatLocaleText is no valid format
  kFormatUnsafe,         // a text passed to FormatLocaleText has %n
  kStaleKey,             // a translation has a key English lacks
  kDuplicateKey,         // a key heads more than one entry in one file
  kOutdatedTranslation,  // a translation's text is older than English's text of its key
  kCount
};

// One row of the table.
struct RuleInfo {
  Rule rule;
  const char* id;          // stable id, such as "missing-english-key"
  const char* name;        // the id in PascalCase, for SARIF
  Severity severity;       // default severity
  const char* short_text;  // one line: what a finding means
  const char* help;        // what it means and how to fix it
  // The message of a finding, one line for people: "{key}" stands for the
  // finding's key and "{detail}" for what the check adds.
  const char* message;
  // The text format's line for a finding of a rule the test lacks, where it
  // is not "FAIL <path>[:<line>] <message>" ("{path}" stands for the
  // path); nullptr elsewhere.
  const char* text;
};

// The row of `rule`.
const RuleInfo& rule_info(Rule rule);

// The rule of a finding of the test's checks.
Rule rule_of(finding_rule rule);

// The rules of locale_keys_test, in the order its checks run.
std::vector<Rule> test_rules();

// The rules lint adds to the test's.
std::vector<Rule> lint_rules();

// The test's rules, then lint's.
std::vector<Rule> all_rules();

// The message of a finding of `rule` about `key` with `detail`.
std::string rule_message(Rule rule, const std::string& key, const std::string& detail = "");

// The text format's line (with its newline) for a finding of `rule` about
// the file at `path`, where the table gives one; else "".
std::string rule_text(Rule rule, const std::string& path);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_RULES_RULES_H_
