/*
 * Turns parsed locale files into the two sides of a bilingual catalog, and packs texts read back
 * from translators' files. English's entries become messages first; CatalogSource indexes those by
 * key, and target_catalog matches a translation's entries to them, so the index of a target is
 * that of its message. Both sides pass their texts through unexportable() and turn a refusal into
 * a warning instead of a failure. Many results are string views, so the documents, messages and
 * byte blocks they point into have to stay in place.
 */
#include "catalog/catalog.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/utf8.h"
#include "locale_keys_core/key_set.h"
#include "text/printf_format.h"

namespace locale_keys {

namespace {

std::string warning(const std::string& path, long long line, const std::string& what) {
  return path + ":" + std::to_string(line) + ": warning: " + what + "; not exported";
}

// The test for '%' comes first, so a text without one is kNone even when its key is passed to the
// formatter. "50%" under a key that is not passed on gets kNoCFormat without being tried as a
// format.
FormatFlag format_flag(const LocaleEntry& entry, bool passed_to_format) {
  if (!holds_percent(entry.values)) return FormatFlag::kNone;
  return passed_to_format && is_usable_c_format(entry.values) ? FormatFlag::kCFormat
                                                              : FormatFlag::kNoCFormat;
}

// Whether a one-byte character is a control character no exported file
// holds (tab, carriage return and newline it does).
bool refused_control(unsigned char ch) {
  return (ch < 0x20 && ch != '\t' && ch != '\r' && ch != '\n') || ch == 0x7f;
}

}  // namespace

std::string unexportable(std::string_view text) {
  const uint64_t ones = 0x0101010101010101u, high = 0x8080808080808080u, spaces = 0x2020202020202020u;
  for (size_t i = 0; i < text.size();) {
    // Eight printable ASCII bytes at a time: none below a space (the first
    // test), none at DEL or above (the second).
    for (uint64_t word; text.size() - i >= sizeof word; i += sizeof word) {
      memcpy(&word, text.data() + i, sizeof word);
      // A byte below 0x20 sets its high bit when 0x20 is subtracted, as 0x1f gives 0xff, and 0x7f
      // sets it when 1 is added. Bytes from 0x20 to 0x7e neither borrow nor carry, so the lowest
      // byte that stops the loop is a real one and no neighbour can raise a false stop. Tab,
      // carriage return and newline stop it too, and are let through below.
      if ((((word - spaces) & ~word) | word | (word + ones)) & high) break;
    }
    if (i == text.size()) break;
    unsigned char ascii = (unsigned char)text[i];
    // Steps over the printable bytes before the one that stopped the word loop, and over a tail
    // shorter than eight bytes. The word loop is tried again after each step.
    if (ascii >= 0x20 && ascii < 0x7f) {
      i++;
      continue;
    }
    size_t n = utf8_sequence_length(text, i);
    if (n == 0) return "is not valid UTF-8";
    unsigned char ch = (unsigned char)text[i];
    // Only one-byte sequences are looked at as controls, so U+0085, which takes two bytes, passes.
    if (n == 1 && refused_control(ch)) {
      char code[8];
      snprintf(code, sizeof code, "U+%04X", ch);
      return std::string("holds the control character ") + code;
    }
    i += n;
  }
  return "";
}

std::string exportable_shown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t n = utf8_sequence_length(text, i);
    unsigned char ch = (unsigned char)text[i];
    if (n == 0 || (n == 1 && refused_control(ch))) {
      // U+FFFD in UTF-8. Moving on by one byte, not by a guessed sequence length, gives each bad
      // byte its own mark and lets a good character right after it through: C0 AF becomes two
      // marks.
      out += "\xef\xbf\xbd";
      i++;
      continue;
    }
    out.append(text.data() + i, n);
    i += n;
  }
  return out;
}

std::vector<SourceMessage> source_messages(const LocaleDocument& english, const CallSites& sites,
                                           std::vector<std::string>* warnings) {
  return source_messages(english, sites, sites.format_keys, warnings);
}

std::vector<SourceMessage> source_messages(const LocaleDocument& english, const CallSites& sites,
                                           const std::unordered_set<std::string>& format_keys,
                                           std::vector<std::string>* warnings) {
  std::vector<SourceMessage> messages;
  messages.reserve(english.entries.size());
  // The views point at the document's keys, not at the messages', because the messages are moved
  // into the vector.
  std::unordered_set<std::string_view> seen;
  seen.reserve(english.entries.size());
  for (const LocaleEntry& e : english.entries) {
    // A key counts as seen before its text is checked. If its first entry is refused, a later
    // entry of the same key does not take its place.
    if (!seen.insert(e.key).second) continue;
    SourceMessage m;
    m.key = e.key;
    m.text = entry_text(e);
    std::string why = unexportable(m.key);
    if (!why.empty()) {
      warnings->push_back(warning(english.path, e.line, "key [" + e.key + "] " + why));
      continue;
    }
    why = unexportable(m.text);
    if (!why.empty()) {
      warnings->push_back(warning(english.path, e.line, "text of [" + e.key + "] " + why));
      continue;
    }
    auto calls = sites.by_key.find(e.key);
    if (calls != sites.by_key.end())
      for (const CallSite& site : calls->second) m.references.push_back(sites.reference(site));
    m.format = format_flag(e, format_keys.count(e.key) > 0);
    messages.push_back(std::move(m));
  }
  return messages;
}

// Both indexes hold views of the strings in `messages` and `english`, so neither may be changed
// while the source is in use. The key set also holds the keys that gave no message: for these
// message_of() is -1 but in_english() is true, which keeps target_catalog from taking them for
// obsolete.
CatalogSource::CatalogSource(const LocaleDocument& english, const std::vector<SourceMessage>& messages)
    : messages_(messages) {
  message_at_.reserve(messages.size());
  for (size_t i = 0; i < messages.size(); i++) message_at_.emplace(messages[i].key, i);
  english_keys_.reserve(english.entries.size());
  for (const LocaleEntry& e : english.entries) english_keys_.insert(e.key);
}

long CatalogSource::message_of(std::string_view key) const {
  auto at = message_at_.find(key);
  return at == message_at_.end() ? -1 : (long)at->second;
}

TargetCatalog target_catalog(const DocumentSpans& translation, const std::string& path,
                             const std::string& language, const CatalogSource& source,
                             std::vector<std::string>* warnings) {
  const std::vector<SourceMessage>& messages = source.messages();
  TargetCatalog catalog;
  catalog.language = language;
  catalog.path = path;
  // The first entry of each message's key; the entries of other keys, in
  // file order. A translation lists its keys in English's order as a rule,
  // so each entry is first tried as the message after the last one's.
  std::vector<const EntrySpan*> first(messages.size(), nullptr);
  std::vector<const EntrySpan*> others;
  size_t next = 0;
  for (const EntrySpan& e : translation.entries) {
    // When the guess is right, one string comparison replaces a hash lookup. After message 0 the
    // guess is message 1; an entry without a message leaves the guess as it was, so a foreign key
    // in between does not spoil it.
    long at = next < messages.size() && messages[next].key == e.key ? (long)next : source.message_of(e.key);
    if (at < 0) {
      others.push_back(&e);
      continue;
    }
    // The first entry of a key wins, but a repeated one still moves the guess on.
    if (!first[(size_t)at]) first[(size_t)at] = &e;
    next = (size_t)at + 1;
  }
  catalog.targets.reserve(messages.size());
  std::string joined;
  for (size_t i = 0; i < messages.size(); i++) {
    const EntrySpan* entry = first[i];
    std::string_view text = entry ? entry_text(translation, *entry, &joined) : std::string_view();
    std::string why = unexportable(text);
    if (!why.empty()) {
      // A message without an entry has the empty text, which unexportable() accepts, so `entry` is
      // not null here.
      warnings->push_back(warning(path, entry->line, "text of [" + messages[i].key + "] " + why));
      text = std::string_view();
    } else if (entry && entry->value_count > 1) {
      // `joined` is used again for the next entry, so a text of several lines needs a copy of its
      // own that the view can point at. A text of one line is kept as a view.
      text = catalog.joined.emplace_back(text);
    }
    catalog.targets.push_back(text);
  }
  // Keys English lacks: kept as obsolete messages.
  std::unordered_set<std::string_view> done;
  for (const EntrySpan* e : others) {
    // The key is marked as done before the values are counted, so the first entry of a foreign key
    // decides: if it is empty, a later one with text is dropped as well.
    if (source.in_english(e->key) || !done.insert(e->key).second || e->value_count == 0) continue;
    std::string text(entry_text(translation, *e, &joined));
    std::string why = unexportable(e->key);
    if (why.empty()) why = unexportable(text);
    if (!why.empty()) {
      warnings->push_back(warning(path, e->line, "entry [" + std::string(e->key) + "] " + why));
      continue;
    }
    catalog.obsolete.emplace_back(e->key, text);
  }
  return catalog;
}

std::vector<std::string> english_problems(const LocaleDocument& english, bool readable) {
  // An unread file gives this one line alone, as its entries would say nothing.
  if (!readable) return {english.path + ": cannot be opened as a regular file"};
  std::vector<std::string> problems;
  for (const LocaleEntry& e : english.entries)
    if (e.values.empty())
      problems.push_back(english.path + ":" + std::to_string(e.line) + ": key [" + e.key + "] has no value");
  // Distinct keys are counted only where the entries could be too many.
  if (english.entries.size() > (size_t)kMaxKeys && english.keys().size() > (size_t)kMaxKeys)
    problems.push_back(english.path + ": has more than " + std::to_string(kMaxKeys) + " keys");
  return problems;
}

// Keeps offsets, not pointers, because bytes_ may move as it grows. Adding "a", "A" and a two-byte
// target to an empty builder records 0, 1, 2 and 4, and the next text starts at 4.
void ImportedTextsBuilder::add(std::string_view key, std::string_view source, std::string_view target,
                               bool fuzzy, long long line) {
  Placed text{{bytes_.size(), 0, 0, 0}, fuzzy, line};
  bytes_ += key;
  text.at[1] = bytes_.size();
  bytes_ += source;
  text.at[2] = bytes_.size();
  bytes_ += target;
  text.at[3] = bytes_.size();
  placed_.push_back(text);
}

void ImportedTextsBuilder::finish(ImportedCatalog* catalog) {
  // The bytes must reach their final place before any view is made, since a short string may hold
  // its characters inside the object, and moving it would leave views behind. Behind the shared
  // pointer the string stays put when the catalog is moved.
  auto bytes = std::make_shared<const std::string>(std::move(bytes_));
  const char* data = bytes->data();
  catalog->texts.clear();
  catalog->texts.reserve(placed_.size());
  for (const Placed& p : placed_) {
    ImportedText& t = catalog->texts.emplace_back();
    t.key = std::string_view(data + p.at[0], p.at[1] - p.at[0]);
    t.source = std::string_view(data + p.at[1], p.at[2] - p.at[1]);
    t.target = std::string_view(data + p.at[2], p.at[3] - p.at[2]);
    t.fuzzy = p.fuzzy;
    t.line = p.line;
  }
  catalog->bytes = std::move(bytes);
  // A moved-from string has no promised content, so it is cleared before the next add() measures
  // offsets from its size.
  bytes_.clear();
  placed_.clear();
}

}  // namespace locale_keys
