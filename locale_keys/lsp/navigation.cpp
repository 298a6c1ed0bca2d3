#include "lsp/navigation.h"

#include <algorithm>
#include <optional>
#include <string>

#include "locale_keys_core/locale_format.h"
#include "lsp/key_at.h"
#include "lsp/protocol.h"

namespace locale_keys::lsp {

using nlohmann::json;

namespace {

// Adds the Location of each header of `key` in the locale file `file`.
void add_headers(const Requests& requests, const LocaleText* file, const std::string& key, json* out) {
  if (!file) return;
  for (const LocaleText::Entry* e : file->find(key))
    out->push_back(location_json(requests.uri_of(file->path()), file->header_range(*e, requests.encoding())));
}

// True if the last check found a call that passes `key` in `file`: one of
// English's keys by its slot, another by the file's findings.
bool passes(const SourceFile& file, int slot, const std::string& key) {
  if (slot >= 0) return file.uses(slot);
  for (const Diagnostic& d : file.findings)
    if (d.finding.key == key) return true;
  return false;
}

}  // namespace

json definition_request(const Requests& requests, const json& params) {
  std::optional<KeyAt> at = key_at_request(requests, params);
  if (!at) return nullptr;
  json locations = json::array();
  add_headers(requests, requests.model()->english(), at->key, &locations);
  if (locations.empty()) return nullptr;
  return locations;
}

json references_request(const Requests& requests, const json& params) {
  std::optional<KeyAt> at = key_at_request(requests, params);
  if (!at) return nullptr;
  const ProjectModel& model = *requests.model();
  const key_set no_keys{};
  const key_set& english = model.english_keys() ? *model.english_keys() : no_keys;
  const int slot = model.english_keys() ? english_slot(english, at->key) : -1;
  // The files the last check found the key in, by path, read as they are now.
  std::vector<std::string> paths;
  for (const std::string& path : model.source_order()) {
    const SourceFile* scanned = model.source(path);
    if (scanned && passes(*scanned, slot, at->key)) paths.push_back(path);
  }
  std::sort(paths.begin(), paths.end());
  json locations = json::array();
  for (const std::string& path : paths) {
    std::optional<FileText> file = requests.file(path);
    if (!file) continue;
    for (const SourceCall& call : find_source_calls(file->text, english, requests.encoding()))
      if (call.key == at->key) locations.push_back(location_json(file->uri, call.key_range));
  }
  const json* context = params.contains("context") ? &params["context"] : nullptr;
  const bool declaration = !context || !context->is_object() || context->value("includeDeclaration", true);
  if (declaration) add_headers(requests, model.english(), at->key, &locations);
  for (const auto& [path, text] : model.translations()) add_headers(requests, text.get(), at->key, &locations);
  return locations;
}

}  // namespace locale_keys::lsp
