// The catalog of rules locale_keys reports: ids, severities and help texts,
// shared by every output format.
#ifndef LOCALE_KEYS_OUTPUT_RULES_H_
#define LOCALE_KEYS_OUTPUT_RULES_H_

#include <string>
#include <vector>

namespace locale_keys {

enum class Severity { kError, kWarning };

// "error" or "warning".
const char* severity_name(Severity severity);

// One rule, as code-scanning tools list it.
struct Rule {
  std::string id;          // stable id, such as "missing-english-key"
  std::string name;        // the id in PascalCase, for SARIF
  Severity severity;       // default severity
  std::string short_text;  // one line: what a finding means
  std::string help;        // what it means and how to fix it
};

// The rules of locale_keys_test, in the order its checks run.
const std::vector<Rule>& test_rules();

// The rules lint adds to the test's.
const std::vector<Rule>& lint_rules();

// The test's rules, then lint's.
std::vector<Rule> all_rules();

// The rule with `id`, or nullptr.
const Rule* find_rule(const std::string& id);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_OUTPUT_RULES_H_
