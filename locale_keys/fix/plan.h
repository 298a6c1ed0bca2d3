// What `fix` changes in one locale file: the entries it removes and adds.
#ifndef LOCALE_KEYS_FIX_PLAN_H_
#define LOCALE_KEYS_FIX_PLAN_H_

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/locale_document.h"
#include "edit/file_edits.h"
#include "edit/placement.h"

namespace locale_keys {

struct FixActions {
  bool add_missing = false;    // add the English keys a translation lacks
  bool remove_unused = false;  // remove the keys the test finds unused, everywhere
  bool remove_stale = false;   // remove from translations the keys English lacks
};

// The edits planned for one file, and how many entries they add and remove.
struct FilePlan {
  FileEdits edits;
  int added = 0;
  int removed = 0;
  int keys_after = 0;  // distinct keys the file has afterwards
};

// The English keys, in order, that remain after the plan for English.
std::vector<std::string> english_keys_after(const LocaleDocument& english,
                                            const std::unordered_set<std::string>& unused,
                                            const FixActions& actions);

// The plan for the English file: every entry of an unused key goes.
FilePlan plan_english(const LocaleDocument& english, const std::unordered_set<std::string>& unused,
                      const FixActions& actions);

// The plan for one translation. Removed: every entry of an unused key, and
// with remove_stale every entry of a key not in `english_keys`. Added, with
// add_missing: for each English key the file lacks afterwards, the first
// English entry of it (its header line and value lines, in the file's own
// line ending), in English order, after the entry of the nearest preceding
// English key the file has, else before its first entry.
FilePlan plan_translation(const LocaleDocument& translation, const LocaleDocument& english,
                          const std::vector<std::string>& english_keys,
                          const std::unordered_set<std::string>& unused, const FixActions& actions);

// The text of the new entry made from English's `entry`: its header line and
// its lines that hold a value, each ending in `eol`.
std::string new_entry_text(const LocaleDocument& english, const LocaleEntry& entry,
                           const std::string& eol);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_FIX_PLAN_H_
