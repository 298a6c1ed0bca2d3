// printf formats as FormatLocaleText uses them: which arguments a text
// consumes, of which types, and whether it is a valid format at all.
//
// Types follow gettext's c-format check: d = i; o u x X one unsigned type;
// length modifiers (hh h l ll j z t L) are part of the type; c takes an
// int; s a string; p a pointer; e f g a (and capitals) a double, with L a
// long double; a '*' width or precision consumes an int; "%%" consumes
// nothing. Numbered conversions ("%2$s") may come in any order, but every
// argument from 1 to the highest must be used, none with two types, and
// numbered and unnumbered conversions cannot be mixed.
#ifndef LOCALE_KEYS_TEXT_PRINTF_FORMAT_H_
#define LOCALE_KEYS_TEXT_PRINTF_FORMAT_H_

#include <stddef.h>

#include <optional>
#include <string>
#include <vector>

namespace locale_keys {

// Where a conversion starts: its value line (0-based; 0 for a single text)
// and the byte offset of its '%' in that line.
struct FormatPosition {
  size_t line = 0;
  size_t offset = 0;
  bool operator==(const FormatPosition& o) const { return line == o.line && offset == o.offset; }
};

// One argument a format consumes.
struct FormatArgument {
  std::string type;        // such as "int", "unsigned long", "char *"
  std::string conversion;  // the conversion that consumes it, such as "%-5ld" or "%*d"
  FormatPosition at;       // where that conversion starts
};

struct CFormat {
  bool valid = true;
  std::string error;                    // why it is not valid (when !valid)
  std::optional<FormatPosition> error_at;  // the conversion at fault, where one is
  bool writes_memory = false;           // it has a %n conversion
  std::string unsafe_conversion;        // the first %n conversion, as written
  FormatPosition unsafe_at;             // where it starts
  std::vector<FormatArgument> arguments;  // argument 1 first
};

// Parses `text` as a printf format.
CFormat parse_c_format(const std::string& text);

// The conversions of several value lines, in order, as one format: each
// line is parsed on its own and its arguments follow the previous line's.
// Numbered conversions count from 1 within the whole value.
CFormat parse_c_format_lines(const std::vector<std::string>& lines);

// Whether any of the value lines holds a '%': where none does, a text is
// plain text, whatever passes it.
bool holds_percent(const std::vector<std::string>& lines);

// Whether value lines holding a '%' make a format a FormatLocaleText call
// can be given: valid, and without a %n conversion. Such a text is a
// format (c-format) where a call passes it so, and plain text elsewhere.
bool is_usable_c_format(const std::vector<std::string>& lines);

// The first argument where `translation` differs from `english`, described
// for a message ("argument 2: English has %d (int), the translation has %s
// (char *)"), or "" when both consume the same arguments. With `argument`,
// its index (0-based) goes there.
std::string format_difference(const CFormat& english, const CFormat& translation,
                              size_t* argument = nullptr);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_TEXT_PRINTF_FORMAT_H_
