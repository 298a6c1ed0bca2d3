// The text of each key of a locale file, as the history compares them: the
// value lines of the key's first entry, joined by '\n' (entry_text). Moving
// an entry or changing the blank lines around it leaves the texts as they
// are.
//
// Many versions of a file are read in one run, so a file's texts are views
// into its bytes (only texts of several lines are copied, to join them),
// found through one flat hash table.
#ifndef LOCALE_KEYS_HISTORY_KEY_TEXTS_H_
#define LOCALE_KEYS_HISTORY_KEY_TEXTS_H_

#include <stdint.h>

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/locale_document.h"

namespace locale_keys {

// The texts of one version of a locale file.
class KeyTexts {
 public:
  KeyTexts() = default;
  // The texts of `doc`'s keys; they point into `doc`, which must outlive them.
  explicit KeyTexts(const LocaleDocument& doc);
  // The texts of the locale file whose bytes are `bytes`, cut into pieces
  // and read with the loader's rules (locale_keys_core/locale_format.h), as
  // the document reader reads them.
  static KeyTexts parse(std::string bytes);

  // The text of `key`, or nullptr when the file has no such key.
  const std::string_view* find(std::string_view key) const;
  // (key, text) of each key, in the order of first appearance.
  const std::vector<std::pair<std::string_view, std::string_view>>& pairs() const { return pairs_; }

 private:
  // Adds a key's text unless the key is there already.
  void add(std::string_view key, std::string_view text);
  // Makes room in the table for `count` keys.
  void reserve(size_t count);

  std::unique_ptr<std::string> bytes_;               // the file, when parsed from bytes
  std::unique_ptr<std::deque<std::string>> joined_;  // texts of several lines
  std::vector<std::pair<std::string_view, std::string_view>> pairs_;
  std::vector<uint32_t> slots_;  // open addressing: index + 1 into pairs_, 0 for a free slot
};

}  // namespace locale_keys

#endif  // LOCALE_KEYS_HISTORY_KEY_TEXTS_H_
