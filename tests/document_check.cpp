#include "document_check.h"

#include <string>
#include <vector>

#include "document/locale_document.h"
#include "locale_keys_core/check_run.h"
#include "locale_keys_core/findings.h"
#include "locale_keys_core/locale_file.h"

namespace {

struct Seen {
  std::vector<std::string> no_value;  // "line key" of each no-value finding
  int open_failed = 0;
};

void Collect(const finding* f, void* context) {
  auto* seen = static_cast<Seen*>(context);
  if (f->rule == kRuleNoValue)
    seen->no_value.push_back(std::to_string(f->line) + " " + std::string(f->key, f->key_len));
  if (f->rule == kRuleOpenFailed) seen->open_failed++;
}

}  // namespace

std::string CompareDocumentWithLoader(const std::string& path) {
  static check_run* run = check_run_new(stderr);
  const key_set& set = run->english;
  Seen seen;
  run->sink.handler = Collect;
  run->sink.context = &seen;
  load_locale_keys(run, path.c_str(), &run->english);

  locale_keys::LocaleDocument doc;
  bool opened = locale_keys::read_locale_document(path, &doc);
  if (opened != (seen.open_failed == 0)) return "open: document " + std::to_string(opened);
  std::vector<std::string> keys = doc.keys();
  if (keys.size() > (size_t)kMaxKeys) keys.resize(kMaxKeys);
  if ((int)keys.size() != set.count)
    return "key count: document " + std::to_string(keys.size()) + ", loader " +
           std::to_string(set.count);
  for (int i = 0; i < set.count; i++)
    if (keys[(size_t)i] != keys_at(&set, i)) return "key " + std::to_string(i) + ": " + keys[(size_t)i];
  std::vector<std::string> no_value;
  for (const auto& e : doc.entries)
    if (e.values.empty()) no_value.push_back(std::to_string(e.line) + " " + e.key);
  if (no_value != seen.no_value) {
    std::string out = "entries without value differ:\n document:";
    for (const auto& s : no_value) out += " [" + s + "]";
    out += "\n loader:";
    for (const auto& s : seen.no_value) out += " [" + s + "]";
    return out;
  }
  // The entries tile the file from the first header to the end.
  size_t at = doc.first_entry;
  for (const auto& e : doc.entries) {
    if (e.begin != at || e.end < e.begin) return "entry ranges do not tile the file";
    at = e.end;
  }
  if (at != doc.bytes.size()) return "the last entry does not end the file";
  return "";
}
