/*
 * Builds PO documents in memory as strings. The constructor of PoWriter renders once what does not
 * depend on the language (references, format flag, msgctxt and msgid), and write() then joins
 * those parts with the header and one catalog's translations, followed by its obsolete messages.
 * Messages are matched to translations by position, not by key, so a catalog must follow the order
 * of the messages the writer was built from. Quoted strings go through append_po_string and
 * append_escaped, while names in the header and in references are first made printable by
 * shown_utf8.
 */
#include "po/po_writer.h"

#include "base/utf8.h"

#ifndef LOCALE_KEYS_VERSION
// Must be a string literal, since header() joins it to the literals beside it.
#define LOCALE_KEYS_VERSION "0"
#endif

namespace locale_keys {

namespace {

// gettext's line width for comments.
const size_t kWidth = 79;

// Whether a byte needs an escape in a PO string.
struct EscapeTable {
  // Indexed by the byte as unsigned. Bytes from 0x80 up stay false, so UTF-8 text is written as it
  // is.
  bool escaped[256] = {};
  constexpr EscapeTable() {
    for (unsigned char ch : {'"', '\\', '\n', '\t', '\r'}) escaped[ch] = true;
  }
};
constexpr EscapeTable kEscape;

// Appends bytes [from, to) of the text; `to` must not exceed its size.
void append_escaped(std::string* out, std::string_view text, size_t from, size_t to) {
  for (size_t i = from; i < to;) {
    // Runs of plain bytes are copied at once.
    size_t plain = i;
    while (plain < to && !kEscape.escaped[(unsigned char)text[plain]]) plain++;
    out->append(text.data() + i, plain - i);
    if ((i = plain) == to) break;
    // Needs a case for each byte marked in EscapeTable: one marked there but absent here would be
    // dropped from the output.
    switch (text[i++]) {
      case '"': *out += "\\\""; break;
      case '\\': *out += "\\\\"; break;
      case '\n': *out += "\\n"; break;
      case '\t': *out += "\\t"; break;
      case '\r': *out += "\\r"; break;
    }
  }
}

// Returns whole `#:` lines, or an empty string for no references. Each reference must have a colon
// before its line number, as substr throws without one. The last colon is taken, so a path may
// hold others. Only the path goes through reference_path, which leaves the number outside the
// enclosing marks.
std::string references(const std::vector<std::string>& refs) {
  std::string out, line = "#:";
  for (const std::string& ref : refs) {
    size_t colon = ref.rfind(':');
    std::string shown = reference_path(ref.substr(0, colon)) + ref.substr(colon);
    if (line.size() > 2 && line.size() + 1 + shown.size() > kWidth) {
      // A reference that would pass the width starts a new line. With references of 36 bytes, two
      // make 2 + 37 + 37 = 76, and a third would make 113, over 79. A reference too long by itself
      // still goes on an empty line, whole.
      out += line + "\n";
      line = "#:";
    }
    line += " " + shown;
  }
  if (line.size() > 2) out += line + "\n";
  return out;
}

// The names pass through shown_utf8, which replaces line breaks, so a name cannot start a header
// field of its own.
std::string header(const std::string& project, const std::string& language) {
  std::string fields = "Project-Id-Version: " + shown_utf8(project) +
                       "\nPO-Revision-Date: \nLast-Translator: \nLanguage-Team: \n"
                       "Language: " + shown_utf8(language) +
                       "\nMIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n"
                       "Content-Transfer-Encoding: 8bit\nX-Generator: locale_keys " LOCALE_KEYS_VERSION "\n";
  return "msgid \"\"\n" + po_string("", "msgstr", fields);
}

}  // namespace

namespace {

// The prefixes of a message's lines: none, gettext's previous msgid, and an
// obsolete message's.
const std::string kNoPrefix, kPrevious = "#| ", kObsolete = "#~ ";

// Appends po_string(prefix, keyword, text) to *out, without a string of
// its own.
void append_po_string(std::string* out, const std::string& prefix, const char* keyword,
                      std::string_view text) {
  *out += prefix;
  *out += keyword;
  *out += " \"";
  // A line break at the very end does not split the text: "a\n" stays on the keyword's line, while
  // "a\nb" gives an empty string there and then one quoted line for each part.
  size_t nl = text.find('\n');
  if (nl == std::string_view::npos || nl + 1 == text.size()) {
    append_escaped(out, text, 0, text.size());
    *out += "\"\n";
    return;
  }
  *out += "\"\n";
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    // Each part keeps its line break, and a text ending in one leaves no empty part after it.
    end = end == std::string_view::npos ? text.size() : end + 1;
    *out += prefix;
    *out += '"';
    append_escaped(out, text, at, end);
    *out += "\"\n";
    at = end;
  }
}

}  // namespace

std::string po_string(const std::string& prefix, const std::string& keyword, std::string_view text) {
  std::string out;
  append_po_string(&out, prefix, keyword.c_str(), text);
  return out;
}

std::string shown_utf8(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t n = utf8_sequence_length(text, i);
    unsigned char ch = (unsigned char)text[i];
    // A length of 0 means the bytes at i are not UTF-8. Then one byte is replaced and reading
    // resumes at the next, so "\xe9.c" loses only its first byte.
    if (n == 0 || (n == 1 && (ch < 0x20 || ch == 0x7f))) {
      out += "\xef\xbf\xbd";
      i += n == 0 ? 1 : n;
      continue;
    }
    out.append(text, i, n);
    i += n;
  }
  return out;
}

std::string reference_path(const std::string& path) {
  std::string shown = shown_utf8(path);
  // Looks for the space after the replacement, which adds none: a tab has become U+FFFD by then
  // and does not count.
  return shown.find(' ') != std::string::npos ? "\xe2\x81\xa8" + shown + "\xe2\x81\xa9" : shown;
}

// Copies or renders all it needs, so the messages need not outlive the call.
PoWriter::PoWriter(const std::vector<SourceMessage>& messages, const std::string& project)
    : project_(project) {
  shared_.reserve(messages.size());
  for (const SourceMessage& m : messages) {
    Shared shared;
    // The leading line break is the blank line that separates this message from what comes before,
    // with or without references.
    shared.references = "\n" + references(m.references);
    if (m.format == FormatFlag::kCFormat) shared.format = "c-format";
    if (m.format == FormatFlag::kNoCFormat) shared.format = "no-c-format";
    // Two strings of one line each add 20 bytes of keywords, spaces, quotes and line breaks;
    // escapes may still make it grow.
    shared.source.reserve(m.key.size() + m.text.size() + 24);
    append_po_string(&shared.source, kNoPrefix, "msgctxt", m.key);
    append_po_string(&shared.source, kNoPrefix, "msgid", m.text);
    shared_.push_back(std::move(shared));
  }
}

// A catalog must have a target for every message, as targets is indexed without a check. An empty
// target is written as an empty msgstr.
std::string PoWriter::write(const TargetCatalog* catalog) const {
  std::string out = header(project_, catalog ? catalog->language : "");
  // The shared parts and the translations, with room for the escapes and
  // keywords, so that the document is rarely moved as it grows.
  size_t size = out.size();
  for (const Shared& shared : shared_)
    size += shared.references.size() + shared.format.size() + shared.source.size() + 32;
  if (catalog)
    for (std::string_view target : catalog->targets) size += target.size() + target.size() / 8;
  out.reserve(size);
  for (size_t i = 0; i < shared_.size(); i++) {
    const Shared& shared = shared_[i];
    out += shared.references;
    // An outdated translation is fuzzy, with the English it was made from
    // as gettext's previous msgid, as msgmerge marks a message whose msgid
    // changed.
    const std::optional<std::string>* previous = nullptr;  // set for an outdated translation
    if (catalog) {
      auto outdated = catalog->outdated.find(i);
      // Two levels: the pointer is set when the translation is outdated, and the optional it
      // points to is empty when no earlier English is known. The latter gives the fuzzy flag
      // without a previous msgid.
      if (outdated != catalog->outdated.end()) previous = &outdated->second;
    }
    if (previous) {
      out += "#, fuzzy";
      if (!shared.format.empty()) {
        out += ", ";
        out += shared.format;
      }
      out += '\n';
    } else if (!shared.format.empty()) {
      out += "#, ";
      out += shared.format;
      out += '\n';
    }
    if (previous && *previous) append_po_string(&out, kPrevious, "msgid", **previous);
    out += shared.source;
    append_po_string(&out, kNoPrefix, "msgstr", catalog ? catalog->targets[i] : std::string_view());
  }
  if (catalog) {
    // English has no text for these keys, so the catalog's own text serves as both msgid and
    // msgstr.
    for (const auto& [key, text] : catalog->obsolete) {
      out += "\n";
      append_po_string(&out, kObsolete, "msgctxt", key);
      append_po_string(&out, kObsolete, "msgid", text);
      append_po_string(&out, kObsolete, "msgstr", text);
    }
  }
  return out;
}

}  // namespace locale_keys
