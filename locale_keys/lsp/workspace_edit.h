// The edits the server proposes, as one WorkspaceEdit the client applies
// (the server itself writes no file): text edits of files as a request read
// them (the editor's text with its version when open, else the disk's),
// as versioned documentChanges where the client takes them, else changes
// by URI.
#ifndef LOCALE_KEYS_LSP_WORKSPACE_EDIT_H_
#define LOCALE_KEYS_LSP_WORKSPACE_EDIT_H_

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "edit/file_edits.h"
#include "lsp/positions.h"
#include "lsp/requests.h"
#include "lsp/source_file.h"

namespace locale_keys::lsp {

// One text edit: the range replaced, and its new text.
struct TextEdit {
  Range range;
  std::string new_text;
};

// The text edits that make of `text` what apply_edits(text, edits) makes.
std::vector<TextEdit> text_edits(const std::string& text, const FileEdits& edits,
                                 PositionEncoding encoding);

// True if `capabilities` (the client's, from initialize) take
// documentChanges in a WorkspaceEdit.
bool takes_document_changes(const nlohmann::json& capabilities);

// A WorkspaceEdit being made.
class WorkspaceEdit {
 public:
  // With versioned documentChanges when `document_changes`, else changes.
  explicit WorkspaceEdit(bool document_changes) : document_changes_(document_changes) {}

  // Adds `edits` of `file` (made against its text); edits of one file
  // must not overlap.
  void add(const FileText& file, const std::vector<TextEdit>& edits);
  bool empty() const { return files_.empty(); }
  // The WorkspaceEdit, files in the order they were first added.
  nlohmann::json result() const;

 private:
  struct FileChange {
    std::string uri;
    std::optional<int64_t> version;
    std::vector<TextEdit> edits;
  };
  bool document_changes_;
  std::vector<FileChange> files_;
};

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_WORKSPACE_EDIT_H_
