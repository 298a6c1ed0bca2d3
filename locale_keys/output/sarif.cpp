#include "output/sarif.h"

#include "output/utf8.h"

#include <stdio.h>

#include <map>
#include <nlohmann/json.hpp>

namespace locale_keys {

using ordered_json = nlohmann::ordered_json;

namespace {

const char kSchema[] = "https://json.schemastore.org/sarif-2.1.0.json";

// Source line pieces are this long at most, as the test reads them.
const size_t kPieceBytes = 2047;

// The UTF-16 code units the first `bytes` bytes of `text` make: a valid
// UTF-8 sequence counts as its code point does (2 past U+FFFF), any other
// byte as one U+FFFD.
long long utf16_units(const std::string& text, size_t bytes) {
  long long units = 0;
  for (size_t i = 0; i < bytes && i < text.size();) {
    size_t len = utf8_sequence_length(text, i);
    units += len == 4 ? 2 : 1;
    i += len > 0 ? len : 1;
  }
  return units;
}

// Turns byte columns into the UTF-16 columns SARIF counts, reading each
// reported line piece of a file once. Where the file cannot be read (any
// more), the byte column stands.
class ColumnMap {
 public:
  long long column(const std::string& path, long long line, long long byte_column) {
    auto it = pieces_.find(path);
    if (it == pieces_.end()) it = pieces_.emplace(path, read_pieces(path)).first;
    if (line < 1 || (size_t)line > it->second.size()) return byte_column;
    return utf16_units(it->second[(size_t)line - 1], (size_t)byte_column - 1) + 1;
  }

 private:
  static std::vector<std::string> read_pieces(const std::string& path) {
    std::vector<std::string> pieces;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return pieces;
    std::string text;
    char buffer[1 << 16];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    fclose(f);
    for (size_t at = 0; at < text.size();) {
      size_t limit = text.size() - at < kPieceBytes ? text.size() - at : kPieceBytes;
      size_t nl = text.find('\n', at);
      size_t len = nl != std::string::npos && nl < at + limit ? nl - at + 1 : limit;
      pieces.push_back(text.substr(at, len));
      at += len;
    }
    return pieces;
  }
  std::map<std::string, std::vector<std::string>> pieces_;
};

const char* sarif_level(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

ordered_json rule_descriptor(const Rule& rule) {
  ordered_json r;
  r["id"] = rule.id;
  r["name"] = rule.name;
  r["shortDescription"] = {{"text", rule.short_text}};
  r["fullDescription"] = {{"text", rule.help}};
  r["help"] = {{"text", rule.help}};
  r["defaultConfiguration"] = {{"level", sarif_level(rule.severity)}};
  r["properties"] = {{"tags", {"i18n", "translations"}},
                     {"precision", "very-high"},
                     {"problem.severity", severity_name(rule.severity)}};
  return r;
}

ordered_json result(const Finding& f, int rule_index, ColumnMap* columns) {
  ordered_json region;
  region["startLine"] = f.line > 0 ? f.line : 1;
  if (f.line > 0 && f.column > 0) region["startColumn"] = columns->column(f.path, f.line, f.column);
  ordered_json location;
  location["physicalLocation"] = {
      {"artifactLocation", {{"uri", path_uri(f.path)}, {"uriBaseId", "%SRCROOT%"}}},
      {"region", region}};
  ordered_json r;
  r["ruleId"] = f.rule;
  if (rule_index >= 0) r["ruleIndex"] = rule_index;
  r["level"] = sarif_level(f.severity);
  std::string text = f.message;
  if (!text.empty() && text.back() != '.' && text.back() != '?') text += '.';
  r["message"] = {{"text", text}};
  r["locations"] = ordered_json::array({location});
  return r;
}

}  // namespace

std::string sarif_log(const ToolInfo& tool, const std::vector<Finding>& findings) {
  std::map<std::string, int> rule_index;
  ordered_json rules = ordered_json::array();
  for (const Rule& rule : tool.rules) {
    rule_index[rule.id] = (int)rules.size();
    rules.push_back(rule_descriptor(rule));
  }
  ordered_json results = ordered_json::array();
  ColumnMap columns;
  for (const Finding& f : findings) {
    auto it = rule_index.find(f.rule);
    results.push_back(result(f, it == rule_index.end() ? -1 : it->second, &columns));
  }
  ordered_json driver;
  driver["name"] = tool.name;
  driver["version"] = tool.version;
  driver["semanticVersion"] = tool.version;
  driver["rules"] = rules;
  ordered_json run;
  run["tool"] = {{"driver", driver}};
  run["columnKind"] = "utf16CodeUnits";
  run["results"] = results;
  ordered_json log;
  log["$schema"] = kSchema;
  log["version"] = "2.1.0";
  log["runs"] = ordered_json::array({run});
  return log.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace locale_keys
