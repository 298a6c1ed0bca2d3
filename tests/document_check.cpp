#include "document_check.h"

#include <stdio.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "document/locale_document.h"
#include "edit/placement.h"
#include "history/key_texts.h"
#include "locale_keys_core/check_run.h"
#include "locale_keys_core/findings.h"
#include "locale_keys_core/locale_file.h"
#include "project/positions.h"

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

// The offset of each piece of the file at `path` as fgets cuts it: the
// plain model of the one splitter.
std::vector<size_t> FgetsPieceStarts(const std::string& path) {
  std::vector<size_t> starts;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return starts;
  char buf[kLocalePieceBytes + 1];
  for (long at = 0; fgets(buf, sizeof buf, f); at = ftell(f)) starts.push_back((size_t)at);
  fclose(f);
  return starts;
}

// The position map (project/positions.h), the fix planner's reading of
// lines (edit/placement.h) and the history's reading of texts
// (history/key_texts.h) cut the document's bytes with the one splitter:
// each must agree with fgets's pieces and with the document's lines.
std::string CompareSplitterUsers(const std::string& path, const locale_keys::LocaleDocument& doc) {
  const std::vector<size_t> starts = FgetsPieceStarts(path);
  const std::string& bytes = doc.bytes;
  // Every piece, located: its physical line, and its first byte's column.
  std::vector<locale_keys::Finding> findings(starts.size());
  for (size_t k = 0; k < starts.size(); k++) {
    findings[k].rule = locale_keys::Rule::kNoValue;
    findings[k].path = path;
    findings[k].line = (long long)k + 1;
    findings[k].column = 1;
  }
  locale_keys::locate_findings(&findings, [&](const std::string&, std::string*) { return &bytes; });
  long long line = 1;
  size_t line_start = 0, at = 0;
  for (size_t k = 0; k < starts.size(); k++) {
    for (; at < starts[k]; at++)
      if (bytes[at] == '\n') {
        line++;
        line_start = at + 1;
      }
    if (findings[k].file_line != line || findings[k].file_column != (long long)(starts[k] - line_start) + 1)
      return "piece " + std::to_string(k + 1) + " located at " + std::to_string(findings[k].file_line) +
             ":" + std::to_string(findings[k].file_column) + ", not " + std::to_string(line) + ":" +
             std::to_string(starts[k] - line_start + 1);
  }
  // A physical line of an entry's body holds a value for the planner
  // exactly when one of its pieces is a value line of the document.
  std::set<long long> value_pieces;
  for (const auto& e : doc.entries) value_pieces.insert(e.value_lines.begin(), e.value_lines.end());
  for (const auto& e : doc.entries) {
    size_t first_body = bytes.find('\n', e.begin);
    for (size_t begin = first_body == std::string::npos ? e.end : first_body + 1; begin < e.end;) {
      size_t nl = bytes.find('\n', begin);
      size_t end = nl == std::string::npos || nl >= e.end ? e.end : nl + 1;
      bool value = false;
      for (size_t k = std::lower_bound(starts.begin(), starts.end(), begin) - starts.begin();
           k < starts.size() && starts[k] < end; k++)
        value |= value_pieces.count((long long)k + 1) > 0;
      if (locale_keys::line_holds_value(bytes.substr(begin, end - begin)) != value)
        return "the line at byte " + std::to_string(begin) + " holds a value for the planner: " +
               std::to_string(!value);
      begin = end;
    }
  }
  // The history's fast reading of a version sees the document's texts: the
  // first entry's value lines of each key, in order of first appearance.
  const locale_keys::KeyTexts fast = locale_keys::KeyTexts::parse(bytes);
  const locale_keys::KeyTexts read(doc);
  if (fast.pairs() != read.pairs()) return "the history's texts differ from the document's";
  return "";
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
  return CompareSplitterUsers(path, doc);
}
