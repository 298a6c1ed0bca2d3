// Which key a place in a document is on: the key of a locale call in a
// source file (the call as the test's extraction finds it), the key of an
// entry's header line in a locale file, or the key a call is being typed
// with (the string after "GetLocaleText(", the key position of
// FormatLocaleText), as completion needs it.
#ifndef LOCALE_KEYS_LSP_KEY_AT_H_
#define LOCALE_KEYS_LSP_KEY_AT_H_

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/positions.h"
#include "lsp/requests.h"
#include "lsp/source_file.h"

namespace locale_keys::lsp {

// A key in a document.
struct KeyAt {
  std::string key;  // as the test reads it (cut to its key length)
  Range range;      // its characters: between a call's quotes, or a header's "[" and "]"
  bool in_call;     // a call's key (else a header's)
};

// The key at `pos` in `text`: a call's key when `locale_file` is false,
// else the key of a header on `pos`'s line; none elsewhere. A position
// just after a key's last character is on it.
std::optional<KeyAt> key_at(const std::string& text, Position pos, bool locale_file,
                            PositionEncoding encoding);

// The key at the request's textDocument and position: in a call of a
// source file, or a locale file's header; nullopt elsewhere, before the
// first check, or in a file outside the project. Throws RpcError
// (InvalidParams) when the params name no document or position.
std::optional<KeyAt> key_at_request(const Requests& requests, const nlohmann::json& params);

// A key being typed in a call.
struct TypedKey {
  std::string prefix;  // the key's bytes before the position
  // From the key's start to its closing quote, or to the position when no
  // quote follows on the line: what a completed key replaces.
  Range range;
};

// The key being typed at `pos` in the source `text`, when `pos` is inside
// the string of a call's key position (the call's literal as it would be if
// it closed at `pos`).
std::optional<TypedKey> typed_key(const std::string& text, Position pos, PositionEncoding encoding);

// Every header in the locale file `text` and the range of its key, in file
// order (as parse_locale_document finds them).
struct HeaderAt {
  std::string key;
  Range key_range;
  Range line;   // the header: from its "[" to its line's end
  Range entry;  // the entry: from its "[" to the end of its last line
};
std::vector<HeaderAt> headers_of(const std::string& text, PositionEncoding encoding);

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_KEY_AT_H_
