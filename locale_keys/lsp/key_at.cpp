/*
 * Maps a position in a document to the locale key there, for source files through the calls found
 * in them and for locale files through their parsed header lines. The request variant fetches the
 * document and picks between the two by the kind of file. Completion takes a separate path, since
 * a half-typed string is not yet a call: it closes the string artificially and searches that line
 * again.
 */
#include "lsp/key_at.h"

#include <string.h>

#include "document/locale_document.h"
#include "locale_keys_core/key_set.h"
#include "locale_keys_core/locale_format.h"
#include "lsp/project_root.h"
#include "lsp/protocol.h"

namespace locale_keys::lsp {

namespace {

// Matches ranges within one line only, and both ends count: with characters 4 to 7, a cursor at 7
// is still on the key.
bool contains(const Range& range, Position pos) {
  return pos.line == range.start.line && pos.line == range.end.line &&
         range.start.character <= pos.character && pos.character <= range.end.character;
}

}  // namespace

std::vector<HeaderAt> headers_of(const std::string& text, PositionEncoding encoding) {
  LocaleDocument doc;
  parse_locale_document(text, &doc);
  TextLines lines(text, encoding);
  std::vector<HeaderAt> headers;
  for (const LocaleEntry& e : doc.entries) {
    // Bounds the search for "]", so a bracket beyond the piece is not taken for the header's end.
    const size_t piece = piece_length(text.data() + e.begin, text.size() - e.begin, kLocalePieceBytes, 1);
    const char* close = (const char*)memchr(text.data() + e.begin, ']', piece);
    // Without a "]" the key range is empty and sits just after the "[".
    const size_t key_end = close ? (size_t)(close - text.data()) : e.begin + 1;
    const Position start = lines.position(e.begin);
    // The entry's last line ends before the line breaks that end it.
    size_t end = e.end;
    while (end > e.begin && (text[end - 1] == '\n' || text[end - 1] == '\r')) end--;
    headers.push_back({e.key,
                       {lines.position(e.begin + 1), lines.position(key_end)},
                       {start, lines.position(lines.line_end(start.line))},
                       {start, lines.position(end)}});
  }
  return headers;
}

std::optional<KeyAt> key_at(const std::string& text, Position pos, bool locale_file,
                            PositionEncoding encoding) {
  if (!locale_file) {
    for (const SourceCall& call : find_source_calls(text, encoding))
      if (contains(call.key_range, pos)) return KeyAt{call.key, call.key_range, true};
    return std::nullopt;
  }
  // A header on the line: the one whose key holds the position, else the first.
  std::optional<KeyAt> on_line;
  for (const HeaderAt& h : headers_of(text, encoding)) {
    // Only the header's own line counts; a position in the entry's text below it gives no key.
    if (h.line.start.line != pos.line) continue;
    if (contains(h.key_range, pos)) return KeyAt{h.key, h.key_range, false};
    if (!on_line) on_line = KeyAt{h.key, h.key_range, false};
  }
  return on_line;
}

std::optional<KeyAt> key_at_request(const Requests& requests, const nlohmann::json& params) {
  // Position and document are both read before the checks below, so bad params are refused even
  // while there is no model.
  const Position pos = request_position(params);
  std::optional<FileText> file = requests.document(params);
  if (!requests.model() || !file) return std::nullopt;
  const ProjectFile kind = project_file_kind(file->path);
  if (kind == ProjectFile::kOther) return std::nullopt;
  // Whatever is neither kOther nor kSource is read as a locale file.
  return key_at(file->text, pos, kind != ProjectFile::kSource, requests.encoding());
}

std::optional<TypedKey> typed_key(const std::string& text, Position pos, PositionEncoding encoding) {
  // A byte offset. Searching back from at - 1 finds the line's start; on the first line rfind
  // gives npos, and npos + 1 wraps to 0.
  const size_t at = offset_of(text, pos, encoding);
  // The test's line (up to a line feed) up to the position, closed with a
  // quote: a call whose key ends there is one being typed.
  const size_t line_start = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;
  // With GetLocaleText("ab typed so far, the added quote is byte 17 of an 18-byte probe and the
  // key spans bytes 15 to 17, so its end equals size - 1.
  const std::string probe = text.substr(line_start, at - line_start) + '"';
  std::optional<TypedKey> typed;
  // Only the calls' byte offsets are used below, so the document's own encoding does not matter
  // here.
  for (const SourceCall& call : find_source_calls(probe, PositionEncoding::kUtf8)) {
    // Calls completed earlier on the line end before the added quote and are skipped.
    if (call.key_end != probe.size() - 1) continue;
    TypedKey t;
    t.prefix = probe.substr(call.key_begin, call.key_end - call.key_begin);
    // With the cursor between "ab" and "cd" in "abcd", the prefix is "ab" but the range covers all
    // four characters, so a completion replaces the whole key.
    size_t end = at;
    while (end < text.size() && text[end] != '"' && text[end] != '\n' && text[end] != '\r') end++;
    if (end == text.size() || text[end] != '"') end = at;
    // key_begin counts from the probe's start, so line_start turns it into an offset in the full
    // text.
    t.range = {position_of(text, line_start + call.key_begin, encoding), position_of(text, end, encoding)};
    typed = t;
  }
  return typed;
}

}  // namespace locale_keys::lsp
