/*
 * Builds a table from each key to the text of its first entry, either from a read document or
 * straight from a file's bytes. Both ways call reserve once and then add for each entry; pairs_
 * keeps file order while slots_ finds a pair by linear probing. Keys and texts are views into the
 * document, bytes_ or joined_, so those must stay in place while the table is used.
 */
#include "history/key_texts.h"

#include <string.h>

#include <functional>

#include "locale_keys_core/locale_format.h"

namespace locale_keys {

// add never grows the table, so `count` must cover all keys to come. The size is a power of two,
// for the mask, and at least half the slots stay free, which ends each probe: 9 keys need 18, so
// 32 slots.
void KeyTexts::reserve(size_t count) {
  size_t size = 16;
  while (size < 2 * count) size *= 2;
  slots_.assign(size, 0);
  pairs_.reserve(count);
}

void KeyTexts::add(std::string_view key, std::string_view text) {
  const size_t mask = slots_.size() - 1;
  for (size_t slot = std::hash<std::string_view>()(key) & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] == 0) {
      pairs_.emplace_back(key, text);
      slots_[slot] = (uint32_t)pairs_.size();
      return;
    }
    if (pairs_[slots_[slot] - 1].first == key) return;  // a repeated key: the first entry counts
  }
}

const std::string_view* KeyTexts::find(std::string_view key) const {
  // With no slots, size() - 1 would wrap round and the probe would read outside the table.
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t slot = std::hash<std::string_view>()(key) & mask; slots_[slot] != 0;
       slot = (slot + 1) & mask) {
    const auto& pair = pairs_[slots_[slot] - 1];
    if (pair.first == key) return &pair.second;
  }
  return nullptr;
}

KeyTexts::KeyTexts(const LocaleDocument& doc)
    : joined_(std::make_unique<std::deque<std::string>>()) {
  reserve(doc.entries.size());
  for (const LocaleEntry& e : doc.entries) {
    if (e.values.size() == 1) {
      add(e.key, e.values[0]);
    } else {
      // A deque leaves its strings in place as it grows, so earlier views stay valid.
      joined_->push_back(entry_text(e));
      add(e.key, joined_->back());
    }
  }
}

KeyTexts KeyTexts::parse(std::string bytes) {
  // The entries as parse_locale_document finds them, with views for the
  // keys and texts.
  KeyTexts texts;
  // On the heap the bytes stay put when the KeyTexts is moved; a short string held directly would
  // move with it.
  texts.bytes_ = std::make_unique<std::string>(std::move(bytes));
  texts.joined_ = std::make_unique<std::deque<std::string>>();
  const std::string& data = *texts.bytes_;
  size_t headers = 0;
  // Counting every '[' may give too many headers, which only costs room.
  for (size_t at = data.find('['); at != std::string::npos; at = data.find('[', at + 1)) headers++;
  texts.reserve(headers);

  char key[kMaxKeyBytes + 1];
  std::string_view current_key, text;
  bool in_entry = false, several = false;
  std::string joined;
  auto finish = [&]() {
    if (!in_entry) return;
    if (several) {
      texts.joined_->push_back(joined);
      text = texts.joined_->back();
    }
    texts.add(current_key, text);
  };
  const size_t size = data.size();
  for (size_t at = 0, piece = 0; at < size; at += piece) {
    // The loader's piece, with the whole rest of the file at hand.
    piece = piece_length(data.data() + at, size - at, kLocalePieceBytes, 1);
    const char* line = data.data() + at;
    const size_t length = piece_text_length(line, piece);
    if (parse_key_line(line, length, key, sizeof key)) {
      finish();
      // The view points into the data because the next header overwrites `key`.
      current_key = std::string_view(line + 1, strlen(key));  // the key is the bytes after '['
      text = std::string_view();
      in_entry = true;
      several = false;
    } else if (in_entry && line_has_value(line, length)) {
      // A null data() means no value line yet; only a second one starts the copying.
      if (text.data() == nullptr) {
        text = std::string_view(line, length);
      } else {
        if (!several) joined.assign(text.data(), text.size());
        several = true;
        joined += '\n';
        joined.append(line, length);
      }
    }
  }
  // No header follows the last entry to finish it.
  finish();
  return texts;
}

}  // namespace locale_keys
