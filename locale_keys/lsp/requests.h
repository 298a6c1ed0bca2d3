// What the feature requests (completion, hover, definition, ...) read, and
// how a handler is added. Every request is answered on the main thread,
// from what that thread owns: the project model as the last check left it
// and the open documents as the editor holds them now. The worker only
// reads the model while it checks, and only the main thread changes it
// (between two messages), so a handler reads both without a lock, sees
// one consistent state, and never waits for a check. Before the first
// check is in there is no model: handlers answer null or an empty list.
//
// A feature is a function `json f(const Requests& r, const json& params)`;
// Session::answer(method, f) routes the method to it.
#ifndef LOCALE_KEYS_LSP_REQUESTS_H_
#define LOCALE_KEYS_LSP_REQUESTS_H_

#include <stdint.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "lsp/document_store.h"
#include "lsp/positions.h"
#include "lsp/project_model.h"

namespace locale_keys::lsp {

// A file's text as a request sees it.
struct FileText {
  std::string uri;          // as the client names it (the open document's URI, else a file URI)
  std::string path;         // its project path ("src/a.c")
  std::string text;         // the editor's text when open, else the bytes on disk
  std::optional<int64_t> version;  // the editor's version when open
};

// The state a request reads; valid for the handler's call only.
class Requests {
 public:
  // Reads `model` (null before the first check) and `documents`, with the
  // project at `root`.
  Requests(const ProjectModel* model, const DocumentStore& documents, const std::string& root,
           PositionEncoding encoding)
      : model_(model), documents_(documents), root_(root), encoding_(encoding) {}

  // The project as the last check left it; nullptr before the first check.
  const ProjectModel* model() const { return model_; }
  // The open documents, as the editor holds them now.
  const DocumentStore& documents() const { return documents_; }
  // The position encoding agreed on in initialize.
  PositionEncoding encoding() const { return encoding_; }

  // The text of the file at project `path`: the editor's when open, else
  // the disk's; nullopt when it is not open and cannot be read.
  std::optional<FileText> file(const std::string& path) const;
  // The file the request's params name (textDocument.uri); nullopt when it
  // lies outside the project or cannot be read. Throws RpcError
  // (InvalidParams) when the params name none.
  std::optional<FileText> document(const nlohmann::json& params) const;
  // The URI the client knows the file at project `path` by.
  std::string uri_of(const std::string& path) const;

 private:
  const ProjectModel* model_;
  const DocumentStore& documents_;
  const std::string& root_;
  PositionEncoding encoding_;
};

// A feature request's handler: its result (null for none); throws RpcError
// to answer with an error.
using Feature = std::function<nlohmann::json(const Requests& requests, const nlohmann::json& params)>;

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_REQUESTS_H_
