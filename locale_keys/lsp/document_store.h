// The documents the editor has open, with the text it holds for them, saved
// or not: the features check that text instead of the file on disk. Kept up
// to date from didOpen, didChange (the whole text, or ranges in the agreed
// position encoding) and didClose.
#ifndef LOCALE_KEYS_LSP_DOCUMENT_STORE_H_
#define LOCALE_KEYS_LSP_DOCUMENT_STORE_H_

#include <stdint.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "lsp/positions.h"

namespace locale_keys::lsp {

// One open document.
struct Document {
  std::string uri;   // as the client names it
  std::string path;  // its path in the project ("src/a.c"), or "" outside it
  int64_t version;   // the client's version of the text
  std::string text;  // the text, bytes as the client sent them
};

// The open documents, by URI.
class DocumentStore {
 public:
  // Sets the project root (an absolute path) that document paths are
  // relative to, and the position encoding of the ranges in changes.
  void configure(const std::string& root, PositionEncoding encoding);

  // Applies the params of textDocument/didOpen, didChange or didClose. Each
  // returns false, with the reason in *error and the store as it was, when
  // the params are malformed, name a document that is not open (didChange,
  // didClose), or hold a range that ends before it starts.
  bool did_open(const nlohmann::json& params, std::string* error);
  bool did_change(const nlohmann::json& params, std::string* error);
  bool did_close(const nlohmann::json& params, std::string* error);

  // The open document with `uri`, or nullptr.
  const Document* find(const std::string& uri) const;

  // The open document whose project path is `path`, or nullptr.
  const Document* find_path(const std::string& path) const;

  // Every open document, by URI.
  const std::map<std::string, Document>& documents() const { return documents_; }

 private:
  std::string root_;
  PositionEncoding encoding_ = PositionEncoding::kUtf16;
  std::map<std::string, Document> documents_;
};

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_DOCUMENT_STORE_H_
