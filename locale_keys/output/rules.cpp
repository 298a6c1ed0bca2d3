#include "output/rules.h"

namespace locale_keys {

const char* severity_name(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

const std::vector<Rule>& test_rules() {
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

const Rule* find_rule(const std::string& id) {
  for (const Rule& rule : test_rules())
    if (rule.id == id) return &rule;
  return nullptr;
}

}  // namespace locale_keys
