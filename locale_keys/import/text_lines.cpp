#include "import/text_lines.h"

#include "base/utf8.h"
#include "locale_keys_core/key_set.h"
#include "locale_keys_core/locale_file.h"

namespace locale_keys {

std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (;;) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) {
      lines.push_back(text.substr(at));
      return lines;
    }
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
}

std::string unholdable(const std::string& text) {
  if (text.find('\0') != std::string::npos) return "it holds a NUL byte";
  for (size_t i = 0; i < text.size();) {
    size_t n = utf8_sequence_length(text, i);
    if (n == 0) return "it is not valid UTF-8";
    i += n;
  }
  const std::vector<std::string> lines = text_lines(text);
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string& line = lines[i];
    const std::string which = lines.size() == 1 ? "it" : "its line " + std::to_string(i + 1);
    char key[kMaxKeyBytes + 1];
    if (line.size() > kLocalePieceBytes)
      return which + " is longer than the " + std::to_string(kLocalePieceBytes) +
             " bytes the loader reads as one line";
    if (!line.empty() && line.back() == '\r') return which + " ends in a carriage return, which the loader drops";
    if (parse_key_line(line.data(), line.size(), key, sizeof key))
      return which + " would read as the header of [" + key + "]";
    if (!line_has_value(line.data(), line.size()))
      return which + (line.empty() ? " is empty" : " is \"" + line + "\"") +
             ", which the loader does not take as a value";
  }
  return "";
}

}  // namespace locale_keys
