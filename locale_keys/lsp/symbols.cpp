/*
 * Turns the entries of a locale file into a flat array of symbols. The request handler looks the
 * document up, lets through only the English file and translations, and passes the text on with
 * the position encoding that the requests object reports.
 */
#include "lsp/symbols.h"

#include "lsp/key_at.h"
#include "lsp/project_root.h"
#include "lsp/protocol.h"

namespace locale_keys::lsp {

using nlohmann::json;

json locale_symbols(const std::string& text, PositionEncoding encoding) {
  json symbols = json::array();
  for (const HeaderAt& h : headers_of(text, encoding))
    symbols.push_back({{"name", h.key.empty() ? "[]" : h.key},  // a name may not be empty
                       {"kind", 20},                              // Key
                       {"range", range_json(h.entry)},
                       {"selectionRange", range_json(h.line)}});
  return symbols;
}

json document_symbols_request(const Requests& requests, const json& params) {
  std::optional<FileText> file = requests.document(params);
  // A null json result, unlike an empty array, which is what a locale file without headers gets.
  if (!file) return nullptr;
  const ProjectFile kind = project_file_kind(file->path);
  if (kind != ProjectFile::kEnglish && kind != ProjectFile::kTranslation) return nullptr;
  return locale_symbols(file->text, requests.encoding());
}

}  // namespace locale_keys::lsp
