/*
 * Finds a file's text and URI for the feature requests, with an open document winning over the
 * disk in each lookup. A request's URI is tried among the open documents first; only when none
 * matches is it turned into a project path and read from disk.
 */
#include "lsp/requests.h"

#include "document/locale_document.h"
#include "lsp/project_root.h"
#include "lsp/protocol.h"

namespace locale_keys::lsp {

std::optional<FileText> Requests::file(const std::string& path) const {
  FileText file;
  file.path = path;
  if (const Document* doc = documents_.find_path(path)) {
    file.uri = doc->uri;
    file.text = doc->text;
    file.version = doc->version;
    return file;
  }
  if (path.empty() || !read_regular_file(path, &file.text)) return std::nullopt;
  file.uri = uri_of(path);
  return file;
}

std::optional<FileText> Requests::document(const nlohmann::json& params) const {
  const std::string uri = document_uri(params);
  if (const Document* doc = documents_.find(uri)) {
    // An open document with no project path lies outside the project, so its text is withheld.
    if (doc->path.empty()) return std::nullopt;
    return FileText{doc->uri, doc->path, doc->text, doc->version};
  }
  std::string absolute;
  if (!path_of_file_uri(uri, &absolute)) return std::nullopt;
  std::optional<FileText> file = this->file(project_path_of(root_, absolute));
  // The answer keeps the client's spelling of the URI, not the one file() derives from the path.
  if (file) file->uri = uri;
  return file;
}

std::string Requests::uri_of(const std::string& path) const {
  if (const Document* doc = documents_.find_path(path)) return doc->uri;
  return file_uri_of_path(root_ + "/" + path);
}

}  // namespace locale_keys::lsp
