/*
 * Holds the rule catalog as two fixed tables, one for the test's checks and one for the checks
 * lint adds, and answers lookups over both. Each table is a function-local static, built on the
 * first call and handed out by const reference, so later calls return the same object. The lookup
 * gives out pointers into these tables, while the combined list is a fresh copy that the caller
 * owns. Ids are the lookup key, so they have to stay unique across both tables.
 */
#include "output/rules.h"

namespace locale_keys {

// These words appear in the gnu and JSON lines and in the SARIF problem.severity property, so a
// change here changes those outputs. Whatever is not kError reads as "warning", including an
// enumerator added later.
const char* severity_name(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

const std::vector<Rule>& test_rules() {
  // The initializers follow the field order of Rule: id, name, severity, short text, help.
  // Adjacent literals join into one help text, so a piece that ends between two words must carry
  // the space itself.
  static const std::vector<Rule> rules = {
      {"open-failed", "OpenFailed", Severity::kError, "A locale file cannot be opened.",
       "A locale file (locales/en.txt or a translation) is missing, unreadable, or not a "
       "regular file (a directory, FIFO, socket or device). When it is the English file, no "
       "other check runs. Make it a readable regular file."},
      {"no-value", "NoValue", Severity::kError, "A locale entry has no value.",
       "Every entry of a locale file needs at least one value line after its [key] header: a "
       "line that, after leading spaces and tabs, is neither empty nor exactly \"---\". When "
       "the English file has such an entry, no other check runs. Add the text, or remove the "
       "entry."},
      {"too-many-keys", "TooManyKeys", Severity::kError,
       "A locale file has more keys than the tool holds.",
       "A locale file may hold at most 2048 distinct keys; each further key is dropped and "
       "counts as absent in every other check. Split the texts or remove unused keys."},
      {"missing-english-key", "MissingEnglishKey", Severity::kError,
       "A locale call passes a key that English lacks.",
       "A GetLocaleText or FormatLocaleText call in the C sources passes a literal key that "
       "locales/en.txt does not have, so the application has no text for it. Add the key to "
       "English, or fix the key in the call."},
      {"unused-key", "UnusedKey", Severity::kError, "An English key is not used.",
       "No literal GetLocaleText or FormatLocaleText call uses this English key, and it is "
       "not among the keys the application builds at run time. Remove the entry (from every "
       "translation too), or use the key."},
      {"missing-translation", "MissingTranslation", Severity::kError,
       "A translation lacks an English key.",
       "Every translation file in locales must have every key of locales/en.txt. Add the "
       "entry to the translation."},
      {"locales-unreadable", "LocalesUnreadable", Severity::kError,
       "The locales directory cannot be listed.",
       "The locales directory cannot be opened for listing, so no translation can be "
       "checked; the run stops there. Make the directory readable."},
  };
  return rules;
}

const std::vector<Rule>& lint_rules() {
  // stale-key and duplicate-key are warnings here; the other lint rules are errors.
  static const std::vector<Rule> rules = {
      {"english-empty", "EnglishEmpty", Severity::kError, "The English file has no keys.",
       "locales/en.txt opens but holds no entry: it is empty, or holds no line that starts "
       "with a [key] header (a binary file, say). The test then has nothing to check the "
       "translations against, and passes as long as no call passes a literal key. Put the "
       "English texts there, one [key] header line and its value lines per entry."},
      {"format-mismatch", "FormatMismatch", Severity::kError,
       "A translation's printf conversions differ from English's.",
       "FormatLocaleText uses the translated text as a printf format with the arguments the "
       "code passes for English. A translation that consumes other arguments (another type, "
       "another length modifier, more or fewer arguments) is undefined behaviour: wrong "
       "output, or a crash. Make the translation consume the same arguments as English; "
       "numbered conversions such as %2$s may reorder them."},
      {"format-invalid", "FormatInvalid", Severity::kError,
       "A text passed to FormatLocaleText is no valid printf format.",
       "The text of a key passed to FormatLocaleText has a lone % at the end, an unknown "
       "conversion, or numbered and unnumbered conversions mixed. Write a literal percent "
       "sign as %%."},
      {"format-unsafe", "FormatUnsafe", Severity::kError,
       "A text passed to FormatLocaleText has a %n conversion.",
       "%n writes to memory through an argument the code never passes. It is never needed in "
       "a translation: remove it (a percent sign before a word is written %%)."},
      {"stale-key", "StaleKey", Severity::kWarning, "A translation has a key English lacks.",
       "The translation has an entry whose key is not in locales/en.txt, often a key renamed "
       "or removed in English. The application never shows it. Rename it to the English key "
       "it stands for, or remove it."},
      {"duplicate-key", "DuplicateKey", Severity::kWarning,
       "A key heads more than one entry in one file.",
       "Only one entry of a repeated key can be the one the application shows. Merge the "
       "entries into one."},
  };
  return rules;
}

// Copies both tables, so the caller may change the result without touching the catalog. The seven
// test rules take positions 0 to 6 and the lint rules follow, with english-empty at 7.
std::vector<Rule> all_rules() {
  std::vector<Rule> rules = test_rules();
  // Both iterators must come from one vector. They do because lint_rules returns a reference to
  // its static; returning by value would pair iterators of two temporaries.
  rules.insert(rules.end(), lint_rules().begin(), lint_rules().end());
  return rules;
}

// Compares ids exactly, case included, and returns a pointer into a static table, which the caller
// must not delete.
const Rule* find_rule(const std::string& id) {
  // The list holds addresses, not vectors: looping over copies would leave the returned pointer
  // dangling.
  for (const auto* list : {&test_rules(), &lint_rules()})
    for (const Rule& rule : *list)
      if (rule.id == id) return &rule;
  // An unknown or empty id ends here, so callers have to check for null.
  return nullptr;
}

}  // namespace locale_keys
