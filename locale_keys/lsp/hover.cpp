#include "lsp/hover.h"

#include <string.h>

#include "lsp/key_at.h"
#include "lsp/protocol.h"

namespace locale_keys::lsp {

using nlohmann::json;

namespace {

// `text` with Markdown's marks escaped, to show as it is.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (strchr("\\`*_[]<>|#&", c) && c != '\0') out += '\\';
    out += c;
  }
  return out;
}

// A value line after the first, escaped: it starts a line of the item, so
// a mark that would begin a list, a heading's underline or a code fence
// there is escaped too.
std::string escaped_line(const std::string& text) {
  std::string out = escaped(text);
  size_t at = out.find_first_not_of(" \t");
  if (at == std::string::npos) return out;
  size_t digits = at;
  while (digits < out.size() && digits - at < 9 && out[digits] >= '0' && out[digits] <= '9') digits++;
  if (digits > at && digits < out.size() && (out[digits] == '.' || out[digits] == ')'))
    out.insert(digits, 1, '\\');
  else if (strchr("-+=~", out[at]) && out[at] != '\0')
    out.insert(at, 1, '\\');
  return out;
}

// `key` as inline code.
std::string code(const std::string& key) {
  const std::string fence = key.find('`') == std::string::npos ? "`" : "`` ";
  const std::string close = fence == "`" ? "`" : " ``";
  return fence + key + close;
}

// One list item: the language and the text of its first entry of `key`.
std::string item(const std::string& language, const LocaleText* file, const std::string& key) {
  std::string line = "- **" + escaped(language) + "**: ";
  std::vector<const LocaleText::Entry*> entries = file ? file->find(key) : std::vector<const LocaleText::Entry*>();
  if (entries.empty()) return line + "*lacks the key*\n";
  std::vector<std::string> values = file->values_of(*entries[0]);
  if (values.empty()) return line + "*has no value*\n";
  for (size_t i = 0; i < values.size(); i++) line += i ? "  \n  " + escaped_line(values[i]) : escaped(values[i]);
  return line + "\n";
}

}  // namespace

std::string key_markdown(const ProjectModel& model, const std::string& key) {
  std::string markdown = code(key) + "\n\n" + item("en", model.english(), key);
  for (const auto& [path, text] : model.translations()) {
    const std::string name = path.substr(path.rfind('/') + 1);
    markdown += item(name.substr(0, name.size() - 4), text.get(), key);
  }
  return markdown;
}

json hover_request(const Requests& requests, const json& params) {
  std::optional<KeyAt> at = key_at_request(requests, params);
  if (!at || !requests.model()->english()) return nullptr;
  return {{"contents", {{"kind", "markdown"}, {"value", key_markdown(*requests.model(), at->key)}}},
          {"range", range_json(at->range)}};
}

}  // namespace locale_keys::lsp
