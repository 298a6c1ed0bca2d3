// Outdated translations: a translation's entry whose text was last changed
// before English's text of its key last changed.
//
// For an entry of key K, let T be the commit that last changed the
// translation's text of K (the work tree when it differs from HEAD's). The
// entry is outdated when English's text of K in T's tree differs from
// English's text of K in the work tree. Texts are the value lines of a
// key's first entry (see key_texts.h): moving an entry changes nothing, and
// an English change that restores an older text makes the texts equal
// again. The change an outdated entry is named by is the one since which
// English has had today's text.
#ifndef LOCALE_KEYS_HISTORY_OUTDATED_H_
#define LOCALE_KEYS_HISTORY_OUTDATED_H_

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/locale_document.h"
#include "history/english_timeline.h"
#include "history/file_history.h"

namespace locale_keys {

// The English change an outdated entry is named by.
struct EnglishChange {
  std::string commit;  // full id; "" for a change not yet committed
  std::string date;    // its committer date, strict ISO 8601; "" when not committed
  std::optional<std::string> old_text;  // English's text before it; nullopt: English lacked the key
};

// One outdated entry of a translation.
struct OutdatedEntry {
  std::string key;
  long long line = 0;    // the header line of the key's first entry in the translation
  EnglishChange change;  // the English change it misses
  std::optional<std::string> translated_from;  // English's text when the translation last changed;
                                               // nullopt: English lacked the key
  std::string english_text;                    // English's text now
};

// What the history says of one translation file.
struct TranslationVerdict {
  std::vector<OutdatedEntry> outdated;  // in file order
  int unknown = 0;  // entries whose last change lies beyond what the clone holds
};

class LastChanges;  // when a translation's texts last changed (outdated.cpp)

// Judges translations against English over one history.
class OutdatedFinder {
 public:
  explicit OutdatedFinder(FileHistory* history);
  ~OutdatedFinder();

  // Reads the history of English and of the translations at
  // `translations` (paths relative to the project root) in one pass; judge
  // reads what it still lacks itself, file by file.
  void prepare(const std::string& english_path, const std::vector<std::string>& translations);

  // The outdated entries of `translation`, both documents as the work tree
  // has them. Only entries of keys English has, with values on both sides,
  // are judged.
  TranslationVerdict judge(const LocaleDocument& english, const LocaleDocument& translation);

 private:
  // The English change since which `key` has had the text `now`.
  EnglishChange change_of(const std::string& key, std::string_view now) const;

  FileHistory* history_;
  std::string english_path_;
  std::unique_ptr<EnglishTimeline> english_;
  std::map<std::string, std::unique_ptr<LastChanges>> translations_;  // by path
};

}  // namespace locale_keys

#endif  // LOCALE_KEYS_HISTORY_OUTDATED_H_
