/*
 * Translates a check's raw record into a finding that owns its strings, building the readable
 * message from the rule and the key.
 */
#include "output/finding.h"

namespace locale_keys {

namespace {

std::string bracketed(const std::string& key) { return "[" + key + "]"; }

std::string message_for(const finding& r, const std::string& key) {
  switch (r.rule) {
    case kRuleOpenFailed:
      return "cannot open the locale file (missing, unreadable, or not a regular file)";
    case kRuleNoValue:
      return "key " + bracketed(key) + " has no value";
    case kRuleTooManyKeys:
      return "too many locale keys: key " + bracketed(key) + " is dropped";
    case kRuleMissingEnglishKey:
      return "locale call missing English key " + bracketed(key);
    case kRuleUnusedKey:
      return "unused key " + bracketed(key);
    case kRuleMissingTranslation:
      return "translation lacks the English key " + bracketed(key);
    case kRuleLocalesUnreadable:
      return "cannot list the locales directory";
    // Has no message of its own and falls through to the empty string.
    case kRuleCount:
      break;
  }
  return "";
}

}  // namespace

Finding finding_from_record(const finding& r) {
  Finding f;
  f.rule = rule_id(r.rule);
  // Any severity other than kSeverityError becomes a warning.
  f.severity = r.severity == kSeverityError ? Severity::kError : Severity::kWarning;
  f.path = r.path ? r.path : "";
  f.line = r.line;
  f.column = r.column;
  // Built from pointer and length, so no terminating NUL is needed. A null key stays absent, while
  // an empty one is kept and shown as "[]".
  if (r.key) f.key = std::string(r.key, r.key_len);
  f.message = message_for(r, f.key.value_or(""));
  if (r.text) f.text.assign(r.text, r.text_len);
  return f;
}

}  // namespace locale_keys
