// JSON text as the language server reads and writes it. An editor sends the
// text of its buffers inside JSON strings, and a buffer of a file that is not
// UTF-8 arrives with those bytes as they are: they are kept, byte for byte,
// so that keys and positions stay those of the file. What the server writes
// is always valid UTF-8.
#ifndef LOCALE_KEYS_LSP_JSON_TEXT_H_
#define LOCALE_KEYS_LSP_JSON_TEXT_H_

#include <nlohmann/json.hpp>
#include <string>

namespace locale_keys::lsp {

// Parses `text` as one JSON value into *out; bytes that are not UTF-8 inside
// its strings are kept as they are. Returns false with the parser's reason in
// *error when `text` is not JSON.
bool parse_json(const std::string& text, nlohmann::json* out, std::string* error);

// The compact JSON text of `value`; each byte of a string that is not UTF-8
// becomes U+FFFD.
std::string dump_json(const nlohmann::json& value);

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_JSON_TEXT_H_
