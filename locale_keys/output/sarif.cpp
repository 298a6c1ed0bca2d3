/*
 * Builds one SARIF log with a single run from the tool's description and its located findings. The
 * rules are turned into descriptors first, and their positions are recorded in a map; each finding
 * then becomes a result that refers back to its rule by that position. The tree is put together in
 * an ordered JSON type, so members appear in the order they are assigned.
 */
#include "output/sarif.h"

#include <map>
#include <nlohmann/json.hpp>

namespace locale_keys {

using ordered_json = nlohmann::ordered_json;

namespace {

const char kSchema[] = "https://json.schemastore.org/sarif-2.1.0.json";

const char* sarif_level(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

ordered_json rule_descriptor(const RuleInfo& rule) {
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

// A rule_index of -1 means the tool's list lacks the rule; the result then names it by ruleId
// alone.
ordered_json result(const Finding& f, int rule_index) {
  ordered_json region;
  region["startLine"] = f.file_line > 0 ? f.file_line : 1;
  if (f.file_line > 0 && f.utf16_column > 0) region["startColumn"] = f.utf16_column;
  ordered_json location;
  location["physicalLocation"] = {
      {"artifactLocation", {{"uri", path_uri(f.path)}, {"uriBaseId", "%SRCROOT%"}}},
      {"region", region}};
  ordered_json r;
  r["ruleId"] = rule_info(f.rule).id;
  if (rule_index >= 0) r["ruleIndex"] = rule_index;
  r["level"] = sarif_level(f.severity);
  std::string text = f.message;
  // Closes the message as a sentence: "Key missing" becomes "Key missing.", while an empty text or
  // one ending in a period or question mark stays as it is.
  if (!text.empty() && text.back() != '.' && text.back() != '?') text += '.';
  r["message"] = {{"text", text}};
  r["locations"] = ordered_json::array({location});
  for (const auto& [name, value] : f.fields)
    r["properties"][name] = value ? ordered_json(*value) : ordered_json(nullptr);
  return r;
}

}  // namespace

std::string sarif_log(const ToolInfo& tool, const std::vector<Finding>& findings) {
  std::map<Rule, int> rule_index;
  ordered_json rules = ordered_json::array();
  for (Rule rule : tool.rules) {
    // Taken before the push, so the size equals the index the descriptor is about to get.
    rule_index[rule] = (int)rules.size();
    rules.push_back(rule_descriptor(rule_info(rule)));
  }
  ordered_json results = ordered_json::array();
  for (const Finding& f : findings) {
    auto it = rule_index.find(f.rule);
    results.push_back(result(f, it == rule_index.end() ? -1 : it->second));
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
  // With the replace handler a path or message that is not UTF-8 still gets written; the default
  // handler would throw.
  return log.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace locale_keys
