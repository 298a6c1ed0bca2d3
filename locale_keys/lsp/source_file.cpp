#include "lsp/source_file.h"

#include <string.h>

#include <algorithm>
#include <memory>

#include "locale_keys_core/locale_calls.h"

namespace locale_keys::lsp {

namespace {

// A call as the extraction reports it, its key looked up in English.
struct Found {
  long long line, column;              // physical line, byte column of the key
  long long piece_line, piece_column;  // the same as the test counts them
  int32_t key;                         // as SourceCall::key
  bool is_format;
};

struct ScanContext {
  const key_set* english;
  SourceFile* file;
  std::vector<Found>* found;
};

void take_call(const locale_call* call, void* context) {
  ScanContext* scan = static_cast<ScanContext*>(context);
  int32_t key = keys_find_hashed(scan->english, call->key, call->key_len,
                                 keys_hash(call->key, call->key_len));
  if (key < 0) {
    std::vector<std::string>& others = scan->file->other_keys;
    auto at = std::find_if(others.begin(), others.end(), [call](const std::string& k) {
      return k.size() == call->key_len && memcmp(k.data(), call->key, call->key_len) == 0;
    });
    if (at == others.end()) at = others.insert(others.end(), std::string(call->key, call->key_len));
    key = -1 - (int32_t)(at - others.begin());
  }
  scan->found->push_back(
      {call->line, call->column, call->piece_line, call->piece_column, key, call->is_format != 0});
}

// True if `text` holds a carriage return that no line feed follows: the
// protocol ends a line there, the test does not.
bool has_lone_cr(const std::string& text) {
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); (p = (const char*)memchr(p, '\r', (size_t)(end - p))); p++)
    if (p + 1 == end || p[1] != '\n') return true;
  return false;
}

}  // namespace

std::string SourceFile::key_of(const SourceCall& call, const key_set& english) const {
  return call.key >= 0 ? std::string(keys_at(&english, call.key)) : other_keys[(size_t)(-1 - call.key)];
}

int english_slot(const key_set& english, const std::string& key) {
  const size_t len = std::min(key.size(), (size_t)kMaxKeyBytes);
  return keys_find_hashed(&english, key.data(), len, keys_hash(key.data(), len));
}

SourceFile scan_source(const std::string& path, const std::string& bytes, const key_set& english,
                       PositionEncoding encoding) {
  SourceFile file;
  std::vector<Found> found;
  ScanContext context{&english, &file, &found};
  find_locale_calls(bytes.data(), bytes.size(), take_call, &context);
  if (found.empty()) return file;

  // The protocol's lines are the test's physical lines unless a lone
  // carriage return ends a line for the one and not for the other.
  std::unique_ptr<TextLines> lines;
  if (has_lone_cr(bytes)) lines = std::make_unique<TextLines>(bytes, encoding);
  std::vector<size_t> line_starts;  // of each call's physical line
  file.calls.reserve(found.size());
  long long line = 1;
  size_t line_start = 0;
  for (const Found& f : found) {
    for (; line < f.line; line++) line_start = bytes.find('\n', line_start) + 1;
    const size_t key_start = line_start + (size_t)f.column - 1;
    // The key ends at the next double quote, on the piece that holds it.
    size_t close = bytes.find('"', key_start);
    if (close == std::string::npos) close = bytes.size();
    SourceCall call;
    call.key = f.key;
    call.is_format = f.is_format;
    if (lines) {
      Position at = lines->position(key_start);
      call.line = at.line;
      call.start = at.character;
      call.end = lines->position(close).character;
    } else {
      call.line = (uint32_t)(f.line - 1);
      call.start = units_between(bytes, line_start, key_start, encoding);
      call.end = call.start + units_between(bytes, key_start, close, encoding);
    }
    file.calls.push_back(call);
    line_starts.push_back(line_start);
  }

  // The findings in the order the test reports them.
  for (bool format : {false, true}) {
    for (size_t i = 0; i < found.size(); i++) {
      const Found& f = found[i];
      if (f.key >= 0 || f.is_format != format) continue;
      const SourceCall& call = file.calls[i];
      Finding finding = make_finding(Rule::kMissingEnglishKey, path, f.piece_line, f.piece_column,
                                     file.key_of(call, english));
      finding.file_line = f.line;
      finding.file_column = f.column;
      const size_t key_start = line_starts[i] + (size_t)f.column - 1;
      finding.utf16_column =
          units_between(bytes, line_starts[i], key_start, PositionEncoding::kUtf16) + 1;
      file.findings.push_back({finding, {{call.line, call.start}, {call.line, call.end}}});
    }
  }
  return file;
}

}  // namespace locale_keys::lsp
