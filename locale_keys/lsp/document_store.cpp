/*
 * Keeps the client's text of each open document up to date by applying open, change and close
 * notifications to a map keyed by URI. Small readers check the JSON shape first and report a
 * mismatch by their return value, so the map is written only once the params have passed. The
 * project path is worked out when a document is opened and the encoding is used for change ranges,
 * so configure has to come before the first did_open.
 */
#include "lsp/document_store.h"

#include <vector>

#include "lsp/project_root.h"

namespace locale_keys::lsp {

namespace {

using nlohmann::json;

// One entry of didChange's contentChanges.
struct Change {
  // When this is true, start and end are left unset and must not be read.
  bool whole;        // no range: `text` is the whole new text
  Position start, end;
  std::string text;
};

// Negative or fractional numbers fail the unsigned test, and values above UINT32_MAX are refused
// because the narrowing below would wrap them.
bool read_position(const json& value, Position* pos) {
  if (!value.is_object()) return false;
  const json* line = value.contains("line") ? &value["line"] : nullptr;
  const json* character = value.contains("character") ? &value["character"] : nullptr;
  if (!line || !character || !line->is_number_unsigned() || !character->is_number_unsigned() ||
      line->get<uint64_t>() > UINT32_MAX || character->get<uint64_t>() > UINT32_MAX)
    return false;
  *pos = {line->get<uint32_t>(), character->get<uint32_t>()};
  return true;
}

// A range that is present but null does not count as absent: it fails as a malformed range. After
// a false return, *change may be half filled.
bool read_change(const json& value, Change* change) {
  if (!value.is_object() || !value.contains("text") || !value["text"].is_string()) return false;
  change->text = value["text"].get<std::string>();
  change->whole = !value.contains("range");
  if (change->whole) return true;
  const json& range = value["range"];
  return range.is_object() && range.contains("start") && range.contains("end") &&
         read_position(range["start"], &change->start) && read_position(range["end"], &change->end);
}

// The textDocument object of `params`, with its uri; nullptr when missing.
const json* text_document(const json& params, std::string* uri) {
  // The result points into `params`, so it must not outlive them.
  if (!params.is_object() || !params.contains("textDocument")) return nullptr;
  const json& doc = params["textDocument"];
  if (!doc.is_object() || !doc.contains("uri") || !doc["uri"].is_string()) return nullptr;
  *uri = doc["uri"].get<std::string>();
  return &doc;
}

bool read_version(const json& doc, int64_t* version) {
  if (!doc.contains("version") || !doc["version"].is_number_integer()) return false;
  *version = doc["version"].get<int64_t>();
  return true;
}

}  // namespace

void DocumentStore::configure(const std::string& root, PositionEncoding encoding) {
  root_ = root;
  encoding_ = encoding;
}

bool DocumentStore::did_open(const json& params, std::string* error) {
  std::string uri;
  const json* doc = text_document(params, &uri);
  int64_t version;
  if (!doc || !read_version(*doc, &version) || !doc->contains("text") ||
      !(*doc)["text"].is_string()) {
    *error = "didOpen without a textDocument of uri, version and text";
    return false;
  }
  std::string path, project_path;
  if (path_of_file_uri(uri, &path)) project_path = project_path_of(root_, path);
  // Opening a URI that is already in the map replaces its entry. For a URI that names no file,
  // such as "untitled:1", the project path stays "".
  documents_[uri] = {uri, project_path, version, (*doc)["text"].get<std::string>()};
  return true;
}

bool DocumentStore::did_change(const json& params, std::string* error) {
  std::string uri;
  const json* doc = text_document(params, &uri);
  int64_t version;
  if (!doc || !read_version(*doc, &version) || !params.contains("contentChanges") ||
      !params["contentChanges"].is_array()) {
    *error = "didChange without a textDocument of uri and version, or without contentChanges";
    return false;
  }
  auto it = documents_.find(uri);
  if (it == documents_.end()) {
    *error = "didChange for a document that is not open: " + uri;
    return false;
  }
  // The edits go to a copy, so a bad change late in the list leaves the stored text untouched.
  std::string text = it->second.text;
  for (const json& value : params["contentChanges"]) {
    Change change;
    if (!read_change(value, &change)) {
      *error = "didChange with a change that is not a text and a range of two positions: " + uri;
      return false;
    }
    if (change.whole) {
      text = std::move(change.text);
      continue;
    }
    // Offsets are taken in the text as the earlier changes left it. With "ab\ncd", the range (1,0)
    // to (1,1) gives bytes 3 to 4, and "X" there makes "ab\nXd".
    size_t start = offset_of(text, change.start, encoding_);
    size_t end = offset_of(text, change.end, encoding_);
    if (end < start) {
      *error = "didChange with a range that ends before it starts: " + uri;
      return false;
    }
    text.replace(start, end - start, change.text);
  }
  it->second.text = std::move(text);
  it->second.version = version;
  return true;
}

bool DocumentStore::did_close(const json& params, std::string* error) {
  std::string uri;
  if (!text_document(params, &uri)) {
    *error = "didClose without a textDocument uri";
    return false;
  }
  if (documents_.erase(uri) == 0) {
    *error = "didClose for a document that is not open: " + uri;
    return false;
  }
  return true;
}

const Document* DocumentStore::find(const std::string& uri) const {
  auto it = documents_.find(uri);
  return it == documents_.end() ? nullptr : &it->second;
}

const Document* DocumentStore::find_path(const std::string& path) const {
  // Documents outside the project have the path "", so an empty path would otherwise match one of
  // them.
  if (path.empty()) return nullptr;
  for (const auto& [uri, doc] : documents_)
    if (doc.path == path) return &doc;
  return nullptr;
}

}  // namespace locale_keys::lsp
