#include "lsp/completion.h"

#include <stdio.h>

#include <unordered_set>

#include "base/utf8.h"
#include "lsp/key_at.h"
#include "lsp/project_root.h"
#include "lsp/protocol.h"

namespace locale_keys::lsp {

using nlohmann::json;

namespace {

// The most items a list holds; with more keys that match, the list says it
// is incomplete and the client asks again as more is typed. (All 1,900 keys
// of the bench tree took 27 ms to send and read.)
constexpr size_t kMaxItems = 100;

// True if `text` is valid UTF-8 without control characters: what a client
// can insert as it is.
bool insertable(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    size_t len = utf8_sequence_length(text, i);
    if (len == 0 || (unsigned char)text[i] < 0x20 || text[i] == 0x7f) return false;
    i += len;
  }
  return true;
}

// A value's lines as one line.
std::string one_line(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& line : values) text += (text.empty() ? "" : " ") + line;
  return text;
}

}  // namespace

json complete_key(const ProjectModel& model, const std::string& text, Position pos) {
  std::optional<TypedKey> typed = typed_key(text, pos, model.encoding());
  if (!typed) return nullptr;
  json items = json::array();
  bool incomplete = false;
  const LocaleText* english = model.english();
  if (english && english->document()) {
    std::unordered_set<std::string> seen;
    for (const LocaleEntry& e : english->document()->entries) {
      if (e.key.compare(0, typed->prefix.size(), typed->prefix) != 0 || seen.count(e.key) ||
          !insertable(e.key))
        continue;
      if (seen.size() == kMaxItems) {
        incomplete = true;
        break;
      }
      seen.insert(e.key);
      char order[16];
      snprintf(order, sizeof order, "%08zu", seen.size());
      items.push_back({{"label", e.key},
                       {"kind", 21},  // Constant
                       {"detail", e.values.empty() ? "(no value)" : one_line(e.values)},
                       {"sortText", order},
                       {"textEdit", {{"range", range_json(typed->range)}, {"newText", e.key}}}});
    }
  }
  return {{"isIncomplete", incomplete}, {"items", items}};
}

json completion_request(const Requests& requests, const json& params) {
  const Position pos = request_position(params);
  std::optional<FileText> file = requests.document(params);
  if (!requests.model() || !file || project_file_kind(file->path) != ProjectFile::kSource) return nullptr;
  return complete_key(*requests.model(), file->text, pos);
}

}  // namespace locale_keys::lsp
