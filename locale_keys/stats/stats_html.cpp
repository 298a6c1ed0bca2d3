/*
 * Turns the figures of a project into one HTML page, returned as a string with its styles inline
 * and its bars drawn as SVG. stats_html sorts pointers to the translations, then writes the
 * summary, a table with one row per language and a total, and the keys left in each language. Text
 * from the project goes through html once; stacked_bar and row take their names already escaped,
 * and escaping again there would show entities to the reader. The bars and the legend both read
 * kParts, which keeps their colours and names the same.
 */
#include <stdio.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "base/utf8.h"
#include "stats/stats_report.h"

namespace locale_keys {

namespace {

// `text` with every byte that is not part of valid UTF-8, and every control
// character HTML does not allow (all but tab and newline: C0, DEL, C1),
// replaced by U+FFFD, then escaped for HTML text and attribute values.
std::string html(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char ch = (unsigned char)text[i];
    // Zero means no valid sequence starts here. Only one byte is replaced and skipped, so valid
    // text right after a broken byte is kept.
    size_t len = utf8_sequence_length(text, i);
    if (len == 0) {
      out += "\xef\xbf\xbd";
      i++;
      continue;
    }
    // The named cases are single ASCII bytes, which do not occur inside a longer UTF-8 sequence,
    // so looking at the first byte is enough.
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case '\0': out += "\xef\xbf\xbd"; break;
      default:
        // The C1 controls U+0080 to U+009F are encoded as c2 80 to c2 9f, hence the look at the
        // second byte, which a valid sequence starting with c2 has. The no-break space, c2 a0,
        // passes.
        if ((ch < 0x20 && ch != '\t' && ch != '\n') || ch == 0x7f ||
            (ch == 0xc2 && (unsigned char)text[i + 1] < 0xa0))
          out += "\xef\xbf\xbd";
        else
          out.append(text, i, len);
    }
    i += len;
  }
  return out;
}

// percent_done has already cut its value to whole tenths, so 99.96 arrives as 99.9 and is not
// rounded up to 100.0 here.
std::string number(double value) {
  char buffer[32];
  snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

// A part on the bar's scale of 100 units: 3 of 8 gives "37.500". An empty whole gives "0.000"
// instead of a division by zero. SVG numbers need a dot, so LC_NUMERIC must stay at a locale that
// prints one.
std::string share(long long part, long long whole) {
  char buffer[32];
  snprintf(buffer, sizeof buffer, "%.3f", whole == 0 ? 0.0 : 100.0 * (double)part / (double)whole);
  return buffer;
}

// The five parts of a bar, in drawing order, with their legend: together
// they are every English key.
struct Part {
  const char* name;
  const char* color;
};
// The order must match `values` in stacked_bar, which pairs the two by index.
const Part kParts[] = {{"translated", "#2e9d6a"},
                       {"same as English", "#e0a526"},
                       {"outdated", "#7b61c9"},
                       {"no value", "#d3544b"},
                       {"missing", "#c8ced8"}};

// Draws the bar in a 100 by 10 box that stretches to its cell. With 6 translated, 1 same, 1
// without value and 2 missing, the whole is 10 and the pieces start at 0, 60, 70 and 80. `label`
// goes into an attribute as it is, so the caller must have escaped it.
std::string stacked_bar(const std::string& label, const Figures& f) {
  const long long values[] = {f.translated, f.same_as_english, f.outdated, f.no_value, f.missing};
  // Stale keys are left out: English lacks them, so they are no share of its keys.
  long long whole = f.translated + f.same_as_english + f.outdated + f.no_value + f.missing;
  std::string svg = "<svg class=\"bar\" viewBox=\"0 0 100 10\" preserveAspectRatio=\"none\" "
                    "role=\"img\" aria-label=\"" + label + "\">";
  long long before = 0;
  for (size_t i = 0; i < std::size(kParts); i++) {
    if (values[i] <= 0) continue;
    svg += "<rect x=\"" + share(before, whole) + "\" y=\"0\" width=\"" + share(values[i], whole) +
           "\" height=\"10\" fill=\"" + kParts[i].color + "\"><title>" + kParts[i].name + ": " +
           std::to_string(values[i]) + "</title></rect>";
    // The running sum stays in whole keys, so rounding in one piece does not add up in the next.
    before += values[i];
  }
  return svg + "</svg>";
}

// One row of the table. Each figure carries its heading, which a narrow
// window shows beside it in place of the table's head.
std::string row(const std::string& name, const std::string& title, const Figures& f) {
  // `name` and `title` must be escaped already. An empty title leaves the attribute out, as in the
  // total row, which has no file.
  std::string out = "<tr><td class=\"name\"" + (title.empty() ? "" : " title=\"" + title + "\"") +
                    ">" + name + "</td><td class=\"progress\">" +
                    stacked_bar(name + ": " + number(f.percent) + "% translated", f) +
                    "</td><td class=\"done\">" + number(f.percent) + "%</td>";
  // This order must follow the headings in stats_html's thead, since a cell belongs to its column
  // by position alone.
  const std::pair<const char*, long long> figures[] = {
      {"Translated", f.translated}, {"Same as English", f.same_as_english},
      {"Outdated", f.outdated},     {"No value", f.no_value},
      {"Missing", f.missing},       {"Stale", f.stale}};
  for (const auto& [label, value] : figures)
    out += "<td class=\"figure\" data-label=\"" + std::string(label) + "\">" +
           std::to_string(value) + "</td>";
  return out + "</tr>\n";
}

// With no keys the heading is left out too. Keys come raw and are escaped here; the heading is put
// in as it is.
std::string key_list(const char* heading, const std::vector<std::string>& keys) {
  if (keys.empty()) return "";
  std::string out = "<h4>" + std::string(heading) + " (" + std::to_string(keys.size()) +
                    ")</h4><ul class=\"keys\">";
  for (const std::string& key : keys) out += "<li>" + html(key) + "</li>";
  return out + "</ul>";
}

// What is left for one language: a line that opens on its lists.
std::string left_to_do(const TranslationStats& t) {
  std::string parts;
  // Adds one count, with a comma before all but the first: 3 missing and 1 same give "3 missing, 1
  // same as English". Zero counts are left out.
  auto part = [&](size_t n, const char* what) {
    if (n == 0) return;
    parts += (parts.empty() ? "" : ", ") + std::to_string(n) + " " + what;
  };
  part(t.missing_keys.size(), "missing");
  part(t.no_value_keys.size(), "without value");
  part(t.outdated_keys.size(), "outdated");
  part(t.same_keys.size(), "same as English");
  // Decided before the stale count is added, since stale keys leave no English key undone: a file
  // with only 2 of them reads "complete, 2 stale".
  if (parts.empty()) parts = "<span class=\"complete\">complete</span>";
  part(t.stale_keys.size(), "stale");
  return "<details><summary>" + html(t.language) + "<span class=\"detail\">" + parts +
         "</span></summary>" + key_list("Missing", t.missing_keys) +
         key_list("Without value", t.no_value_keys) +
         key_list("Outdated (English changed since)", t.outdated_keys) +
         key_list("Same as English (not yet translated)", t.same_keys) +
         key_list("Stale (not in English)", t.stale_keys) + "</details>\n";
}

// Wide windows show a table, its cells closer and its bars shorter up to
// 56rem; up to 48rem, each row becomes a block: the name and percent, the
// bar under them, then the figures with their headings, wrapped as the
// width allows. Long names and keys break
// anywhere rather than widen the page.
const char kStyle[] = R"(
:root { color-scheme: light; }
body { font: 15px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans", sans-serif;
       color: #1f2633; background: #f6f7f9; margin: 0; }
main { max-width: 64rem; margin: 2rem auto; padding: 0 1.25rem; }
h1 { font-size: 1.6rem; margin: 0 0 .25rem; }
h2 { font-size: 1.15rem; margin: 2rem 0 .5rem; }
h4 { margin: .75rem 0 .25rem; font-size: .9rem; color: #4b5466; }
.summary { color: #4b5466; margin: 0 0 1rem; overflow-wrap: anywhere; }
.card { background: #fff; border: 1px solid #e1e5eb; border-radius: 8px; padding: 1rem 1.25rem; }
.legend { display: flex; flex-wrap: wrap; gap: .5rem 1.25rem; margin: 0 0 .75rem; font-size: .9rem; }
.legend span { display: inline-flex; align-items: center; gap: .4rem; }
.swatch { width: .85rem; height: .85rem; border-radius: 2px; display: inline-block; }
table { border-collapse: collapse; width: 100%; }
th, td { padding: .45rem .5rem; border-bottom: 1px solid #edf0f4; text-align: right;
         font-variant-numeric: tabular-nums; white-space: nowrap; }
th { font-size: .8rem; text-transform: uppercase; letter-spacing: .03em; color: #5b6475;
     white-space: normal; vertical-align: bottom; }
th:first-child, td.name { text-align: left; font-weight: 600; }
td.name { white-space: normal; overflow-wrap: anywhere; }
td.progress, th.progress { width: 30%; text-align: left; }
tfoot td { border-top: 2px solid #d5dae2; border-bottom: 0; font-weight: 600; }
svg.bar { width: 100%; height: 14px; display: block; border-radius: 3px; background: #c8ced8; }
@media (max-width: 56rem) {
  th, td { padding: .45rem .3rem; }
  td.progress, th.progress { width: 20%; }
}
@media (max-width: 48rem) {
  thead { display: none; }
  table, tbody, tfoot { display: block; }
  tr { display: flex; flex-wrap: wrap; align-items: baseline; gap: .15rem 1rem;
       padding: .6rem 0; border-bottom: 1px solid #edf0f4; }
  tfoot tr { border-top: 2px solid #d5dae2; border-bottom: 0; }
  td, tfoot td { display: block; border: 0; padding: 0; }
  td.name { flex: 1 1 0; min-width: 0; }
  td.done { order: 1; }
  td.progress { order: 2; flex: 1 1 100%; width: auto; padding: .2rem 0; }
  td.figure { order: 3; flex: 1 1 8rem; text-align: left; white-space: normal; font-size: .9rem; }
  td.figure::before { content: attr(data-label) ": "; color: #5b6475; font-weight: 400; }
}
details { background: #fff; border: 1px solid #e1e5eb; border-radius: 8px; margin: .5rem 0;
          padding: .6rem 1rem; }
summary { cursor: pointer; font-weight: 600; overflow-wrap: anywhere; }
summary .detail { font-weight: 400; color: #5b6475; margin-left: .5rem; }
ul.keys { columns: 3 14rem; margin: 0; padding-left: 1.1rem;
          font: .85rem/1.5 ui-monospace, "SFMono-Regular", Menlo, Consolas, monospace; }
ul.keys li { overflow-wrap: anywhere; break-inside: avoid; }
.complete { color: #2e7d57; }
)";

}  // namespace

std::string stats_html(const ProjectStats& stats) {
  // Pointers into `stats`, so sorting copies no key lists and leaves the caller's order as it was.
  std::vector<const TranslationStats*> order;
  for (const TranslationStats& t : stats.translations) order.push_back(&t);
  const int keys = stats.english_keys;
  // Highest percent first, then by language. Both percents are whole tenths from the same
  // calculation, so equal figures compare equal: de and fr at 80.0 come out as de, fr.
  std::stable_sort(order.begin(), order.end(),
                   [&](const TranslationStats* a, const TranslationStats* b) {
                     if (a->percent(keys) != b->percent(keys))
                       return a->percent(keys) > b->percent(keys);
                     return a->language < b->language;
                   });
  const Figures total = totals_of(stats);

  // The summary paragraph stays open at the end of this text; both paths below close it.
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Translation progress</title>\n<style>" + std::string(kStyle) + "</style>\n</head>\n"
      "<body>\n<main>\n<h1>Translation progress</h1>\n<p class=\"summary\">" +
      std::to_string(keys) + (keys == 1 ? " English key in " : " English keys in ") +
      html(stats.english_path) + " &middot; " + std::to_string(stats.translations.size()) +
      " translation" + (stats.translations.size() == 1 ? "" : "s");
  // Without translations there is no overall percent or table to show, so the page ends here,
  // before either is written.
  if (stats.translations.empty())
    return out + "</p>\n<div class=\"card\">No translation files in locales.</div>\n"
                 "</main>\n</body>\n</html>\n";
  out += " &middot; " + number(total.percent) + "% translated overall</p>\n"
         "<div class=\"card\">\n<div class=\"legend\">";
  for (const Part& part : kParts)
    out += "<span><i class=\"swatch\" style=\"background:" + std::string(part.color) + "\"></i>" +
           part.name + "</span>";
  out +=
      "</div>\n<table>\n<thead><tr><th>Language</th><th class=\"progress\">Progress</th>"
      "<th>Done</th><th>Translated</th><th>Same as English</th><th>Outdated</th>"
      "<th>No value</th><th>Missing</th><th>Stale</th></tr></thead>\n<tbody>\n";
  for (const TranslationStats* t : order)
    out += row(html(t->language), html(t->path), figures_of(*t, stats));
  out += "</tbody>\n<tfoot>" + row("Total", "", total) +
         "</tfoot>\n</table>\n</div>\n<h2>What is left</h2>\n";
  for (const TranslationStats* t : order) out += left_to_do(*t);
  out += "</main>\n</body>\n</html>\n";
  return out;
}

}  // namespace locale_keys
