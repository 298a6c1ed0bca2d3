/*
 * Works out which arguments a printf format consumes and of which C types, and compares two
 * formats by those lists. The parser jumps from one '%' to the next, reads a whole conversion and
 * records an argument for each '*' and for the value. Unnumbered arguments go straight to the
 * result, while numbered ones wait in a map until the end, when they are put in order and checked
 * for gaps. The first error ends the parse. A value of several lines is parsed as one joined text,
 * and positions are then mapped back to its lines.
 */
#include "text/printf_format.h"

#include <string.h>

#include <algorithm>
#include <map>

namespace locale_keys {

namespace {

// Numbered arguments beyond this are taken for a slip, not a real format.
const int kMaxArgumentNumber = 1000;

// Stays kNone until a conversion takes an argument; "%%" returns earlier and so never settles the
// style.
enum class Numbering { kNone, kNumbered, kUnnumbered };

// State for a single parse. It holds the text by reference, so the text must outlive it, and
// nothing is reset for a second run.
struct Parser {
  const std::string& text;
  size_t at = 0;
  CFormat out;
  Numbering numbering = Numbering::kNone;
  int next = 1;                              // next unnumbered argument
  std::map<int, FormatArgument> numbered;    // numbered arguments seen
  std::optional<size_t> current;             // where the conversion being read starts

  explicit Parser(const std::string& t) : text(t) {}

  // Returns false so that callers can report and leave in one statement. Arguments recorded before
  // the error stay in the result, so check valid before using the list.
  bool fail(const std::string& why) {
    out.valid = false;
    out.error = why;
    if (current) out.error_at = FormatPosition{0, *current};
    return false;
  }

  // Reads a decimal number at `at`; returns -1 if there is none, and caps
  // it above kMaxArgumentNumber.
  long read_number() {
    // Digits beyond the cap are still consumed, but the value is held at 1001. That keeps a long
    // digit string from overflowing and still lets consume() see that the number is too large.
    long n = -1;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      n = (n < 0 ? 0 : n) * 10 + (text[at] - '0');
      if (n > kMaxArgumentNumber) n = kMaxArgumentNumber + 1;
      at++;
    }
    return n;
  }

  // Reads "m$" at `at` if it is there: the argument number m.
  long read_position() {
    size_t start = at;
    long n = read_number();
    if (n >= 0 && at < text.size() && text[at] == '$') {
      at++;
      return n;
    }
    // Digits without a '$' may be a width, so they are given back: in "%5d" the 5 is read again
    // later by read_number().
    at = start;
    return -1;
  }

  bool note_numbering(bool is_numbered, const std::string& conversion) {
    Numbering now = is_numbered ? Numbering::kNumbered : Numbering::kUnnumbered;
    if (numbering != Numbering::kNone && numbering != now)
      return fail("numbered and unnumbered conversions are mixed (at \"" + conversion + "\")");
    numbering = now;
    return true;
  }

  // Records that argument `position` (or the next one, when -1) has `type`.
  bool consume(long position, const std::string& type, const std::string& conversion) {
    if (!note_numbering(position >= 0, conversion)) return false;
    if (position < 0) {
      out.arguments.push_back({type, conversion, {0, *current}});
      next++;
      return true;
    }
    if (position == 0) return fail("argument number 0 in \"" + conversion + "\"");
    if (position > kMaxArgumentNumber)
      return fail("argument number too large in \"" + conversion + "\"");
    // An argument may be used repeatedly with one type, as in "%1$d %1$d", and the first use is
    // the one kept. "%1$d %1$s" fails, as one argument cannot have two types.
    auto it = numbered.find((int)position);
    if (it != numbered.end() && it->second.type != type)
      return fail("argument " + std::to_string(position) + " is used as " + it->second.type +
                  " by \"" + it->second.conversion + "\" and as " + type + " by \"" +
                  conversion + "\"");
    if (it == numbered.end()) numbered[(int)position] = {type, conversion, {0, *current}};
    return true;
  }

  // Parses the conversion whose '%' is at `at`.
  bool conversion() {
    const size_t start = at;
    current = start;
    at++;  // '%'
    if (at >= text.size()) return fail("a lone % at the end");
    if (text[at] == '%') {
      at++;
      return true;
    }
    // The position is tried before the flags because both may begin with digits: "%05d" reads 05,
    // finds no '$' and steps back, then 0 is taken as a flag and 5 as the width. The flag loop
    // tests for a NUL byte itself, since strchr also matches the string's terminator.
    long position = read_position();
    while (at < text.size() && strchr("-+ #0'", text[at]) && text[at] != '\0') at++;
    // Width and precision: digits, or '*' with its own argument.
    long width_position = -2, precision_position = -2;  // -2: no '*'
    if (at < text.size() && text[at] == '*') {
      at++;
      width_position = read_position();
    } else {
      read_number();
    }
    if (at < text.size() && text[at] == '.') {
      at++;
      if (at < text.size() && text[at] == '*') {
        at++;
        precision_position = read_position();
      } else {
        read_number();
      }
    }
    std::string length;
    // The two-letter modifiers come before their one-letter forms; otherwise "%hhd" would match
    // "h" and leave the second h as the conversion letter.
    static const char* const kLengths[] = {"hh", "h", "ll", "l", "j", "z", "t", "L"};
    for (const char* l : kLengths) {
      if (text.compare(at, strlen(l), l) == 0) {
        length = l;
        at += strlen(l);
        break;
      }
    }
    if (at >= text.size())
      return fail("the conversion \"" + text.substr(start) + "\" has no conversion letter");
    if (text[at] == '\n') return fail("a lone % at the end of a line");
    char letter = text[at++];
    const std::string written = text.substr(start, at - start);
    std::string type;
    if (!type_of(letter, length, &type))
      return fail("unknown conversion \"" + written + "\"");
    // Width, precision and value are consumed in the order printf takes them, so "%*.*f" yields
    // int, int, double. Since each goes through consume(), "%1$*d" is refused for mixing an
    // unnumbered width with a numbered value.
    if (width_position != -2 && !consume(width_position, "int", written + " (its * width)"))
      return false;
    if (precision_position != -2 &&
        !consume(precision_position, "int", written + " (its * precision)"))
      return false;
    // A %n does not make the format invalid; it is flagged apart, and is_usable_c_format() rejects
    // it. Only the first one is remembered.
    if (letter == 'n' && !out.writes_memory) {
      out.writes_memory = true;
      out.unsafe_conversion = written;
      out.unsafe_at = FormatPosition{0, start};
    }
    return consume(position, type, written);
  }

  // Returns false for a letter and length that do not go together, such as "%Ld", as "L" is in
  // neither integer table. Letters sharing a type become interchangeable later: %u may be
  // translated as %x, and %c counts as int just like %d.
  static bool type_of(char letter, const std::string& length, std::string* type) {
    static const std::map<std::string, std::string> kSigned = {
        {"", "int"},       {"hh", "signed char"}, {"h", "short"},     {"l", "long"},
        {"ll", "long long"}, {"j", "intmax_t"},   {"z", "ssize_t"},   {"t", "ptrdiff_t"}};
    static const std::map<std::string, std::string> kUnsigned = {
        {"", "unsigned int"},     {"hh", "unsigned char"}, {"h", "unsigned short"},
        {"l", "unsigned long"},   {"ll", "unsigned long long"}, {"j", "uintmax_t"},
        {"z", "size_t"},          {"t", "unsigned ptrdiff_t"}};
    switch (letter) {
      case 'd':
      case 'i':
      case 'n': {
        auto it = kSigned.find(length);
        if (it == kSigned.end()) return false;
        *type = letter == 'n' ? it->second + " *" : it->second;
        return true;
      }
      case 'o':
      case 'u':
      case 'x':
      case 'X': {
        auto it = kUnsigned.find(length);
        if (it == kUnsigned.end()) return false;
        *type = it->second;
        return true;
      }
      case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
        if (length == "" || length == "l") *type = "double";  // l has no effect here
        else if (length == "L") *type = "long double";
        else return false;
        return true;
      case 'c':
        if (length == "") *type = "int";
        else if (length == "l") *type = "wint_t";
        else return false;
        return true;
      case 's':
        if (length == "") *type = "char *";
        else if (length == "l") *type = "wchar_t *";
        else return false;
        return true;
      case 'p':
        if (length != "") return false;
        *type = "void *";
        return true;
      default:
        return false;
    }
  }

  CFormat run() {
    for (at = text.find('%'); at != std::string::npos && at < text.size(); at = text.find('%', at)) {
      if (!conversion()) return out;
    }
    // A gap in the numbering belongs to no single conversion, so the error below must carry no
    // position.
    current.reset();
    // The map is sorted, so its last key is the highest number. "%2$s %1$d" becomes int, char *
    // and so equals "%d %s", while "%1$s %3$s" fails because argument 2 has no known type.
    if (numbering == Numbering::kNumbered) {
      int highest = numbered.empty() ? 0 : numbered.rbegin()->first;
      for (int i = 1; i <= highest; i++) {
        auto it = numbered.find(i);
        if (it == numbered.end()) {
          fail("argument " + std::to_string(i) + " is not used, though argument " +
               std::to_string(highest) + " is");
          return out;
        }
        out.arguments.push_back(it->second);
      }
    }
    return out;
  }
};

std::string describe(const FormatArgument& a) { return a.conversion + " (" + a.type + ")"; }

}  // namespace

CFormat parse_c_format(const std::string& text) { return Parser(text).run(); }

bool holds_percent(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    if (line.find('%') != std::string::npos) return true;
  return false;
}

// Text without a '%' passes too, being a valid format with no arguments; holds_percent() tells the
// two cases apart.
bool is_usable_c_format(const std::vector<std::string>& lines) {
  CFormat format = parse_c_format_lines(lines);
  return format.valid && !format.writes_memory;
}

CFormat parse_c_format_lines(const std::vector<std::string>& lines) {
  if (lines.size() == 1) return parse_c_format(lines[0]);
  // Numbered conversions refer to the whole value's arguments, so the lines
  // are parsed as one text; a newline between them cannot be part of a
  // conversion, so none runs across two lines.
  std::string joined;
  std::vector<size_t> starts;  // where each line starts in `joined`
  for (size_t i = 0; i < lines.size(); i++) {
    if (i) joined += '\n';
    starts.push_back(joined.size());
    joined += lines[i];
  }
  CFormat format = parse_c_format(joined);
  // Positions in `joined` become positions in the lines.
  auto in_lines = [&starts](FormatPosition* p) {
    size_t line = (size_t)(std::upper_bound(starts.begin(), starts.end(), p->offset) - starts.begin()) - 1;
    *p = FormatPosition{line, p->offset - starts[line]};
  };
  for (FormatArgument& a : format.arguments) in_lines(&a.at);
  if (format.error_at) in_lines(&*format.error_at);
  in_lines(&format.unsafe_at);
  return format;
}

std::string format_difference(const CFormat& english, const CFormat& translation,
                              size_t* argument) {
  // Going to the longer list makes a surplus or dropped argument show up as "none". For "%s %d"
  // against "%s" the message names argument 2 and the index stored is 1.
  size_t n = english.arguments.size() > translation.arguments.size() ? english.arguments.size()
                                                                      : translation.arguments.size();
  for (size_t i = 0; i < n; i++) {
    const FormatArgument* e = i < english.arguments.size() ? &english.arguments[i] : nullptr;
    const FormatArgument* t = i < translation.arguments.size() ? &translation.arguments[i] : nullptr;
    // Only types are compared, so flags, widths and precisions written as digits may differ
    // freely.
    if (e && t && e->type == t->type) continue;
    if (argument) *argument = i;
    return "argument " + std::to_string(i + 1) + ": English has " + (e ? describe(*e) : "none") +
           ", the translation has " + (t ? describe(*t) : "none");
  }
  return "";
}

}  // namespace locale_keys
