/*
 * Splits a text into lines, and finds the first reason why the loader would not give a text back
 * unchanged. The second check looks at the whole text for NUL bytes and bad UTF-8, then walks the
 * same lines the split would make, putting each to the core's own line functions.
 */
#include "import/text_lines.h"

#include "base/utf8.h"
#include "locale_keys_core/key_set.h"
#include "locale_keys_core/locale_file.h"

namespace locale_keys {

std::vector<std::string> text_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (;;) {
    size_t nl = text.find('\n', at);
    if (nl == std::string_view::npos) {
      // What follows the last "\n" is a line even when empty: "a\n" gives "a" and "", and an empty
      // text gives one empty line.
      lines.emplace_back(text.substr(at));
      return lines;
    }
    lines.emplace_back(text.substr(at, nl - at));
    at = nl + 1;
  }
}

std::string unholdable(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return "it holds a NUL byte";
  for (size_t i = 0; (i = skip_plain_ascii(text, i)) < text.size();) {
    size_t n = utf8_sequence_length(text, i);
    if (n == 0) return "it is not valid UTF-8";
    i += n;
  }
  // Line by line in place: no string is made unless the line is refused.
  const bool one_line = text.find('\n') == std::string_view::npos;
  size_t number = 0;
  for (size_t at = 0;; number++) {
    size_t nl = text.find('\n', at);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    const char* line = text.data() + at;
    const size_t size = end - at;
    auto which = [&] { return one_line ? std::string("it") : "its line " + std::to_string(number + 1); };
    char key[kMaxKeyBytes + 1];
    if (size > kLocalePieceBytes)
      return which() + " is longer than the " + std::to_string(kLocalePieceBytes) +
             " bytes the loader reads as one line";
    // Only a carriage return at the line's end is refused here. Being tested before the header,
    // "[b]\r" is reported for its ending.
    if (size > 0 && line[size - 1] == '\r') return which() + " ends in a carriage return, which the loader drops";
    if (parse_key_line(line, size, key, sizeof key))
      return which() + " would read as the header of [" + key + "]";
    if (!line_has_value(line, size))
      return which() + (size == 0 ? " is empty" : " is \"" + std::string(line, size) + "\"") +
             ", which the loader does not take as a value";
    if (nl == std::string_view::npos) break;
    at = nl + 1;
  }
  return "";
}

}  // namespace locale_keys
