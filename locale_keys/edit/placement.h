// Where new entries go in a locale file, and how its lines read: what fix
// --add-missing and import share when they add entries or change values.
#ifndef LOCALE_KEYS_EDIT_PLACEMENT_H_
#define LOCALE_KEYS_EDIT_PLACEMENT_H_

#include <stddef.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "edit/file_edits.h"

namespace locale_keys {

// Adds to `edits` an entry for each of `english_keys`, in order, that
// `present` (key -> end of the file's first kept entry of it) lacks and
// `text_of` gives a text for ("": none): after the entry of the nearest
// preceding English key present, else at `before_first`. Returns how many
// it added. This is where --add-missing and import put new entries.
int insert_missing_entries(const std::vector<std::string>& english_keys,
                           const std::unordered_map<std::string, size_t>& present,
                           size_t before_first,
                           const std::function<std::string(const std::string& key)>& text_of,
                           FileEdits* edits);

// Why `key` cannot be the key of a new entry and of a call's literal
// ("" when it can): it is empty, longer than the test's keys
// (kMaxKeyBytes), or holds "]" (which ends a header), a double quote
// (which ends a literal), a line break, a NUL byte or a backslash (which
// the compiler reads as an escape, the test and the loader as itself).
std::string new_key_problem(const std::string& key);

// The line ending a file uses: that of its first line, LF if it has none.
std::string line_ending_of(const std::string& bytes);

// True if some piece of the physical line `line` has a value, as the
// loader sees it (the loader's pieces, cut by piece_length).
bool line_holds_value(const std::string& line);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_EDIT_PLACEMENT_H_
