/*
 * Keeps one constant row per rule and answers lookups by using the enum value itself as the index
 * into that table. Compile-time checks hold the rows to the enum's order and count, so a lookup
 * needs no search. The core's rule numbers convert by a plain cast because its rules come first.
 * Messages and text lines are templates in the row, which fill completes with the caller's key,
 * detail or path. Nothing here changes shared state, so calls may come in any order.
 */
#include "rules/rules.h"

#include <string.h>

#include <iterator>
#include <utility>

namespace locale_keys {

namespace {

// The array takes its length from the rows, so the checks below can compare it with the enum. A
// new rule needs its row at the same position as its enum value. Rows up to kLocalesUnreadable
// belong to the test and keep a null text; among lint's, only kEnglishEmpty has one.
constexpr RuleInfo kRules[] = {
    {Rule::kOpenFailed, "open-failed", "OpenFailed", Severity::kError,
     "A locale file cannot be opened.",
     "A locale file (locales/en.txt or a translation) is missing, unreadable, or not a "
     "regular file (a directory, FIFO, socket or device). When it is the English file, no "
     "other check runs. Make it a readable regular file.",
     "cannot open the locale file (missing, unreadable, or not a regular file)", nullptr},
    {Rule::kNoValue, "no-value", "NoValue", Severity::kError, "A locale entry has no value.",
     "Every entry of a locale file needs at least one value line after its [key] header: a "
     "line that, after leading spaces and tabs, is neither empty nor exactly \"---\". When "
     "the English file has such an entry, no other check runs. Add the text, or remove the "
     "entry.",
     "key [{key}] has no value", nullptr},
    {Rule::kTooManyKeys, "too-many-keys", "TooManyKeys", Severity::kError,
     "A locale file has more keys than the tool holds.",
     "A locale file may hold at most 2048 distinct keys; each further key is dropped and "
     "counts as absent in every other check. Split the texts or remove unused keys.",
     "too many locale keys: key [{key}] is dropped", nullptr},
    {Rule::kMissingEnglishKey, "missing-english-key", "MissingEnglishKey", Severity::kError,
     "A locale call passes a key that English lacks.",
     "A GetLocaleText or FormatLocaleText call in the C sources passes a literal key that "
     "locales/en.txt does not have, so the application has no text for it. Add the key to "
     "English, or fix the key in the call.",
     "locale call missing English key [{key}]", nullptr},
    {Rule::kUnusedKey, "unused-key", "UnusedKey", Severity::kError, "An English key is not used.",
     "No literal GetLocaleText or FormatLocaleText call uses this English key, and it is "
     "not among the keys the application builds at run time. Remove the entry (from every "
     "translation too), or use the key.",
     "unused key [{key}]", nullptr},
    {Rule::kMissingTranslation, "missing-translation", "MissingTranslation", Severity::kError,
     "A translation lacks an English key.",
     "Every translation file in locales must have every key of locales/en.txt. Add the "
     "entry to the translation.",
     "translation lacks the English key [{key}]", nullptr},
    {Rule::kLocalesUnreadable, "locales-unreadable", "LocalesUnreadable", Severity::kError,
     "The locales directory cannot be listed.",
     "The locales directory cannot be opened for listing, so no translation can be "
     "checked; the run stops there. Make the directory readable.",
     "cannot list the locales directory", nullptr},
    {Rule::kEnglishEmpty, "english-empty", "EnglishEmpty", Severity::kError,
     "The English file has no keys.",
     "locales/en.txt opens but holds no entry: it is empty, or holds no line that starts "
     "with a [key] header (a binary file, say). The test then has nothing to check the "
     "translations against, and passes as long as no call passes a literal key. Put the "
     "English texts there, one [key] header line and its value lines per entry.",
     "the English file has no keys", "FAIL {path} has no keys"},
    {Rule::kFormatMismatch, "format-mismatch", "FormatMismatch", Severity::kError,
     "A translation's printf conversions differ from English's.",
     "FormatLocaleText uses the translated text as a printf format with the arguments the "
     "code passes for English. A translation that consumes other arguments (another type, "
     "another length modifier, more or fewer arguments) is undefined behaviour: wrong "
     "output, or a crash. Make the translation consume the same arguments as English; "
     "numbered conversions such as %2$s may reorder them.",
     "key [{key}]: {detail}", nullptr},
    {Rule::kFormatInvalid, "format-invalid", "FormatInvalid", Severity::kError,
     "A text passed to FormatLocaleText is no valid printf format.",
     "The text of a key passed to FormatLocaleText has a lone % at the end, an unknown "
     "conversion, or numbered and unnumbered conversions mixed. Write a literal percent "
     "sign as %%.",
     "key [{key}] is no valid format: {detail}", nullptr},
    {Rule::kFormatUnsafe, "format-unsafe", "FormatUnsafe", Severity::kError,
     "A text passed to FormatLocaleText has a %n conversion.",
     "%n writes to memory through an argument the code never passes. It is never needed in "
     "a translation: remove it (a percent sign before a word is written %%).",
     "key [{key}] has {detail}, which writes to memory", nullptr},
    {Rule::kStaleKey, "stale-key", "StaleKey", Severity::kWarning,
     "A translation has a key English lacks.",
     "The translation has an entry whose key is not in locales/en.txt, often a key renamed "
     "or removed in English. The application never shows it. Rename it to the English key "
     "it stands for, or remove it.",
     "key [{key}] is not in English", nullptr},
    {Rule::kDuplicateKey, "duplicate-key", "DuplicateKey", Severity::kWarning,
     "A key heads more than one entry in one file.",
     "Only one entry of a repeated key can be the one the application shows. Merge the "
     "entries into one.",
     "key [{key}] repeats the entry at line {detail}", nullptr},
    {Rule::kOutdatedTranslation, "outdated-translation", "OutdatedTranslation", Severity::kWarning,
     "A translation was last changed before English's text of its key.",
     "English's text of the key changed (a new meaning, a new placeholder) after the "
     "translation's text was last changed, as the project's git history tells: the "
     "translation may no longer say what English says. Bring it up to date; any change of "
     "its text marks it current. Outside a git work tree, or where a shallow clone's history "
     "is too short to tell, the rule reports nothing.",
     "key [{key}] is outdated: {detail}", nullptr},
};

// Compares each row's rule with its index: kNoValue is 1 and must be row 1. Two swapped rows make
// it false, but a missing last row would not, which is why the length is checked separately.
constexpr bool rows_follow_the_enum() {
  for (size_t i = 0; i < std::size(kRules); i++)
    if ((size_t)kRules[i].rule != i) return false;
  return true;
}
static_assert(std::size(kRules) == (size_t)Rule::kCount, "a row for every rule");
static_assert(rows_follow_the_enum(), "the rows in the order of the enum");
// Lint's first rule must have the value right after the test's last, so this stops compiling when
// the core gains or loses a rule and the enum does not follow. It compares a count alone; the unit
// tests match the ids one by one.
static_assert((int)Rule::kEnglishEmpty == kRuleCount,
              "the test's rules first, as the core numbers them");

// Half-open: `end` itself is left out, so kCount can serve as the bound though it has no row.
std::vector<Rule> rules_between(Rule first, Rule end) {
  std::vector<Rule> rules;
  for (int r = (int)first; r < (int)end; r++) rules.push_back((Rule)r);
  return rules;
}

// `format` with each placeholder ("{key}", "{name}") replaced by its
// value, in one pass: a value is never read as a placeholder.
std::string fill(const char* format,
                 const std::vector<std::pair<const char*, std::string>>& values) {
  // For "key [{key}] has no value" and the key "a", "key [" is copied byte by byte, then "{key}"
  // matches, "a" is appended and p moves 5 bytes on to "]".
  std::string out;
  for (const char* p = format; *p;) {
    bool replaced = false;
    for (const auto& [name, value] : values) {
      const size_t len = strlen(name);
      // strncmp stops at the template's terminator, so a short tail is not read past its end. A
      // name must not be empty: it would match without moving p, and the loop would not end.
      if (strncmp(p, name, len) == 0) {
        out += value;
        p += len;
        replaced = true;
        break;
      }
    }
    // No name matches here, so the byte is literal text; a brace group missing from `values` comes
    // out unchanged.
    if (!replaced) out += *p++;
  }
  return out;
}

}  // namespace

const char* severity_name(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

// There is no range check: `rule` must have a row, so kCount must not be passed.
const RuleInfo& rule_info(Rule rule) { return kRules[(size_t)rule]; }

// The cast keeps the number, so both enums must list the test's rules in the same order.
Rule rule_of(finding_rule rule) { return (Rule)rule; }

std::vector<Rule> test_rules() { return rules_between(Rule::kOpenFailed, Rule::kEnglishEmpty); }

std::vector<Rule> lint_rules() { return rules_between(Rule::kEnglishEmpty, Rule::kCount); }

std::vector<Rule> all_rules() { return rules_between(Rule::kOpenFailed, Rule::kCount); }

std::string rule_message(Rule rule, const std::string& key, const std::string& detail) {
  // Both values are offered whatever the template uses; one without their placeholders ignores
  // them.
  return fill(rule_info(rule).message, {{"{key}", key}, {"{detail}", detail}});
}

std::string rule_text(Rule rule, const std::string& path) {
  const char* text = rule_info(rule).text;
  // The newline belongs to the filled line alone, so a rule without a template gives an empty
  // string and not a blank line.
  return text ? fill(text, {{"{path}", path}}) + "\n" : "";
}

}  // namespace locale_keys
