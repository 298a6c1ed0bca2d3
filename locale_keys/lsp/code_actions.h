// Quick fixes for the findings at a place in a document, each a
// WorkspaceEdit the client applies: for a call whose key English lacks,
// "replace with the suggestion" (the key lint's "did you mean" names) and
// "add the key to locales/en.txt" (an entry with an empty value line to fill
// in, placed as fix places new entries); for a translation that lacks
// English keys, "add the missing keys" (the very edits of fix --add-missing
// for that file). Each action names the diagnostics it fixes.
#ifndef LOCALE_KEYS_LSP_CODE_ACTIONS_H_
#define LOCALE_KEYS_LSP_CODE_ACTIONS_H_

#include <nlohmann/json.hpp>

#include "lsp/requests.h"

namespace locale_keys::lsp {

// textDocument/codeAction: the quick fixes for the params' range, from the
// files' texts now (the editor's when open, else the disk's); an empty list
// where there are none, or when the params' context.only leaves out
// "quickfix". Edits are versioned documentChanges with
// `document_changes`, else changes. Throws RpcError (InvalidParams) for
// params without a document or range.
nlohmann::json code_action_request(const Requests& requests, const nlohmann::json& params,
                                   bool document_changes);

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_CODE_ACTIONS_H_
