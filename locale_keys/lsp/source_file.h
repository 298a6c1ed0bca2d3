// One source file as the language server sees it, through the core's own
// extraction (find_locale_calls) against English as the test loads it: what
// the model keeps of every file between edits (the English keys its calls
// pass and its findings: small, for tens of thousands of files), and, for
// the features, every call with the place of its key as the client counts
// positions.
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

// A flag of SourceFile::keys: the key is passed to FormatLocaleText.
constexpr uint16_t kFormatUse = 0x8000;

// What the model keeps of one source file.
struct SourceFile {
  // The English slots of the keys its calls pass, each once, in slot order,
  // with kFormatUse where a FormatLocaleText call passes it.
  std::vector<uint16_t> keys;
  // Its missing-english-key findings as lint reports them: the
  // GetLocaleText ones first, then the FormatLocaleText ones, each in line
  // order; without "did you mean" (the check adds it).
  std::vector<Diagnostic> findings;

  // True if a call passes the English key in `slot`.
  bool uses(int slot) const;
};

// Scans the `bytes` of the source file at `path` (as the walk names it)
// against `english`, with positions in `encoding`.
SourceFile scan_source(const std::string& path, const std::string& bytes, const key_set& english,
                       PositionEncoding encoding);

// One locale call and the place of its key.
struct SourceCall {
  Range key_range;     // the key's characters, between its quotes
  size_t key_begin;    // the same as byte offsets
  size_t key_end;
  std::string key;     // as the test reads it (cut to its key length)
  int slot;            // its English slot, or -1
  bool is_format;      // FormatLocaleText (else GetLocaleText)
};

// Every locale call in `bytes`, in order of position, with `english` the
// keys to look them up in.
std::vector<SourceCall> find_source_calls(const std::string& bytes, const key_set& english,
                                          PositionEncoding encoding);

// Every locale call in `bytes`, in order of position, where only the calls'
// keys and places matter (no slot: each is -1).
std::vector<SourceCall> find_source_calls(const std::string& bytes, PositionEncoding encoding);

// The English slot of `key` (cut to the test's key length), or -1.
int english_slot(const key_set& english, const std::string& key);

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_SOURCE_FILE_H_
