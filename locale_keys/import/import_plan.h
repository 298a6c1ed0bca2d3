// What `import` changes in one translation file: the value lines of entries
// whose text changed, and new entries for the keys the file lacks, with
// every other byte left as it was.
#ifndef LOCALE_KEYS_IMPORT_IMPORT_PLAN_H_
#define LOCALE_KEYS_IMPORT_IMPORT_PLAN_H_

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/locale_document.h"
#include "edit/file_edits.h"

namespace locale_keys {

// A text to put into the file: a key English has, and a text the format
// can hold (import/text_lines.h).
struct NewText {
  // Both held by the caller as long as the texts are planned.
  std::string_view key;
  std::string_view text;
};

struct ImportPlan {
  FileEdits edits;
  int changed = 0;  // entries whose value lines are replaced
  int added = 0;    // new entries
  int keys_after = 0;
  std::vector<std::string> refusals;  // why the file cannot be changed safely
};

// Plans `texts` into `translation` (an empty document with its path for a
// file that does not exist yet). A text equal to the key's current text
// (its first entry's) changes nothing. A changed text replaces the value
// lines of the key's entry, in the entry's own line ending: line for line
// when their number stays, else the lines from the first to the last value
// line; an entry without value lines gets them after its header. A key the
// file lacks gets an entry ("[key]" and the lines) where `fix
// --add-missing` would put it, in `english_keys` order. A file without a
// final newline keeps having none. It refuses a changed text for a key that
// heads several entries; whether the file may be changed at all is
// check_edit's (edit/write_safety.h).
ImportPlan plan_import(const LocaleDocument& translation,
                       const std::vector<std::string>& english_keys,
                       const std::vector<NewText>& texts);

// English's distinct keys, and each one's place among them.
class EnglishPlaces {
 public:
  // `keys`: distinct, in order of first appearance.
  void set(std::vector<std::string> keys);
  const std::vector<std::string>& keys() const { return keys_; }
  // The place of `key`, or SIZE_MAX where English lacks it. Files mostly
  // hold the keys in English order: the key at *next is compared first, and
  // *next is set to follow the place found.
  size_t find(std::string_view key, size_t* next) const;

 private:
  std::vector<std::string> keys_;
  std::unordered_map<std::string_view, size_t> index_;  // key -> place in keys_
};

// Whether plan_import would plan nothing for `texts` in the translation
// whose bytes are `bytes`: every key has an entry, and its first entry holds
// the text already. Each text comes with its key's place in `english`.
// Cheaper than plan_import for a file that needs no change: it copies no
// text and makes no document.
bool changes_nothing(std::string_view bytes, const EnglishPlaces& english,
                     const std::vector<std::pair<size_t, std::string_view>>& texts);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_IMPORT_IMPORT_PLAN_H_
