// Which translation file a translator's file belongs to, by its language.
#ifndef LOCALE_KEYS_IMPORT_LANGUAGES_H_
#define LOCALE_KEYS_IMPORT_LANGUAGES_H_

#include <set>
#include <string>

namespace locale_keys {

// The languages locales/index.txt lists: the first word of each line, with
// a ".txt" after it dropped ("de Deutsch" and "de.txt" both give "de").
std::set<std::string> index_languages(const std::string& index_bytes);

// The language a translator's file names when it says none: its file name
// without directory and extension ("po/pt_BR.po" gives "pt_BR").
std::string language_from_file_name(const std::string& path);

// Where texts in `language` go.
struct LanguageTarget {
  std::string name;   // translation name, without ".txt"; "" on error
  bool exists = false;  // false: a new file is to be made
  std::string error;  // why there is none
};

// The translation for `language`: the one of that name, else of that name
// with '-' and '_' swapped ("pt-BR" finds pt_BR.txt), among `existing`; a
// new one where locales/index.txt (`listed`) has one of those names; else
// an error. English ("en") is no target.
LanguageTarget find_translation(const std::string& language, const std::set<std::string>& existing,
                                const std::set<std::string>& listed);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_IMPORT_LANGUAGES_H_
