#include "edit/placement.h"

#include "locale_keys_core/locale_format.h"

namespace locale_keys {

std::string line_ending_of(const std::string& bytes) {
  size_t nl = bytes.find('\n');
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
    edits->insert(anchor, text);
    added++;
  }
  return added;
}

}  // namespace locale_keys
