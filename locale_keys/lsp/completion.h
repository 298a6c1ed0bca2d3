// Completion of keys in calls: inside the string after "GetLocaleText("
// and in the key position of FormatLocaleText, the English keys that start
// with what is typed, each with its English text.
#ifndef LOCALE_KEYS_LSP_COMPLETION_H_
#define LOCALE_KEYS_LSP_COMPLETION_H_

#include <nlohmann/json.hpp>
#include <string>

#include "lsp/positions.h"
#include "lsp/project_model.h"
#include "lsp/requests.h"

namespace locale_keys::lsp {

// The CompletionList for `pos` in the source `text`: an item per English
// key (in English order) that starts with the key typed so far, each
// replacing the whole key up to its closing quote, its English text as
// detail; the first 100 and isIncomplete when more match; null where no
// key is being typed.
nlohmann::json complete_key(const ProjectModel& model, const std::string& text, Position pos);

// textDocument/completion: complete_key in a source file; null elsewhere.
nlohmann::json completion_request(const Requests& requests, const nlohmann::json& params);

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_COMPLETION_H_
