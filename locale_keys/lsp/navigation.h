// Where a key is defined and used: go to definition from a key in a call or
// in a locale file's header leads to its "[key]" header in English;
// references are every call that passes the key and every locale entry of
// it.
#ifndef LOCALE_KEYS_LSP_NAVIGATION_H_
#define LOCALE_KEYS_LSP_NAVIGATION_H_

#include <nlohmann/json.hpp>

#include "lsp/requests.h"

namespace locale_keys::lsp {

// textDocument/definition: the Locations of the key's headers in English
// (each from its "[" to the line's end); null where no key is, or English
// lacks it.
nlohmann::json definition_request(const Requests& requests, const nlohmann::json& params);

// textDocument/references: the Locations of the key in every call that
// passes it (its characters between the quotes), by path, then
// of its headers in English (unless context.includeDeclaration is false)
// and in each translation, by path; null where no key is.
nlohmann::json references_request(const Requests& requests, const nlohmann::json& params);

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_NAVIGATION_H_
