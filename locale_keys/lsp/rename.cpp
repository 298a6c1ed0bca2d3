#include "lsp/rename.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>

#include "document/locale_document.h"
#include "edit/placement.h"
#include "edit/write_safety.h"
#include "locale_keys_core/key_set.h"
#include "locale_keys_core/locale_format.h"
#include "lsp/jsonrpc.h"
#include "lsp/key_at.h"
#include "lsp/project_check.h"
#include "lsp/project_root.h"
#include "lsp/protocol.h"
#include "lsp/workspace_edit.h"

namespace locale_keys::lsp {

using nlohmann::json;

namespace {

// The translations now: those in "locales" and those open.
std::vector<std::string> translation_paths(const Requests& requests) {
  std::set<std::string> paths;
  if (DIR* dir = opendir(kLocalesDir)) {
    while (const dirent* entry = readdir(dir)) {
      const std::string path = std::string(kLocalesDir) + "/" + entry->d_name;
      if (project_file_kind(path) == ProjectFile::kTranslation) paths.insert(path);
    }
    closedir(dir);
  }
  for (const auto& [uri, doc] : requests.documents().documents())
    if (project_file_kind(doc.path) == ProjectFile::kTranslation) paths.insert(doc.path);
  return std::vector<std::string>(paths.begin(), paths.end());
}

// The source files that may pass `key`: those the model saw pass it (as an
// English key, or in a finding where English lacks it), and those open.
std::vector<std::string> source_paths(const Requests& requests, const std::string& key) {
  const ProjectModel& model = *requests.model();
  std::vector<std::string> paths;
  std::set<std::string> seen;
  if (!model.english_keys()) {
    // English did not load, so the model holds no source's keys.
    paths = walk_sources();
    seen.insert(paths.begin(), paths.end());
  } else {
    const int slot = english_slot(*model.english_keys(), key);
    for (const std::string& path : model.source_order()) {
      const SourceFile* file = model.source(path);
      bool passes = file && slot >= 0 && file->uses(slot);
      for (size_t i = 0; file && !passes && i < file->findings.size(); i++)
        passes = file->findings[i].finding.key == key;
      if (passes && seen.insert(path).second) paths.push_back(path);
    }
  }
  std::vector<std::string> open;
  for (const auto& [uri, doc] : requests.documents().documents())
    if (project_file_kind(doc.path) == ProjectFile::kSource && !seen.count(doc.path))
      open.push_back(doc.path);
  std::sort(open.begin(), open.end());
  paths.insert(paths.end(), open.begin(), open.end());
  return paths;
}

// `paths` with one name for each file: a file with two names (a
// translation linked to another, a source linked to another) would get the
// same edits once under each, and a client that opens both names as one
// buffer, as Neovim does, applies them twice ("[a]" renamed to "alpha"
// became "[alphalpha]"). The name open in the editor is kept, else the first.
std::vector<std::string> one_name_per_file(const Requests& requests,
                                           const std::vector<std::string>& paths) {
  std::vector<std::string> kept;
  std::map<std::pair<dev_t, ino_t>, size_t> at;  // a file's index in `kept`
  for (const std::string& path : paths) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      kept.push_back(path);
      continue;
    }
    const auto [it, added] = at.emplace(std::make_pair(st.st_dev, st.st_ino), kept.size());
    if (added)
      kept.push_back(path);
    else if (requests.documents().find_path(path) && !requests.documents().find_path(kept[it->second]))
      kept[it->second] = path;
  }
  return kept;
}

[[noreturn]] void refuse(const std::string& why) {
  throw RpcError(error_code::kRequestFailed, why);
}

// The text of `path` to rename in, or nullopt where there is no such file
// (gone since the check, a link to nothing). A file there that cannot be
// read refuses the rename: left out, it would keep the old key, and a
// translation's entry of it would be lost to a key English lacks.
std::optional<FileText> file_to_rename_in(const Requests& requests, const std::string& key,
                                          const std::string& path) {
  std::optional<FileText> file = requests.file(path);
  struct stat st;
  if (!file && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    refuse("cannot rename [" + key + "]: " + path + " cannot be read");
  return file;
}

}  // namespace

json prepare_rename_request(const Requests& requests, const json& params) {
  std::optional<KeyAt> key = key_at_request(requests, params);
  if (!key) return nullptr;
  return {{"range", range_json(key->range)}, {"placeholder", key->key}};
}

json rename_request(const Requests& requests, const json& params, bool document_changes) {
  if (!params.is_object() || !params.contains("newName") || !params["newName"].is_string())
    throw RpcError(error_code::kInvalidParams, "the params have no newName");
  const std::string name = params["newName"].get<std::string>();
  if (!requests.model()) refuse("the project is still being read; try again in a moment");
  std::optional<KeyAt> key = key_at_request(requests, params);
  if (!key) refuse("there is no key here to rename");
  const std::string problem = new_key_problem(name);
  if (!problem.empty()) refuse("cannot rename [" + key->key + "]: " + problem);

  const PositionEncoding encoding = requests.encoding();
  WorkspaceEdit edit(document_changes);
  for (const std::string& path : one_name_per_file(requests, source_paths(requests, key->key))) {
    std::optional<FileText> file = file_to_rename_in(requests, key->key, path);
    if (!file) continue;
    std::vector<TextEdit> edits;
    for (const SourceCall& call : find_source_calls(file->text, encoding))
      if (call.key == key->key) edits.push_back({call.key_range, name});
    edit.add(*file, edits);
  }
  const std::string root = real_path(".");  // the server runs in the project root
  std::vector<std::string> locale_files = translation_paths(requests);
  locale_files.insert(locale_files.begin(), kEnglishPath);
  for (const std::string& path : one_name_per_file(requests, locale_files)) {
    std::optional<FileText> file = file_to_rename_in(requests, key->key, path);
    if (!file) continue;
    std::vector<TextEdit> edits;
    for (const HeaderAt& header : headers_of(file->text, encoding)) {
      // The file would hold two entries of the new name, one of them the
      // text of another key.
      if (header.key == name)
        refuse("cannot rename [" + key->key + "]: [" + name + "] already exists in " + path);
      if (header.key == key->key) edits.push_back({header.key_range, name});
    }
    if (!edits.empty()) {
      // A locale file outside the project (a link, or a linked locales
      // directory) is not edited, as fix and import refuse to.
      const std::string outside = outside_project(path, root);
      if (!outside.empty())
        refuse("cannot rename [" + key->key + "]: " + path + " lies outside the project (" + outside +
               ")");
      // A longer or shorter key moves where the reader cuts a long line,
      // and a header inside it would become text or text a header, as fix
      // refuses for (a rename adds no key).
      LocaleDocument doc;
      doc.bytes = file->text;
      parse_locale_document(doc.bytes, &doc);
      const std::string why = content_refusal(doc, 0);
      if (!why.empty()) refuse("cannot rename [" + key->key + "]: " + path + " " + why);
    }
    edit.add(*file, edits);
  }
  return edit.result();
}

}  // namespace locale_keys::lsp
