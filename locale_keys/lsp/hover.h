// Hover over a key, in a call or on a locale file's header line: its
// English text and each translation's (or that it lacks the key, or has no
// value), as Markdown.
#ifndef LOCALE_KEYS_LSP_HOVER_H_
#define LOCALE_KEYS_LSP_HOVER_H_

#include <nlohmann/json.hpp>
#include <string>

#include "lsp/positions.h"
#include "lsp/project_model.h"
#include "lsp/requests.h"

namespace locale_keys::lsp {

// The Markdown that shows `key`'s text in English and in each translation,
// as the last check read the files.
std::string key_markdown(const ProjectModel& model, const std::string& key);

// textDocument/hover: over a key in a call or a locale file's header, its
// key_markdown; null elsewhere.
nlohmann::json hover_request(const Requests& requests, const nlohmann::json& params);

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_HOVER_H_
