/*
 * Converts byte-offset edits into ranges in the client's encoding, gathers them by file and writes
 * them out as one JSON edit. The client's capabilities decide between the two forms of the result.
 */
#include "lsp/workspace_edit.h"

#include "lsp/protocol.h"

namespace locale_keys::lsp {

using nlohmann::json;

std::vector<TextEdit> text_edits(const std::string& text, const FileEdits& edits,
                                 PositionEncoding encoding) {
  TextLines lines(text, encoding);
  std::vector<TextEdit> out;
  // Both ends are positions in the unedited text: an edit at offset 10 that removes 3 bytes spans
  // 10 to 13, whatever the edits before it insert.
  for (const auto& [offset, e] : edits.at)
    out.push_back({{lines.position(offset), lines.position(offset + e.remove)},
                   inserted_text(text, offset, e, edits.eol)});
  return out;
}

bool takes_document_changes(const json& capabilities) {
  const json* at = &capabilities;
  for (const char* name : {"workspace", "workspaceEdit", "documentChanges"}) {
    // A missing or non-object level means the client did not declare support, so the answer is
    // false.
    if (!at->is_object() || !at->contains(name)) return false;
    at = &(*at)[name];
  }
  return at->is_boolean() && at->get<bool>();
}

void WorkspaceEdit::add(const FileText& file, const std::vector<TextEdit>& edits) {
  if (edits.empty()) return;
  // Files are matched by URI, and the version from the first add is the one kept.
  for (FileChange& change : files_)
    if (change.uri == file.uri) {
      change.edits.insert(change.edits.end(), edits.begin(), edits.end());
      return;
    }
  files_.push_back({file.uri, file.version, edits});
}

json WorkspaceEdit::result() const {
  auto edits_json = [](const std::vector<TextEdit>& edits) {
    nlohmann::json list = nlohmann::json::array();
    for (const TextEdit& e : edits)
      list.push_back({{"range", range_json(e.range)}, {"newText", e.new_text}});
    return list;
  };
  nlohmann::json edit = nlohmann::json::object();
  if (document_changes_) {
    nlohmann::json changes = nlohmann::json::array();
    // A file without a version gets an explicit null there.
    for (const FileChange& f : files_)
      changes.push_back({{"textDocument",
                          {{"uri", f.uri},
                           {"version", f.version ? nlohmann::json(*f.version) : nlohmann::json()}}},
                         {"edits", edits_json(f.edits)}});
    edit["documentChanges"] = changes;
  } else {
    nlohmann::json changes = nlohmann::json::object();
    for (const FileChange& f : files_) changes[f.uri] = edits_json(f.edits);
    edit["changes"] = changes;
  }
  return edit;
}

}  // namespace locale_keys::lsp
