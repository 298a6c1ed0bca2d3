/*
 * Builds a Finding in two ways, from a C record of the test's checks or from a rule and its place,
 * with both worded by rule_message; neither sets the file_line group, which stays 0.
 */
#include "rules/finding.h"

namespace locale_keys {

Finding finding_from_record(const finding& r) {
  Finding f;
  f.rule = rule_of(r.rule);
  f.severity = r.severity == kSeverityError ? Severity::kError : Severity::kWarning;
  f.path = r.path ? r.path : "";
  f.line = r.line;
  f.column = r.column;
  // The length bounds the copy, since the record's key may run on past it.
  if (r.key) f.key = std::string(r.key, r.key_len);
  f.message = rule_message(f.rule, f.key.value_or(""));
  if (r.text) f.text.assign(r.text, r.text_len);
  return f;
}

Finding make_finding(Rule rule, const std::string& path, long long line, long long column,
                     const std::optional<std::string>& key, const std::string& detail) {
  Finding f;
  f.rule = rule;
  f.severity = rule_info(rule).severity;
  f.path = path;
  f.line = line;
  f.column = column;
  f.key = key;
  f.message = rule_message(rule, key.value_or(""), detail);
  f.text = rule_text(rule, path);
  return f;
}

}  // namespace locale_keys
