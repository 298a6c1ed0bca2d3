/*
 * Renders translation statistics as an aligned text table and as a JSON document, both returned as
 * strings. The table is built in passes: rows are collected as finished cell strings, column
 * widths are then taken from them, and last the lines are padded and joined. The name column is
 * measured in screen columns, not bytes, because names may hold multi-byte characters. The JSON
 * side copies the counts and key lists and leaves broken bytes to the serializer.
 */
#include "stats/stats_report.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/utf8.h"

namespace locale_keys {

namespace {

const int kBarWidth = 20;

// The text as it may be shown in the table: in ASCII mode every byte that
// is not printable ASCII becomes '?'; else so does every control byte and
// every byte that is not part of valid UTF-8. Returns it with its width in
// columns (a code point each).
std::string shown(const std::string& text, bool unicode, int* width) {
  std::string out;
  *width = 0;
  for (size_t i = 0; i < text.size();) {
    unsigned char ch = (unsigned char)text[i];
    if (ch >= 0x20 && ch < 0x7f) {
      out += (char)ch;
      i++;
    } else {
      size_t len = unicode && ch >= 0x80 ? utf8_sequence_length(text, i) : 0;
      if (len > 0) {
        out.append(text, i, len);
        i += len;
      } else {
        out += '?';
        i++;
      }
    }
    (*width)++;
  }
  return out;
}

// The caller passes the width in columns, because text.size() counts bytes and would pad
// multi-byte names too little.
std::string pad_right(const std::string& text, int width, int target) {
  return text + std::string(width < target ? (size_t)(target - width) : 0, ' ');
}

// Measures in bytes, so it suits only ASCII cells such as numbers and headings.
std::string pad_left(const std::string& text, int target) {
  return std::string(text.size() < (size_t)target ? (size_t)target - text.size() : 0, ' ') + text;
}

std::string bar(double percent, bool unicode) {
  // The cast drops the fraction: 99.9 gives 19.98 and so 19 full cells, which keeps the last cell
  // open until 100.
  int full = (int)(percent / 100 * kBarWidth);
  if (full > kBarWidth) full = kBarWidth;
  std::string out;
  for (int i = 0; i < kBarWidth; i++)
    out += i < full ? (unicode ? "\u2588" : "#") : (unicode ? "\u2591" : ".");
  return out;
}

std::string percent_text(double percent) {
  char buffer[16];
  snprintf(buffer, sizeof buffer, "%.1f%%", percent);
  return buffer;
}

}  // namespace

std::string stats_table(const ProjectStats& stats, bool unicode) {
  std::string out = "English: " + std::to_string(stats.english_keys) +
                    (stats.english_keys == 1 ? " key in " : " keys in ") + stats.english_path +
                    "\n\n";
  if (stats.translations.empty()) return out + "No translation files in locales.\n";
  const char* headings[] = {"language", "translated", "same",  "outdated",
                            "no value", "missing",    "stale", "done"};
  const int columns = (int)(sizeof headings / sizeof headings[0]);
  std::vector<std::vector<std::string>> rows;
  std::vector<int> name_widths;
  std::vector<double> percents;
  // The three vectors run in parallel, one entry per row, so a row must be added to all of them
  // together.
  auto add_row = [&](const std::string& name, int name_width, const Figures& f) {
    rows.push_back({name, std::to_string(f.translated), std::to_string(f.same_as_english),
                    std::to_string(f.outdated), std::to_string(f.no_value),
                    std::to_string(f.missing), std::to_string(f.stale), percent_text(f.percent)});
    name_widths.push_back(name_width);
    percents.push_back(f.percent);
  };
  for (const TranslationStats& t : stats.translations) {
    int width;
    std::string name = shown(t.language, unicode, &width);
    add_row(name, width, figures_of(t, stats));
  }
  // The 5 is the width of "total". This row must be added last, as the print loop draws the rule
  // above the final row.
  add_row("total", 5, totals_of(stats));

  std::vector<int> widths((size_t)columns);
  for (int c = 0; c < columns; c++) widths[(size_t)c] = (int)strlen(headings[c]);
  for (size_t r = 0; r < rows.size(); r++) {
    widths[0] = std::max(widths[0], name_widths[r]);
    for (int c = 1; c < columns; c++)
      widths[(size_t)c] = std::max(widths[(size_t)c], (int)rows[r][(size_t)c].size());
  }
  auto line = [&](const std::vector<std::string>& cells, int name_width, const std::string& tail) {
    std::string out = pad_right(cells[0], name_width, widths[0]);
    for (int c = 1; c < columns; c++) out += "  " + pad_left(cells[(size_t)c], widths[(size_t)c]);
    return out + (tail.empty() ? "" : "  " + tail) + "\n";
  };
  std::vector<std::string> heading(headings, headings + columns);
  out += line(heading, (int)heading[0].size(), "");
  for (size_t r = 0; r < rows.size(); r++) {
    if (r + 1 == rows.size()) {
      // The rule spans the columns, the gaps and the bar: widths 8, 10, 4, 8, 8, 7, 5 and 5 make
      // 55, plus 14 for seven gaps and 22 for the bar gives 91 dashes.
      int rule = widths[0];
      for (int c = 1; c < columns; c++) rule += 2 + widths[(size_t)c];
      out += std::string((size_t)rule + 2 + kBarWidth, '-') + "\n";
    }
    out += line(rows[r], name_widths[r], bar(percents[r], unicode));
  }
  return out;
}

std::string stats_json(const ProjectStats& stats) {
  nlohmann::ordered_json doc;
  doc["english"] = {{"path", stats.english_path}, {"keys", stats.english_keys}};
  // Set before the loop so that a project without translations still gets an empty array here.
  doc["translations"] = nlohmann::ordered_json::array();
  for (const TranslationStats& t : stats.translations) {
    nlohmann::ordered_json j;
    j["path"] = t.path;
    j["language"] = t.language;
    j["translated"] = t.translated;
    j["outdated"] = t.outdated;
    j["missing"] = t.missing;
    j["no_value"] = t.no_value;
    j["same_as_english"] = t.same_as_english;
    j["stale"] = t.stale;
    j["percent"] = t.percent(stats.english_keys);
    j["outdated_keys"] = t.outdated_keys;
    j["missing_keys"] = t.missing_keys;
    j["no_value_keys"] = t.no_value_keys;
    j["same_as_english_keys"] = t.same_keys;
    j["stale_keys"] = t.stale_keys;
    doc["translations"].push_back(j);
  }
  // The library's default handler throws on invalid UTF-8; with replace, a broken name or key
  // cannot stop the report.
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace locale_keys
