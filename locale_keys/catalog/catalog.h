// The bilingual catalogs that translators' tools exchange, built from the
// locale files: English's texts as sources, a translation's as targets,
// each keyed by its locale key. The formats (po/, xliff/) write them and
// read them back.
//
// A text is an entry's value lines, as the test's loader sees them, joined
// with "\n": the blank and "---" lines of an entry are layout, not text.
#ifndef LOCALE_KEYS_CATALOG_CATALOG_H_
#define LOCALE_KEYS_CATALOG_CATALOG_H_

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/locale_document.h"
#include "project/call_sites.h"

namespace locale_keys {

// How a message's text reads as a printf format.
enum class FormatFlag {
  kNone,       // no '%' in it
  kCFormat,    // passed to FormatLocaleText, and a valid format with a conversion
  kNoCFormat,  // it holds a '%' that is no conversion
};

// One English key: the same in every catalog of an export.
struct SourceMessage {
  std::string key;
  std::string text;                     // English's text
  std::vector<std::string> references;  // "path:line" of every call site
  FormatFlag format = FormatFlag::kNone;
};

// A translation's side of the catalog.
struct TargetCatalog {
  std::string language;  // the file name without ".txt"
  std::string path;      // "locales/de.txt"
  // By SourceMessage; "" when untranslated. Each lies in the translation's
  // bytes, or in `joined` where its lines had to be joined.
  std::vector<std::string_view> targets;
  // Keys English lacks, with the translation's text: written as obsolete
  // messages where the format has them.
  std::vector<std::pair<std::string, std::string>> obsolete;
  // The targets made for an English text older than today's (the git
  // history's outdated entries), by index into the messages: each with the
  // English text it was made from, or none where English lacked the key
  // then. Written as needing review.
  std::map<size_t, std::optional<std::string>> outdated;
  std::deque<std::string> joined;  // texts of several lines (a deque: they never move)
};

// Why `text` cannot go into an exported file ("is not valid UTF-8", "holds
// the control character U+0001"), or "" when it can. Tabs and carriage
// returns inside a line can.
std::string unexportable(std::string_view text);

// `text` as an exported file can hold it: each byte that is not UTF-8, and
// each control character unexportable() names, shown as U+FFFD. For texts
// that are only shown (the English an outdated translation was made from).
std::string exportable_shown(std::string_view text);

// The English messages: one per key of `english`, from its first entry, in
// English order. An entry whose key or text cannot be exported is left out,
// with a warning ("locales/en.txt:3: warning: ...") added to `warnings`.
std::vector<SourceMessage> source_messages(const LocaleDocument& english, const CallSites& sites,
                                           std::vector<std::string>* warnings);

// source_messages, with the format keys given apart from the call sites:
// for a caller that has the test's scan's format keys but no call sites.
std::vector<SourceMessage> source_messages(const LocaleDocument& english, const CallSites& sites,
                                           const std::unordered_set<std::string>& format_keys,
                                           std::vector<std::string>* warnings);

// English's side of every translation's catalog, indexed once for all of
// them: its messages by key, and its keys.
class CatalogSource {
 public:
  // `messages` are made from `english`; both must outlive the source.
  CatalogSource(const LocaleDocument& english, const std::vector<SourceMessage>& messages);

  const std::vector<SourceMessage>& messages() const { return messages_; }
  // The index of the message of `key` in messages(), or -1 when none.
  long message_of(std::string_view key) const;
  // Whether English has an entry of `key` (exported or not).
  bool in_english(std::string_view key) const { return english_keys_.count(key) > 0; }

 private:
  const std::vector<SourceMessage>& messages_;
  std::unordered_map<std::string_view, size_t> message_at_;
  std::unordered_set<std::string_view> english_keys_;
};

// A translation's targets for the source's messages, from the first entry
// of each key, and its obsolete messages: the keys English lacks. A text
// that cannot be exported is left out with a warning. `translation` is the
// file at `path` split into entries; the catalog's targets point into its
// bytes, which must outlive it.
TargetCatalog target_catalog(const DocumentSpans& translation, const std::string& path,
                             const std::string& language, const CatalogSource& source,
                             std::vector<std::string>* warnings);

// One text read back from a translator's file: its strings lie in the
// bytes its catalog holds.
struct ImportedText {
  std::string_view key;
  std::string_view source;  // the English text the file gives
  std::string_view target;  // the translation
  bool fuzzy = false;       // marked as needing review, or not final
  long long line = 0;       // where the target is in the file
};

// What a translator's file holds.
struct ImportedCatalog {
  std::string path;      // as given on the command line
  std::string language;  // as the file says; "" when it does not
  std::vector<ImportedText> texts;  // in file order
  // The texts' strings, one block for all (shared by the catalogs of one
  // file where they were read back in one piece).
  std::shared_ptr<const std::string> bytes;
};

// Makes a catalog's texts: their strings copied into one block, not one
// allocation each.
class ImportedTextsBuilder {
 public:
  // Room for `texts` texts of `bytes` bytes in all, where the caller knows.
  void reserve(size_t bytes, size_t texts) {
    bytes_.reserve(bytes);
    placed_.reserve(texts);
  }
  // Adds a text.
  void add(std::string_view key, std::string_view source, std::string_view target, bool fuzzy,
           long long line);
  // Gives the texts added to `catalog` (in place of any it had), and starts
  // anew.
  void finish(ImportedCatalog* catalog);

 private:
  // A text by the offsets of its strings in bytes_: key, source, target, end.
  struct Placed {
    size_t at[4];
    bool fuzzy;
    long long line;
  };
  std::string bytes_;
  std::vector<Placed> placed_;
};

// Why English cannot serve as the source of the catalogs: it was not read
// (`readable` false), an entry has no value, or it has more keys than the
// test holds; one line each ("locales/en.txt:4: key [a] has no value").
std::vector<std::string> english_problems(const LocaleDocument& english, bool readable);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_CATALOG_CATALOG_H_
