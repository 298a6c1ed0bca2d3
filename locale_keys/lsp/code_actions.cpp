#include "lsp/code_actions.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "base/utf8.h"
#include "edit/placement.h"
#include "edit/write_safety.h"
#include "fix/plan.h"
#include "lint/lint.h"
#include "locale_keys_core/key_set.h"
#include "locale_keys_core/locale_format.h"
#include "lsp/jsonrpc.h"
#include "lsp/project_root.h"
#include "lsp/protocol.h"
#include "lsp/workspace_edit.h"
#include "text/suggest.h"

namespace locale_keys::lsp {

using nlohmann::json;

namespace {

bool is_utf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = utf8_sequence_length(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

bool before(Position a, Position b) {
  return a.line != b.line ? a.line < b.line : a.character < b.character;
}

// True if `a` and `b` share a position, their ends included.
bool touches(const Range& a, const Range& b) {
  return !before(a.end, b.start) && !before(b.end, a.start);
}

// True unless the params' context.only leaves quick fixes out.
bool wants_quick_fixes(const json& params) {
  const json* only = nullptr;
  if (params.contains("context") && params["context"].is_object() &&
      params["context"].contains("only"))
    only = &params["context"]["only"];
  if (!only || !only->is_array()) return true;
  for (const json& kind : *only)
    if (kind.is_string() && (kind == "quickfix" || kind == "")) return true;
  return false;
}

// The diagnostics of the params' context whose code is `rule`'s, and
// whose range is `range` when given.
json client_diagnostics(const json& params, Rule rule, const std::optional<Range>& range) {
  json found = json::array();
  if (!params.contains("context") || !params["context"].is_object()) return found;
  const json& context = params["context"];
  if (!context.contains("diagnostics") || !context["diagnostics"].is_array()) return found;
  for (const json& d : context["diagnostics"]) {
    if (!d.is_object() || d.value("source", json()) != "locale_keys" ||
        d.value("code", json()) != rule_info(rule).id)
      continue;
    if (range && d.value("range", json()) != range_json(*range)) continue;
    found.push_back(d);
  }
  return found;
}

json quick_fix(const std::string& title, const json& diagnostics, const WorkspaceEdit& edit,
               bool preferred) {
  json action = {{"title", title},
                 {"kind", "quickfix"},
                 {"diagnostics", diagnostics},
                 {"edit", edit.result()}};
  if (preferred) action["isPreferred"] = true;
  return action;
}

// English as it is now: its text (nullopt when it cannot be read) and its
// document.
struct English {
  std::optional<FileText> file;
  LocaleDocument doc;
  std::vector<std::string> keys;
};

English read_english(const Requests& requests) {
  English english;
  english.file = requests.file(kEnglishPath);
  english.doc.path = kEnglishPath;
  if (english.file) {
    english.doc.bytes = english.file->text;
    parse_locale_document(english.doc.bytes, &english.doc);
    english.keys = english.doc.keys();
  }
  return english;
}

// The edit that adds an entry of `key` with an empty value line to
// English: the key comes last in English's order, so the entry goes after
// the entry of English's last key, as fix places entries.
FileEdits add_to_english(const English& english, const std::string& key) {
  FileEdits edits;
  edits.eol = line_ending_of(english.file->text);
  std::unordered_map<std::string, size_t> present;
  for (const LocaleEntry& e : english.doc.entries) present.emplace(e.key, e.end);
  std::vector<std::string> order = english.keys;
  order.push_back(key);
  insert_missing_entries(
      order, present, english.doc.first_entry,
      [&](const std::string& k) { return "[" + k + "]" + edits.eol + edits.eol; }, &edits);
  return edits;
}

// The fixes for the calls in the source `file` whose keys English lacks.
void source_fixes(const Requests& requests, const FileText& file, const Range& range,
                  const json& params, bool document_changes, json* actions) {
  const English english = read_english(requests);
  const size_t loaded = std::min(english.keys.size(), (size_t)kMaxKeys);
  const std::unordered_set<std::string> in_english(english.keys.begin(),
                                                   english.keys.begin() + (long)loaded);
  KeySuggester suggester(english.keys);
  // English outside the project (a link, or a linked locales directory) is
  // no file fix would change: no key is offered for it.
  const bool english_inside = outside_project(kEnglishPath, real_path(".")).empty();
  std::set<std::string> offered;  // keys already offered for English
  for (const SourceCall& call : find_source_calls(file.text, requests.encoding())) {
    if (!touches(call.key_range, range) || in_english.count(call.key)) continue;
    // The diagnostic as the client has it, else as lint makes it.
    Finding finding = make_finding(Rule::kMissingEnglishKey, file.path, 0, 0, call.key);
    if (english.file) add_suggestion(suggester, &finding);
    json diagnostics = client_diagnostics(params, Rule::kMissingEnglishKey, call.key_range);
    if (diagnostics.empty()) diagnostics.push_back(diagnostic_json({finding, call.key_range}));

    if (finding.suggestion && is_utf8(*finding.suggestion)) {
      WorkspaceEdit edit(document_changes);
      edit.add(file, {{call.key_range, *finding.suggestion}});
      actions->push_back(
          quick_fix("Replace with [" + *finding.suggestion + "]", diagnostics, edit, true));
    }
    // A literal longer than a key is cut: its entry would be a guess.
    const bool whole = call.key_end - call.key_begin == call.key.size();
    if (english.file && whole && new_key_problem(call.key).empty() && is_utf8(call.key) &&
        content_refusal(english.doc, (int)english.keys.size() + 1).empty() &&
        english_inside && offered.insert(call.key).second) {
      WorkspaceEdit edit(document_changes);
      edit.add(*english.file, text_edits(english.file->text, add_to_english(english, call.key),
                                         requests.encoding()));
      actions->push_back(
          quick_fix("Add [" + call.key + "] to " + kEnglishPath, diagnostics, edit, false));
    }
  }
}

// The fix for a translation that lacks English keys: what fix
// --add-missing does to it, offered where fix would make it.
void translation_fix(const Requests& requests, const FileText& file, const json& params,
                     bool document_changes, json* actions) {
  const English english = read_english(requests);
  // fix refuses while English does not load as the test loads it, or has
  // no keys.
  if (!english.file || english.keys.empty() || english.keys.size() > (size_t)kMaxKeys) return;
  for (const LocaleEntry& e : english.doc.entries)
    if (e.values.empty()) return;
  LocaleDocument translation;
  translation.path = file.path;
  translation.bytes = file.text;
  parse_locale_document(translation.bytes, &translation);
  FixActions add;
  add.add_missing = true;
  const FilePlan plan = plan_translation(translation, english.doc, english.keys, {}, add);
  if (plan.added == 0 || !content_refusal(translation, plan.keys_after).empty()) return;
  // Nor where fix would refuse a file outside the project (a link, or a
  // linked locales directory).
  if (!outside_project(file.path, real_path(".")).empty()) return;
  const std::vector<TextEdit> edits = text_edits(file.text, plan.edits, requests.encoding());
  // A text that is not UTF-8 would arrive changed (the protocol's strings
  // are UTF-8): no edit rather than a wrong one.
  for (const TextEdit& e : edits)
    if (!is_utf8(e.new_text)) return;

  json diagnostics = client_diagnostics(params, Rule::kMissingTranslation, std::nullopt);
  if (diagnostics.empty() && requests.model())
    for (const Diagnostic* d : requests.model()->diagnostics(file.path))
      if (d->finding.rule == Rule::kMissingTranslation) diagnostics.push_back(diagnostic_json(*d));
  WorkspaceEdit edit(document_changes);
  edit.add(file, edits);
  const std::string title =
      plan.added == 1 ? "Add the missing key to " + file.path
                      : "Add the " + std::to_string(plan.added) + " missing keys to " + file.path;
  actions->push_back(quick_fix(title, diagnostics, edit, true));
}

}  // namespace

json code_action_request(const Requests& requests, const json& params, bool document_changes) {
  if (!params.is_object() || !params.contains("range"))
    throw RpcError(error_code::kInvalidParams, "the params have no range");
  const Range range = read_range(params["range"]);
  json actions = json::array();
  std::optional<FileText> file = requests.document(params);
  if (!file || !wants_quick_fixes(params)) return actions;
  switch (project_file_kind(file->path)) {
    case ProjectFile::kSource:
      source_fixes(requests, *file, range, params, document_changes, &actions);
      break;
    case ProjectFile::kTranslation:
      translation_fix(requests, *file, params, document_changes, &actions);
      break;
    default:
      break;
  }
  return actions;
}

}  // namespace locale_keys::lsp
