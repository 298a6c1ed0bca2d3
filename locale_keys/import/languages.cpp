/*
 * Finds the translation name that a language stands for, working on strings and sets its callers
 * supply, without touching the disk. Spellings are tried against the existing translations first
 * and against the index only afterwards, so a new file is chosen only when no spelling tried has
 * one already.
 */
#include "import/languages.h"

#include <vector>

#include "locale_keys_core/locale_format.h"

namespace locale_keys {

std::set<std::string> index_languages(const std::string& index_bytes) {
  std::set<std::string> languages;
  size_t at = 0;
  while (at < index_bytes.size()) {
    size_t end = index_bytes.find('\n', at);
    if (end == std::string::npos) end = index_bytes.size();
    // The search may run past this line, so a blank found beyond `end` is cut back to it. An empty
    // line or one that starts with a blank gives an empty word, which is skipped.
    size_t word = index_bytes.find_first_of(" \t\r", at);
    std::string first = index_bytes.substr(at, (word == std::string::npos || word > end ? end : word) - at);
    if (first.size() > 4 && first.compare(first.size() - 4, 4, ".txt") == 0) first.resize(first.size() - 4);
    if (!first.empty()) languages.insert(first);
    at = end + 1;
  }
  return languages;
}

std::string language_from_file_name(const std::string& path) {
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  size_t dot = name.rfind('.');
  // Only the last extension goes: "de.po.xlf" gives "de.po". A name whose only dot comes first,
  // such as ".po", stays whole.
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

LanguageTarget find_translation(const std::string& language, const std::set<std::string>& existing,
                                const std::set<std::string>& listed) {
  LanguageTarget target;
  if (language == "en") {
    target.error = "is for English, the source, which import does not change";
    return target;
  }
  std::vector<std::string> names = {language};
  // Each direction starts from the original: "a-b_c" also tries "a_b_c" and "a-b-c", but never
  // "a_b-c".
  for (char from : {'-', '_'}) {
    std::string swapped = language;
    for (char& ch : swapped)
      if (ch == from) ch = from == '-' ? '_' : '-';
    if (swapped != language) names.push_back(swapped);
  }
  for (const std::string& name : names) {
    if (existing.count(name)) {
      target.name = name;
      target.exists = true;
      return target;
    }
  }
  for (const std::string& name : names) {
    std::string file = name + ".txt";
    // A listed name must also work as a file directly in locales/, hence no slash; `exists` stays
    // false to ask for a new file.
    if (listed.count(name) && name.find('/') == std::string::npos &&
        is_translation_file_name(file.c_str())) {
      target.name = name;
      return target;
    }
  }
  target.error = "is for language '" + language + "', which the project lacks: there is no locales/" +
                 language + ".txt, and locales/index.txt does not list it";
  return target;
}

}  // namespace locale_keys
