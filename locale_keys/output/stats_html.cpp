/*
 * Renders translation statistics as one HTML page with its style sheet inline. Pointers to the
 * translations are sorted once, and that order serves both the progress table and the list of
 * remaining keys below it. The page is built by appending to a single string, with small helpers
 * for escaped text, percentages, bars and key lists. Languages, paths and keys are escaped before
 * they join the markup, while headings, colors and part names are fixed literals that go in as
 * they are.
 */
#include <stdio.h>

#include <algorithm>

#include "output/stats_report.h"
#include "output/utf8.h"

namespace locale_keys {

namespace {

// `text` with every byte that is not part of valid UTF-8 replaced by U+FFFD,
// then escaped for HTML text and attribute values.
std::string html(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char ch = (unsigned char)text[i];
    // Zero marks a byte that starts no valid sequence. Only that one byte is replaced, so scanning
    // resumes at the next byte and valid text after it survives.
    size_t len = utf8_sequence_length(text, i);
    if (len == 0) {
      out += "\xef\xbf\xbd";
      i++;
      continue;
    }
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case '\0': out += "\xef\xbf\xbd"; break;
      default:
        // Control characters other than tab and newline, carriage return included, become U+FFFD.
        // A multibyte sequence starts at 0x80 or above, so it takes the other branch and is copied
        // whole.
        if (ch < 0x20 && ch != '\t' && ch != '\n') out += "\xef\xbf\xbd";
        else out.append(text, i, len);
    }
    i += len;
  }
  return out;
}

std::string number(double value) {
  char buffer[32];
  snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

// Gives part as a percentage of whole with three decimals, which doubles as a coordinate because
// the bar's viewBox is 100 units wide: 1 of 3 gives "33.333". A whole of zero gives "0.000"
// instead of dividing by zero.
std::string share(long long part, long long whole) {
  char buffer[32];
  snprintf(buffer, sizeof buffer, "%.3f", whole == 0 ? 0.0 : 100.0 * (double)part / (double)whole);
  return buffer;
}

// The four parts of a bar, in drawing order, with their legend.
struct Part {
  const char* name;
  const char* color;
};
// The order must match values[] in stacked_bar, which picks name and color by index; the legend
// walks the same array.
const Part kParts[] = {{"translated", "#2e9d6a"},
                       {"same as English", "#e0a526"},
                       {"no value", "#d3544b"},
                       {"missing", "#c8ced8"}};

// Draws the counts side by side, each as wide as its share. The label goes into an attribute
// unescaped, so callers must pass it already escaped.
std::string stacked_bar(const std::string& label, long long translated, long long same,
                        long long no_value, long long missing) {
  // translated includes the texts that are the same as English, so they are taken out of the first
  // part to avoid drawing them twice. With 3 translated, 1 of them the same, and 1 missing, the
  // parts are 2, 1, 0 and 1 of 4: widths 50, 25, none and 25.
  const long long values[] = {translated - same, same, no_value, missing};
  long long whole = translated + no_value + missing;
  std::string svg = "<svg class=\"bar\" viewBox=\"0 0 100 10\" preserveAspectRatio=\"none\" "
                    "role=\"img\" aria-label=\"" + label + "\">";
  // With nothing to translate the bar is drawn full in the translated color, in line with the
  // total of 100% used for that case.
  if (whole == 0) svg += "<rect x=\"0\" y=\"0\" width=\"100\" height=\"10\" fill=\"#2e9d6a\"/>";
  long long before = 0;
  for (int i = 0; i < 4; i++) {
    // An empty part gets no rectangle and so no tooltip; a negative width would be invalid in SVG.
    if (values[i] <= 0) continue;
    svg += "<rect x=\"" + share(before, whole) + "\" y=\"0\" width=\"" + share(values[i], whole) +
           "\" height=\"10\" fill=\"" + kParts[i].color + "\"><title>" + kParts[i].name + ": " +
           std::to_string(values[i]) + "</title></rect>";
    before += values[i];
  }
  return svg + "</svg>";
}

// Returns nothing for an empty list, so callers can join the sections without checking which ones
// have keys.
std::string key_list(const char* heading, const std::vector<std::string>& keys) {
  if (keys.empty()) return "";
  std::string out = "<h4>" + std::string(heading) + " (" + std::to_string(keys.size()) +
                    ")</h4><ul class=\"keys\">";
  for (const std::string& key : keys) out += "<li>" + html(key) + "</li>";
  return out + "</ul>";
}

// The class names here have to match those written by the functions around it. The background of
// svg.bar repeats the "missing" color of kParts, so the two should change together.
const char kStyle[] = R"(
:root { color-scheme: light; }
body { font: 15px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans", sans-serif;
       color: #1f2633; background: #f6f7f9; margin: 0; }
main { max-width: 64rem; margin: 2rem auto; padding: 0 1.25rem; }
h1 { font-size: 1.6rem; margin: 0 0 .25rem; }
h2 { font-size: 1.15rem; margin: 2rem 0 .5rem; }
h4 { margin: .75rem 0 .25rem; font-size: .9rem; color: #4b5466; }
.summary { color: #4b5466; margin: 0 0 1rem; }
.card { background: #fff; border: 1px solid #e1e5eb; border-radius: 8px; padding: 1rem 1.25rem; }
.legend { display: flex; flex-wrap: wrap; gap: .5rem 1.25rem; margin: 0 0 .75rem; font-size: .9rem; }
.legend span { display: inline-flex; align-items: center; gap: .4rem; }
.swatch { width: .85rem; height: .85rem; border-radius: 2px; display: inline-block; }
table { border-collapse: collapse; width: 100%; }
th, td { padding: .45rem .5rem; border-bottom: 1px solid #edf0f4; text-align: right;
         font-variant-numeric: tabular-nums; white-space: nowrap; }
th { font-size: .8rem; text-transform: uppercase; letter-spacing: .03em; color: #5b6475; }
th:first-child, td:first-child { text-align: left; font-weight: 600; }
td.progress, th.progress { width: 38%; text-align: left; }
tfoot td { border-top: 2px solid #d5dae2; border-bottom: 0; font-weight: 600; }
svg.bar { width: 100%; height: 14px; display: block; border-radius: 3px; background: #c8ced8; }
details { background: #fff; border: 1px solid #e1e5eb; border-radius: 8px; margin: .5rem 0;
          padding: .6rem 1rem; }
summary { cursor: pointer; font-weight: 600; }
summary .detail { font-weight: 400; color: #5b6475; margin-left: .5rem; }
ul.keys { columns: 3 14rem; margin: 0; padding-left: 1.1rem;
          font: .85rem/1.5 ui-monospace, "SFMono-Regular", Menlo, Consolas, monospace; }
ul.keys li { overflow-wrap: anywhere; }
.done { color: #2e7d57; }
)";

}  // namespace

std::string stats_html(const ProjectStats& stats) {
  // Sorting pointers leaves the caller's statistics untouched and copies no key lists. They point
  // into stats.translations, so they are valid only during this call.
  std::vector<const TranslationStats*> order;
  for (const TranslationStats& t : stats.translations) order.push_back(&t);
  const int keys = stats.english_keys;
  // Most complete first, then by language name; entries equal in both keep their input order.
  std::stable_sort(order.begin(), order.end(), [&](const TranslationStats* a, const TranslationStats* b) {
    if (a->percent(keys) != b->percent(keys)) return a->percent(keys) > b->percent(keys);
    return a->language < b->language;
  });
  long long translated = 0, same = 0, no_value = 0, missing = 0, stale = 0;
  for (const TranslationStats& t : stats.translations) {
    translated += t.translated;
    same += t.same_as_english;
    no_value += t.no_value;
    missing += t.missing;
    stale += t.stale;
  }
  long long all = (long long)keys * (long long)stats.translations.size();
  // Cuts to one decimal instead of rounding, so an unfinished project does not show as done: 2999
  // of 3000 gives 999.67, cut to 999, shown as 99.9%, where rounding would print 100.0%. No keys
  // or no translations count as 100%.
  double total = all == 0 ? 100 : (double)(long long)(1000.0 * translated / all) / 10;

  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Translation progress</title>\n<style>" + std::string(kStyle) + "</style>\n</head>\n"
      "<body>\n<main>\n<h1>Translation progress</h1>\n<p class=\"summary\">" +
      std::to_string(keys) + " English keys in " + html(stats.english_path) + " &middot; " +
      std::to_string(stats.translations.size()) + " translation" +
      (stats.translations.size() == 1 ? "" : "s") + " &middot; " + number(total) +
      "% translated overall</p>\n<div class=\"card\">\n<div class=\"legend\">";
  for (const Part& part : kParts)
    out += "<span><i class=\"swatch\" style=\"background:" + std::string(part.color) + "\"></i>" +
           part.name + "</span>";
  out += "</div>\n<table>\n<thead><tr><th>Language</th><th class=\"progress\">Progress</th><th>Done</th>"
         "<th>Translated</th><th>Same as English</th><th>No value</th><th>Missing</th>"
         "<th>Stale</th></tr></thead>\n<tbody>\n";
  for (const TranslationStats* t : order) {
    // Escaped once here and used for both the cell and the bar's label, which stacked_bar does not
    // escape.
    std::string name = html(t->language);
    out += "<tr><td title=\"" + html(t->path) + "\">" + name + "</td><td class=\"progress\">" +
           stacked_bar(name + ": " + number(t->percent(keys)) + "% translated", t->translated,
                       t->same_as_english, t->no_value, t->missing) +
           "</td><td>" + number(t->percent(keys)) + "%</td><td>" + std::to_string(t->translated) +
           "</td><td>" + std::to_string(t->same_as_english) + "</td><td>" +
           std::to_string(t->no_value) + "</td><td>" + std::to_string(t->missing) + "</td><td>" +
           std::to_string(t->stale) + "</td></tr>\n";
  }
  out += "</tbody>\n<tfoot><tr><td>Total</td><td class=\"progress\">" +
         stacked_bar("all translations: " + number(total) + "% translated", translated, same,
                     no_value, missing) +
         "</td><td>" + number(total) + "%</td><td>" + std::to_string(translated) + "</td><td>" +
         std::to_string(same) + "</td><td>" + std::to_string(no_value) + "</td><td>" +
         std::to_string(missing) + "</td><td>" + std::to_string(stale) +
         "</td></tr></tfoot>\n</table>\n</div>\n<h2>What is left</h2>\n";
  for (const TranslationStats* t : order) {
    // Texts that equal English count as work left although they are also part of translated, so a
    // language with no missing key can still have a list here. Stale entries do not count.
    size_t left = t->missing_keys.size() + t->no_value_keys.size() + t->same_keys.size();
    out += "<details><summary>" + html(t->language) + "<span class=\"detail\">";
    if (left == 0) {
      // Closes the whole element, since the continue skips the code that closes it for unfinished
      // languages.
      out += "<span class=\"done\">complete</span></span></summary></details>\n";
      continue;
    }
    std::string parts;
    // Adds a count only when it is not zero and puts a comma before all but the first: 2 missing,
    // 0 without value and 1 the same give "2 missing, 1 same as English".
    auto part = [&](size_t n, const char* what) {
      if (n == 0) return;
      parts += (parts.empty() ? "" : ", ") + std::to_string(n) + " " + what;
    };
    part(t->missing_keys.size(), "missing");
    part(t->no_value_keys.size(), "without value");
    part(t->same_keys.size(), "same as English");
    out += parts + "</span></summary>" + key_list("Missing", t->missing_keys) +
           key_list("Without value", t->no_value_keys) +
           key_list("Same as English (not yet translated)", t->same_keys) + "</details>\n";
  }
  out += "</main>\n</body>\n</html>\n";
  return out;
}

}  // namespace locale_keys
