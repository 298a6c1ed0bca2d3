// The outline of a locale file: one symbol per entry, named by its key.
#ifndef LOCALE_KEYS_LSP_SYMBOLS_H_
#define LOCALE_KEYS_LSP_SYMBOLS_H_

#include <nlohmann/json.hpp>
#include <string>

#include "lsp/positions.h"
#include "lsp/requests.h"

namespace locale_keys::lsp {

// The DocumentSymbols of the locale file `text`, in file order: each named
// by its key, its range the entry (from its "[" to the end of its last
// line), its selectionRange the header.
nlohmann::json locale_symbols(const std::string& text, PositionEncoding encoding);

// textDocument/documentSymbol: locale_symbols for a locale file, null for
// any other.
nlohmann::json document_symbols_request(const Requests& requests, const nlohmann::json& params);

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_SYMBOLS_H_
