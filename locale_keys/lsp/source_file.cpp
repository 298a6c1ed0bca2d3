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
  int slot;                            // English slot, or -1
  bool is_format;
  std::string key;  // kept where English lacks it, or when every key is asked for
};

struct Collect {
  const key_set* english;
  bool every_key;
  std::vector<Found>* found;
};

void take_call(const locale_call* call, void* context) {
  Collect* collect = static_cast<Collect*>(context);
  const int slot = keys_find_hashed(collect->english, call->key, call->key_len,
                                    keys_hash(call->key, call->key_len));
  collect->found->push_back({call->line, call->column, call->piece_line, call->piece_column, slot,
                             call->is_format != 0,
                             slot < 0 || collect->every_key ? std::string(call->key, call->key_len)
                                                            : std::string()});
}

// Fills *found with the calls in `bytes`.
void find(const std::string& bytes, const key_set& english, bool every_key, std::vector<Found>* found) {
  found->clear();
  Collect collect{&english, every_key, found};
  find_locale_calls(bytes.data(), bytes.size(), take_call, &collect);
}

// True if `text` holds a carriage return that no line feed follows: the
// protocol ends a line there, the test does not.
bool has_lone_cr(const std::string& text) {
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); (p = (const char*)memchr(p, '\r', (size_t)(end - p))); p++)
    if (p + 1 == end || p[1] != '\n') return true;
  return false;
}

// Places the keys of calls, taken in order of position, as the client
// counts positions.
class KeyPlacer {
 public:
  KeyPlacer(const std::string& bytes, PositionEncoding encoding) : bytes_(bytes), encoding_(encoding) {
    // The protocol's lines are the test's physical lines unless a lone
    // carriage return ends a line for the one and not for the other.
    if (has_lone_cr(bytes)) lines_ = std::make_unique<TextLines>(bytes, encoding);
  }

  // The range of the key of `f`, which lies at or after the last placed;
  // its byte offsets in *begin and *end when given.
  Range place(const Found& f, size_t* begin = nullptr, size_t* end = nullptr) {
    for (; line_ < f.line; line_++) line_start_ = bytes_.find('\n', line_start_) + 1;
    const size_t key_start = line_start_ + (size_t)f.column - 1;
    // The key ends at the next double quote, on the piece that holds it.
    size_t close = bytes_.find('"', key_start);
    if (close == std::string::npos) close = bytes_.size();
    if (begin) *begin = key_start;
    if (end) *end = close;
    if (lines_) return {lines_->position(key_start), lines_->position(close)};
    const uint32_t line = (uint32_t)(f.line - 1);
    const uint32_t start = units_between(bytes_, line_start_, key_start, encoding_);
    return {{line, start}, {line, start + units_between(bytes_, key_start, close, encoding_)}};
  }

  // The column of the key placed last in UTF-16 code units, from 1.
  long long utf16_column(const Found& f) const {
    return units_between(bytes_, line_start_, line_start_ + (size_t)f.column - 1, PositionEncoding::kUtf16) + 1;
  }

 private:
  const std::string& bytes_;
  PositionEncoding encoding_;
  std::unique_ptr<TextLines> lines_;
  long long line_ = 1;
  size_t line_start_ = 0;
};

}  // namespace

bool SourceFile::uses(int slot) const {
  auto it = std::lower_bound(keys.begin(), keys.end(), (uint16_t)slot,
                             [](uint16_t k, uint16_t s) { return (k & ~kFormatUse) < s; });
  return it != keys.end() && (*it & ~kFormatUse) == slot;
}

int english_slot(const key_set& english, const std::string& key) {
  const size_t len = std::min(key.size(), (size_t)kMaxKeyBytes);
  return keys_find_hashed(&english, key.data(), len, keys_hash(key.data(), len));
}

SourceFile scan_source(const std::string& path, const std::string& bytes, const key_set& english,
                       PositionEncoding encoding) {
  SourceFile file;
  // Scratch of the thread's own: the scans of a whole tree on threads then
  // leave behind only what they keep, close together.
  thread_local std::vector<Found> found;
  thread_local std::vector<uint16_t> keys;
  find(bytes, english, false, &found);
  if (found.empty()) return file;

  keys.clear();
  std::vector<std::pair<size_t, Diagnostic>> missing;  // by index in `found`
  KeyPlacer placer(bytes, encoding);
  for (size_t i = 0; i < found.size(); i++) {
    const Found& f = found[i];
    if (f.slot >= 0) {
      keys.push_back((uint16_t)(f.slot | (f.is_format ? kFormatUse : 0)));
      continue;
    }
    Diagnostic d{make_finding(Rule::kMissingEnglishKey, path, f.piece_line, f.piece_column, f.key),
                 placer.place(f)};
    d.finding.file_line = f.line;
    d.finding.file_column = f.column;
    d.finding.utf16_column = placer.utf16_column(f);
    missing.emplace_back(i, std::move(d));
  }
  // Each key once, with kFormatUse where any of its calls is a format call.
  std::sort(keys.begin(), keys.end(),
            [](uint16_t a, uint16_t b) { return (a & ~kFormatUse) < (b & ~kFormatUse); });
  size_t distinct = 0;
  for (size_t i = 0; i < keys.size(); i++) {
    if (distinct > 0 && (keys[distinct - 1] & ~kFormatUse) == (keys[i] & ~kFormatUse))
      keys[distinct - 1] |= keys[i];
    else
      keys[distinct++] = keys[i];
  }
  file.keys.assign(keys.begin(), keys.begin() + (long)distinct);
  // The findings in the order the test reports them.
  for (bool format : {false, true})
    for (auto& [i, d] : missing)
      if (found[i].is_format == format) file.findings.push_back(std::move(d));
  if (found.capacity() > 4096) std::vector<Found>().swap(found);  // a huge file's scratch goes
  if (keys.capacity() > 4096) std::vector<uint16_t>().swap(keys);
  return file;
}

std::vector<SourceCall> find_source_calls(const std::string& bytes, const key_set& english,
                                          PositionEncoding encoding) {
  std::vector<SourceCall> calls;
  std::vector<Found> found;
  find(bytes, english, true, &found);
  KeyPlacer placer(bytes, encoding);
  for (Found& f : found) {
    SourceCall call;
    call.key_range = placer.place(f, &call.key_begin, &call.key_end);
    call.key = std::move(f.key);
    call.slot = f.slot;
    call.is_format = f.is_format;
    calls.push_back(std::move(call));
  }
  return calls;
}

std::vector<SourceCall> find_source_calls(const std::string& bytes, PositionEncoding encoding) {
  static const key_set no_keys{};
  return find_source_calls(bytes, no_keys, encoding);
}

}  // namespace locale_keys::lsp
