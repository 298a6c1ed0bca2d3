#include "lint/lint.h"

#include <stdio.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "document/locale_document.h"
#include "exit_status.h"
#include "history/outdated_check.h"
#include "locale_keys_core/test_run.h"
#include "text/printf_format.h"
#include "text/suggest.h"

namespace locale_keys {

namespace {

std::string bracketed(const std::string& key) { return "[" + key + "]"; }

// What one lint run has found so far.
struct LintRun {
  std::vector<Finding> findings;            // the test's, then lint's
  std::unique_ptr<KeySuggester> suggester;  // over the English file's keys

  void add(const Finding& f) { findings.push_back(f); }

  // A finding of `rule` about `key` at `line` and `column` (as the test
  // counts them), with the rule's message filled with `detail`.
  void add(Rule rule, const std::string& path, long long line, long long column,
           const std::string& key, const std::string& detail = "") {
    add(make_finding(rule, path, line, column, key, detail));
  }

  // Adds "did you mean" to a message, and the suggestion to the finding.
  void suggest(Finding* f) {
    if (suggester) add_suggestion(*suggester, f);
  }
};

// What the translations are compared with.
struct English {
  std::unordered_set<std::string> keys;             // every key of the English file
  std::unordered_set<std::string> format_keys;      // English keys passed to FormatLocaleText
  std::unordered_map<std::string, CFormat> formats;  // their valid English formats
};

// Lints the entries of one document: repeated keys, keys English lacks
// (translations only), and the formats of keys passed to FormatLocaleText.
void lint_document(LintRun* run, const LocaleDocument& doc, English* english, bool is_english) {
  std::unordered_map<std::string, long long> first_line;
  for (const LocaleEntry& e : doc.entries) {
    auto seen = first_line.emplace(e.key, e.line);
    if (!seen.second)
      run->add(Rule::kDuplicateKey, doc.path, e.line, 0, e.key, std::to_string(seen.first->second));
    if (!is_english && !english->keys.count(e.key)) {
      Finding f = make_finding(Rule::kStaleKey, doc.path, e.line, 0, e.key);
      run->suggest(&f);
      run->add(f);
    }
    if (e.values.empty() || !english->format_keys.count(e.key)) continue;
    CFormat format = parse_c_format_lines(e.values);
    // A conversion's place: its value line, and its column there (a value
    // line's text starts its piece). Without one, the first value line.
    auto line_of = [&e](const FormatPosition* p) { return e.value_lines[p ? p->line : 0]; };
    auto column_of = [](const FormatPosition* p) { return p ? (long long)p->offset + 1 : 0; };
    if (!format.valid) {
      const FormatPosition* at = format.error_at ? &*format.error_at : nullptr;
      run->add(Rule::kFormatInvalid, doc.path, line_of(at), column_of(at), e.key, format.error);
      continue;
    }
    if (format.writes_memory)
      run->add(Rule::kFormatUnsafe, doc.path, line_of(&format.unsafe_at),
               column_of(&format.unsafe_at), e.key, format.unsafe_conversion);
    if (is_english) {
      english->formats.emplace(e.key, format);  // the first valid entry is the reference
      continue;
    }
    auto reference = english->formats.find(e.key);
    if (reference == english->formats.end()) continue;
    size_t argument = 0;
    std::string difference = format_difference(reference->second, format, &argument);
    if (difference.empty()) continue;
    // The translation's conversion of that argument; where it has none, its
    // first value line.
    const FormatPosition* at =
        argument < format.arguments.size() ? &format.arguments[argument].at : nullptr;
    run->add(Rule::kFormatMismatch, doc.path, line_of(at), column_of(at), e.key, difference);
  }
}

// The checks that need values, after the test's checks got through.
void lint_values(LintRun* run, const ProjectView& view) {
  if (view.english_keys().count == 0) {
    // The test passes such a project as long as no call passes a key.
    run->add(make_finding(Rule::kEnglishEmpty, kEnglishPath, 0, 0, std::nullopt));
  }
  English english;
  for (const LocaleEntry& e : view.english().entries) english.keys.insert(e.key);
  english.format_keys = view.format_keys();
  lint_document(run, view.english(), &english, true);

  // The translations, as the test selects and orders them: each one's
  // entries, then those the history finds outdated.
  for (const TranslationView& t : view.translations()) {
    if (!t.readable) continue;
    lint_document(run, t.document(), &english, false);
    for (const OutdatedEntry& entry : view.outdated(t.path)) {
      Finding f = make_finding(Rule::kOutdatedTranslation, t.path, entry.line, 0, entry.key,
                               outdated_detail(entry));
      f.fields = outdated_fields(entry);
      run->add(f);
    }
  }
}

}  // namespace

void add_suggestion(KeySuggester& suggester, Finding* f) {
  if (!f->key) return;
  if (auto near = suggester.nearest(*f->key)) {
    f->suggestion = *near;
    f->message += "; did you mean " + bracketed(*near) + "?";
  }
}

std::vector<Finding> lint_findings(const ProjectView& view) {
  LintRun run;
  if (view.english_readable())
    run.suggester = std::make_unique<KeySuggester>(view.english().keys());
  // The test's findings, with a suggestion where a key is not English.
  for (Finding f : view.findings()) {
    if (f.rule == Rule::kMissingEnglishKey) run.suggest(&f);
    run.add(f);
  }
  const size_t from_test = run.findings.size();
  if (view.reached()) lint_values(&run, view);
  // Lint's own findings are placed apart and moved, not copied, there and
  // back: with a long history the outdated ones alone can be many thousands.
  std::vector<Finding> own(std::make_move_iterator(run.findings.begin() + (long)from_test),
                           std::make_move_iterator(run.findings.end()));
  view.locate(&own);
  std::move(own.begin(), own.end(), run.findings.begin() + (long)from_test);
  return std::move(run.findings);
}

int run_lint(const ProjectView& view, Format format, bool strict) {
  const std::vector<Finding> findings = lint_findings(view);
  // Why the history said nothing, for people: before the findings.
  if (format == Format::kText || format == Format::kGnu)
    for (const std::string& note : view.history_notes()) fprintf(stderr, "%s\n", note.c_str());
  int errors = 0, warnings = 0;
  auto writer = make_writer(format, tool_info(all_rules()), stdout, stderr);
  for (const Finding& f : findings) {
    (f.severity == Severity::kError ? errors : warnings)++;
    writer->add(f);
  }
  writer->finish();

  const int counted = errors + (strict ? warnings : 0);
  if (format == Format::kText && view.reached()) print_verdict_for(counted, stdout, stderr);
  return view.reached() && counted == 0 ? kExitOk : kExitFindings;
}

}  // namespace locale_keys
