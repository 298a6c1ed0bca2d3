// A translator's text as the value lines of a locale entry: the lines it
// splits into at "\n", and why the format cannot hold a text.
#ifndef LOCALE_KEYS_IMPORT_TEXT_LINES_H_
#define LOCALE_KEYS_IMPORT_TEXT_LINES_H_

#include <string>
#include <string_view>
#include <vector>

namespace locale_keys {

// The lines of `text`, split at every "\n".
std::vector<std::string> text_lines(std::string_view text);

// Why a locale file cannot hold `text` as an entry's value lines, so that
// the loader reads back exactly that text, or "" when it can: a NUL byte,
// bytes that are not UTF-8, a line the loader would not take as a value
// (empty, blank, "---"), a line that would read as a header, a line ending
// in a carriage return (the loader drops it), or a line longer than the
// loader reads as one line.
std::string unholdable(std::string_view text);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_IMPORT_TEXT_LINES_H_
