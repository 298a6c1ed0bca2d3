// A project tree as the language server's requests see it, in this
// process: the project model after a check from nothing, the documents
// open in the editor, and the client's side of a WorkspaceEdit (what an
// editor does with one), for tests of the features that propose edits.
#ifndef LOCALE_KEYS_TEST_TESTS_LSP_WORKSPACE_H_
#define LOCALE_KEYS_TEST_TESTS_LSP_WORKSPACE_H_

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "lsp/document_store.h"
#include "lsp/positions.h"
#include "lsp/project_model.h"
#include "lsp/requests.h"
#include "project_dir.h"

class LspWorkspace : public ProjectDir {
 protected:
  // Enters the root and checks the project from nothing, the open
  // documents as the editor has them, positions in `encoding`.
  void Check(
      locale_keys::lsp::PositionEncoding encoding = locale_keys::lsp::PositionEncoding::kUtf16);
  // Opens `path` in the editor with `text` (saved or not) at `version`;
  // before Check.
  void Open(const std::string& path, const std::string& text, int version);
  // What a request reads, after Check.
  locale_keys::lsp::Requests Requests() const;
  // The URI of project path `path`.
  std::string Uri(const std::string& path) const;
  // A request's params naming `path` and, when given, a position in it.
  nlohmann::json At(const std::string& path, int line = -1, int character = -1) const;
  // What a client makes of `edit` (changes, or documentChanges whose
  // versions must be the open documents' and null for the others): the
  // new text of every file it edits, by path; the edits of a file are
  // made against its text (an open document's, else the disk's) and may
  // not overlap.
  std::map<std::string, std::string> Apply(const nlohmann::json& edit) const;

  std::unique_ptr<locale_keys::lsp::ProjectModel> model_;
  locale_keys::lsp::DocumentStore documents_;
  locale_keys::lsp::PositionEncoding encoding_ = locale_keys::lsp::PositionEncoding::kUtf16;
};

#endif  // LOCALE_KEYS_TEST_TESTS_LSP_WORKSPACE_H_
