#include "po/po_reader.h"

#include <ctype.h>
#include <gettext-po.h>
#include <iconv.h>
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <memory>

#include "base/utf8.h"

namespace locale_keys {

namespace {

// What gettext's handlers saw during one read; one read at a time.
struct ReadErrors {
  std::string first;  // the first error, "path:line: message"
  jmp_buf fatal;      // where a fatal error returns to
};
ReadErrors* current = nullptr;

void note_error(const char* filename, size_t lineno, const char* text) {
  if (!current->first.empty()) return;
  std::string where = filename ? filename : "";
  if (filename && lineno != (size_t)-1) where += ":" + std::to_string(lineno);
  std::string message = text ? text : "error";
  while (!message.empty() && message.back() == '\n') message.pop_back();
  current->first = (where.empty() ? "" : where + ": ") + message;
}

void on_xerror(int severity, po_message_t, const char* filename, size_t lineno, size_t,
               int, const char* text) {
  if (severity == PO_SEVERITY_WARNING) return;
  note_error(filename, lineno, text);
  if (severity == PO_SEVERITY_FATAL_ERROR) longjmp(current->fatal, 1);
}

void on_xerror2(int severity, po_message_t, const char* filename, size_t lineno, size_t, int,
                const char* text, po_message_t, const char*, size_t, size_t, int, const char*) {
  on_xerror(severity, nullptr, filename, lineno, 0, 0, text);
}

const struct po_xerror_handler kHandler = {on_xerror, on_xerror2};

// Parses with gettext; returns null after a fatal error (which gettext
// signals by a handler that must not return).
po_file_t parse(const char* path, ReadErrors* errors) {
  current = errors;
  if (setjmp(errors->fatal) != 0) {
    current = nullptr;
    return nullptr;
  }
  po_file_t file = po_file_read(path, &kHandler);
  current = nullptr;
  return file;
}

// The header entry, or "". (The library hands out a copy of it, for the
// caller to free, whatever its declaration says.)
std::string header_of(po_file_t file) {
  const char* header = po_file_domain_header(file, nullptr);
  if (!header) return "";
  std::string copy = header;
  free(const_cast<char*>(header));
  return copy;
}

// A field of the header entry, or "".
std::string header_field(const std::string& header, const char* name) {
  char* value = po_header_field(header.c_str(), name);
  if (!value) return "";
  std::string copy = value;
  free(value);
  return copy;
}

// The charset the header names, upper-cased; "" when it names none.
std::string header_charset(const std::string& header) {
  std::string value = header_field(header, "Content-Type");
  size_t at = value.find("charset=");
  if (at == std::string::npos) return "";
  std::string charset;
  for (size_t i = at + 8; i < value.size() && value[i] != ';' && value[i] != ' '; i++)
    charset += (char)toupper((unsigned char)value[i]);
  return charset;
}

// Converts text from a charset to UTF-8.
class ToUtf8 {
 public:
  explicit ToUtf8(const std::string& charset) {
    bool utf8 = charset.empty() || charset == "UTF-8" || charset == "UTF8" || charset == "CHARSET" ||
                charset == "ASCII" || charset == "US-ASCII";
    if (!utf8) cd_ = iconv_open("UTF-8", charset.c_str());
    ok_ = utf8 || cd_ != (iconv_t)-1;
  }
  ~ToUtf8() {
    if (cd_ != (iconv_t)-1) iconv_close(cd_);
  }
  bool ok() const { return ok_; }
  // Whether the text is UTF-8 already, converted as it is.
  bool as_is() const { return cd_ == (iconv_t)-1; }
  bool convert(const char* text, std::string* out) {
    if (cd_ == (iconv_t)-1) {
      *out = text;
      return true;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    size_t in_left = strlen(text);
    std::string result(in_left * 4 + 8, '\0');
    char* in = const_cast<char*>(text);
    char* to = &result[0];
    size_t out_left = result.size();
    if (iconv(cd_, &in, &in_left, &to, &out_left) == (size_t)-1) return false;
    result.resize(result.size() - out_left);
    *out = result;
    return true;
  }

 private:
  iconv_t cd_ = (iconv_t)-1;
  bool ok_ = false;
};

bool starts_keyword(const char* p, const char* keyword) {
  size_t n = strlen(keyword);
  return strncmp(p, keyword, n) == 0 && (p[n] == ' ' || p[n] == '\t' || p[n] == '"');
}

// The line of the first escape in a string that gettext reads as a NUL
// byte (it keeps the low byte of the value: "\0", "\000", "\x00", "\400"),
// or 0. Comments, obsolete and previous messages included, are passed over:
// import takes no text from them.
long long escaped_nul_line(const std::string& text) {
  // Most files have no escape of a number at all.
  bool candidate = false;
  for (size_t at = text.find('\\'); !candidate && at != std::string::npos; at = text.find('\\', at + 2))
    candidate = at + 1 < text.size() && ((text[at + 1] >= '0' && text[at + 1] <= '7') || text[at + 1] == 'x');
  if (!candidate) return 0;
  long long line = 1;
  bool in_string = false, comment = false;
  const auto octal = [](char c) { return c >= '0' && c <= '7'; };
  for (size_t i = 0; i < text.size(); i++) {
    const char c = text[i];
    if (c == '\n') {
      line++;
      in_string = comment = false;
    } else if (comment) {
    } else if (!in_string) {
      comment = c == '#';
      in_string = c == '"';
    } else if (c == '"') {
      in_string = false;
    } else if (c == '\\' && i + 1 < text.size()) {
      const char e = text[++i];
      unsigned value = 1;
      if (e == '\n') {
        line++;  // a line continued: the string goes on
      } else if (octal(e)) {
        value = 0;
        for (int digits = 0; digits < 3 && i < text.size() && octal(text[i]); digits++, i++)
          value = value * 8 + (unsigned)(text[i] - '0');
        i--;
      } else if (e == 'x' && i + 1 < text.size() && isxdigit((unsigned char)text[i + 1])) {
        value = 0;
        for (; i + 1 < text.size() && isxdigit((unsigned char)text[i + 1]); i++) {
          const char d = text[i + 1];
          value = (value * 16 + (unsigned)(isdigit((unsigned char)d) ? d - '0' : (d | 0x20) - 'a' + 10)) & 0xff;
        }
      }
      if ((value & 0xff) == 0) return line;
    }
  }
  return 0;
}

}  // namespace

std::vector<long long> po_message_lines(const std::string& text) {
  std::vector<long long> lines;
  bool in_context = false;  // a msgctxt began the message being read
  bool want_msgstr = false;
  long long number = 0;
  const char* end = text.c_str() + text.size();
  for (const char* p = text.c_str(); p < end;) {
    const char* nl = (const char*)memchr(p, '\n', (size_t)(end - p));
    const char* next = nl ? nl + 1 : end;
    number++;
    if (*p == '#' && p[1] == '~') {
      p += 2;
      while (*p == ' ' || *p == '\t') p++;
    }
    if (*p == 'm') {  // the keywords all start so; strings and comments do not
      if (starts_keyword(p, "msgctxt")) {
        in_context = want_msgstr = true;
        lines.push_back(0);
      } else if (starts_keyword(p, "msgid")) {
        if (!in_context) lines.push_back(0);
        in_context = false;
        want_msgstr = true;
      } else if ((starts_keyword(p, "msgstr") || strncmp(p, "msgstr[", 7) == 0) && want_msgstr) {
        if (!lines.empty()) lines.back() = number;
        want_msgstr = false;
      }
    }
    p = next;
  }
  return lines;
}

namespace {

// What makes gettext's lexer take the file byte by byte instead of asking
// iconv where each character of the header's charset ends.
const char kByteLexing[] = "OLD_PO_FILE_INPUT";

// Whether `bytes` are UTF-8 without a NUL: no byte of a character past the
// first is then below 0x80, so taken byte by byte they lex as they do as
// characters (overlong forms, surrogates and code points past U+10FFFF
// count as not UTF-8, as iconv has them).
bool is_utf8_text(const std::string& bytes) {
  for (size_t i = 0; (i = skip_plain_ascii(bytes, i)) < bytes.size();) {
    if (bytes[i] == '\0') return false;
    size_t n = utf8_sequence_length(bytes, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Whether every header entry of `file` (msgid "" without context, in any
// domain, obsolete ones too) names UTF-8 wherever it says "charset=", if
// anywhere: the lexer then reads characters of UTF-8 or bytes, which for
// UTF-8 text comes to the same.
bool headers_name_utf8(po_file_t file) {
  for (const char* const* domain = po_file_domains(file); *domain; domain++) {
    po_message_iterator_t it = po_message_iterator(file, *domain);
    bool utf8 = true;
    for (po_message_t m; utf8 && (m = po_next_message(it)) != nullptr;) {
      if (po_message_msgctxt(m) || po_message_msgid(m)[0] != '\0') continue;
      const char* text = po_message_msgstr(m);
      for (const char* at = strstr(text, "charset="); utf8 && at; at = strstr(at + 1, "charset=")) {
        const char* name = at + 8;
        size_t n = strcspn(name, " \t\n;\"");
        utf8 = (n == 5 && strncasecmp(name, "UTF-8", 5) == 0) || (n == 4 && strncasecmp(name, "UTF8", 4) == 0);
      }
    }
    po_message_iterator_free(it);
    if (!utf8) return false;
  }
  return true;
}

// Parses `path` (whose bytes are `bytes`) as gettext does, with its own
// messages for a file it cannot parse. gettext's lexer asks iconv for each
// character, which is most of its time; a file of UTF-8 text whose headers
// name UTF-8 lexes the same byte by byte, so such a file is parsed so first,
// and any other file, or one that gives an error then, again as it is.
// Sets the environment for a moment: not while other threads read it.
po_file_t parse_po(const std::string& path, const std::string& bytes, ReadErrors* errors) {
  if (!getenv(kByteLexing) && is_utf8_text(bytes)) {
    ReadErrors fast;
    setenv(kByteLexing, "1", 1);
    po_file_t file = parse(path.c_str(), &fast);
    unsetenv(kByteLexing);
    if (file && fast.first.empty() && headers_name_utf8(file)) return file;
    if (file) po_file_free(file);
  }
  return parse(path.c_str(), errors);
}

}  // namespace

bool read_po(const std::string& path, ImportedCatalog* catalog, std::string* error) {
  catalog->path = path;
  catalog->texts.clear();
  std::string bytes;
  if (!read_regular_file(path, &bytes)) {
    *error = path + ": cannot be read as a regular file";
    return false;
  }
  // gettext hands texts over as C strings: a NUL byte would end one there,
  // and the rest of that translation would be lost without a word.
  const size_t nul = bytes.find('\0');
  if (nul != std::string::npos) {
    const long long line = 1 + std::count(bytes.begin(), bytes.begin() + (long)nul, '\n');
    *error = path + ":" + std::to_string(line) + ": a NUL byte, where gettext would end the text";
    return false;
  }
  // The same byte written as an escape: gettext ends the text there too.
  if (const long long line = escaped_nul_line(bytes)) {
    *error = path + ":" + std::to_string(line) + ": a NUL byte as an escape, where gettext would end the text";
    return false;
  }
  ReadErrors errors;
  po_file_t file = parse_po(path, bytes, &errors);
  if (!file || !errors.first.empty()) {
    *error = errors.first.empty() ? path + ": gettext cannot read it" : errors.first;
    if (file) po_file_free(file);
    return false;
  }
  std::unique_ptr<struct po_file, void (*)(po_file_t)> owner(file, po_file_free);
  const char* const* domains = po_file_domains(file);
  if (domains[0] && domains[1]) {
    *error = path + ": has messages of more than one domain";
    return false;
  }
  const std::string header = header_of(file);
  ToUtf8 to_utf8(header_charset(header));
  if (!to_utf8.ok()) {
    *error = path + ": its charset (" + header_charset(header) + ") is unknown here";
    return false;
  }
  catalog->language = header_field(header, "Language");

  const std::vector<long long> lines = po_message_lines(bytes);
  ImportedTextsBuilder texts;
  texts.reserve(bytes.size(), lines.size());  // the texts are about the file's size, or less
  std::string key, source, target;  // converted, where the charset is another
  po_message_iterator_t it = po_message_iterator(file, nullptr);
  size_t index = 0;
  bool ok = true;
  for (po_message_t m; ok && (m = po_next_message(it)) != nullptr; index++) {
    long long line = index < lines.size() ? lines[index] : 0;
    auto where = [&] { return path + (line > 0 ? ":" + std::to_string(line) : ""); };
    const char* context = po_message_msgctxt(m);
    if (po_message_is_obsolete(m) || !context) continue;
    if (po_message_msgid_plural(m)) {
      *error = where() + ": message [" + context + "] has plural forms, which locale files do not";
      ok = false;
      break;
    }
    const bool fuzzy = po_message_is_fuzzy(m) != 0;
    if (to_utf8.as_is()) {
      texts.add(context, po_message_msgid(m), po_message_msgstr(m), fuzzy, line);
      continue;
    }
    if (!to_utf8.convert(context, &key) || !to_utf8.convert(po_message_msgid(m), &source) ||
        !to_utf8.convert(po_message_msgstr(m), &target)) {
      *error = where() + ": message [" + context + "] cannot be converted to UTF-8";
      ok = false;
      break;
    }
    texts.add(key, source, target, fuzzy, line);
  }
  po_message_iterator_free(it);
  texts.finish(catalog);
  return ok;
}

}  // namespace locale_keys

// GNU gettext's parser keeps a few bytes for good (such as the names of
// charsets it has seen); a leak check of a sanitizer build is not about them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libgettextpo.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
