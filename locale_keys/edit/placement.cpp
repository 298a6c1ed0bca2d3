/*
 * Judges whether a key may be written into a locale file, which line ending the file uses, whether
 * a line carries a value, and at which byte offset a new entry goes. The functions do not call
 * each other and keep no state. insert_missing_entries only records insertions in the caller's
 * FileEdits.
 */
#include "edit/placement.h"

#include "locale_keys_core/locale_format.h"

namespace locale_keys {

std::string new_key_problem(const std::string& key) {
  if (key.empty()) return "a key cannot be empty";
  if (key.size() > (size_t)kMaxKeyBytes)
    return "a key holds at most " + std::to_string(kMaxKeyBytes) + " bytes, and this one has " +
           std::to_string(key.size());
  const struct {
    char ch;
    const char* why;
  } kForbidden[] = {{']', "a key cannot hold \"]\", which ends its header"},
                    {'"', "a key cannot hold a double quote, which ends its literal in a call"},
                    {'\n', "a key cannot hold a line break"},
                    {'\r', "a key cannot hold a line break"},
                    {'\0', "a key cannot hold a NUL byte"},
                    // The compiler reads "a\\b" as a\b and "a\nb" with a line
                    // break, where the test and the loader read every byte as
                    // it is: the call would never find the entry.
                    {'\\', "a key cannot hold a backslash, which starts an escape in a C literal"}};
  // The table's order picks the reason when several apply: a"b] is refused for the bracket, though
  // the quote comes first in the key.
  for (const auto& f : kForbidden)
    if (key.find(f.ch) != std::string::npos) return f.why;
  return "";
}

std::string line_ending_of(const std::string& bytes) {
  size_t nl = bytes.find('\n');
  // nl > 0 must be tested before bytes[nl - 1], since a file that opens with a line break has no
  // byte before it.
  return nl != std::string::npos && nl > 0 && bytes[nl - 1] == '\r' ? "\r\n" : "\n";
}

bool line_holds_value(const std::string& line) {
  for (size_t at = 0; at < line.size();) {
    const char* p = line.data() + at;
    size_t piece = piece_length(p, line.size() - at, kLocalePieceBytes, 1);
    if (line_has_value(p, piece_text_length(p, piece))) return true;
    at += piece;
  }
  return false;
}

int insert_missing_entries(const std::vector<std::string>& english_keys,
                           const std::unordered_map<std::string, size_t>& present,
                           size_t before_first,
                           const std::function<std::string(const std::string& key)>& text_of,
                           FileEdits* edits) {
  int added = 0;
  size_t anchor = before_first;
  for (const std::string& key : english_keys) {
    auto has = present.find(key);
    if (has != present.end()) {
      anchor = has->second;
      continue;
    }
    std::string text = text_of(key);
    if (text.empty()) continue;
    // The anchor stays put after an insertion, so neighbouring missing keys share one offset. With
    // b ending at 10 and d at 20, c goes in at 10 and e at 20.
    edits->insert(anchor, text);
    added++;
  }
  return added;
}

}  // namespace locale_keys
