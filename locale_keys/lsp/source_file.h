// One source file as the language server keeps it between edits: its
// locale calls with the place of each key as the client counts positions,
// and its findings (a key English lacks), found with the core's own
// extraction (find_locale_calls) against English as the test loads it.
// Only the file that changed is scanned again.
#ifndef LOCALE_KEYS_LSP_SOURCE_FILE_H_
#define LOCALE_KEYS_LSP_SOURCE_FILE_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "locale_keys_core/key_set.h"
#include "lsp/positions.h"
#include "rules/finding.h"

namespace locale_keys::lsp {

// A stretch of a document, as the protocol gives it.
struct Range {
  Position start;
  Position end;
};

// A finding and where the client shows it.
struct Diagnostic {
  Finding finding;
  Range range;
};

// One locale call of a source file.
struct SourceCall {
  uint32_t line;   // the key's line, as the protocol counts lines
  uint32_t start;  // the key's first character (after the opening quote)
  uint32_t end;    // the closing quote, so that start..end is the key's characters
  int32_t key;     // the English slot of its key, or -1 - i for SourceFile::other_keys[i]
  bool is_format;  // FormatLocaleText (else GetLocaleText)
};

struct SourceFile {
  std::vector<SourceCall> calls;        // in order of position
  std::vector<std::string> other_keys;  // the keys English lacks, each once
  // Its missing-english-key findings as lint reports them: the
  // GetLocaleText ones first, then the FormatLocaleText ones, each in line
  // order; without "did you mean" (add_suggestion adds it).
  std::vector<Diagnostic> findings;
  int64_t version = -1;  // the editor's version of the text scanned; -1: the file on disk

  // The key of `call`, with `english` the keys it was scanned against.
  std::string key_of(const SourceCall& call, const key_set& english) const;
};

// Scans the `bytes` of the source file at `path` (as the walk names it)
// against `english`, with positions in `encoding`.
SourceFile scan_source(const std::string& path, const std::string& bytes, const key_set& english,
                       PositionEncoding encoding);

// The English slot of `key` (cut to the test's key length), or -1.
int english_slot(const key_set& english, const std::string& key);

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_SOURCE_FILE_H_
