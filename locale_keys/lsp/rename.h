// Renaming a key, from a call's literal or a "[key]" header in any locale
// file: one WorkspaceEdit of every call that passes the key, English's
// header and every translation's, made against the editor's text for open
// documents and the disk's for the rest. Refused, with the reason, when the
// new name is no valid key or English already has it (or a translation
// does: it would then hold two entries of the new name), a locale file
// to change has a header inside a longer line, as fix refuses, or a file
// to rename in cannot be read.
#ifndef LOCALE_KEYS_LSP_RENAME_H_
#define LOCALE_KEYS_LSP_RENAME_H_

#include <nlohmann/json.hpp>

#include "lsp/requests.h"

namespace locale_keys::lsp {

// textDocument/prepareRename: {range, placeholder} of the key at the
// params' position, or null where there is none.
nlohmann::json prepare_rename_request(const Requests& requests, const nlohmann::json& params);

// textDocument/rename: the WorkspaceEdit that renames the key at the
// params' position to newName (versioned documentChanges with
// `document_changes`, else changes). Throws RpcError: RequestFailed where
// there is no key, the new name is refused, or no check is in yet;
// InvalidParams for params without a document, position or newName.
nlohmann::json rename_request(const Requests& requests, const nlohmann::json& params,
                              bool document_changes);

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_RENAME_H_
