#include "import/import_plan.h"

#include <stdint.h>

#include <string_view>
#include <unordered_map>
#include <utility>

#include "catalog/catalog.h"
#include "edit/placement.h"
#include "import/text_lines.h"
#include "locale_keys_core/key_set.h"

namespace locale_keys {

namespace {

// One physical line of a file: [begin, end), its ending included.
struct Line {
  size_t begin = 0;
  size_t end = 0;
};

// The ending of the line [begin, end): "\r\n", "\n", or "" at the end of a
// file without final newline.
std::string ending_of(const std::string& bytes, const Line& line) {
  if (line.end == line.begin || bytes[line.end - 1] != '\n') return "";
  return line.end - line.begin >= 2 && bytes[line.end - 2] == '\r' ? "\r\n" : "\n";
}

std::string joined(const std::vector<std::string>& lines, const std::string& eol) {
  std::string out;
  for (const std::string& line : lines) out += line + eol;
  return out;
}

// Replaces the value lines of `entry` with `lines`.
void replace_values(const std::string& bytes, const LocaleEntry& entry,
                    const std::vector<std::string>& lines, FileEdits* edits) {
  Line header;
  std::vector<Line> values;
  for (size_t at = entry.begin; at < entry.end;) {
    size_t nl = bytes.find('\n', at);
    Line line{at, nl == std::string::npos || nl >= entry.end ? entry.end : nl + 1};
    if (at == entry.begin)
      header = line;
    else if (line_holds_value(bytes.substr(line.begin, line.end - line.begin)))
      values.push_back(line);
    at = line.end;
  }
  std::string eol = ending_of(bytes, header);
  if (eol.empty()) eol = edits->eol;
  if (values.empty()) {
    edits->insert(header.end, joined(lines, eol));
  } else if (values.size() == lines.size()) {
    // Line for line: the blank and "---" lines between stay where they are.
    for (size_t i = 0; i < lines.size(); i++) {
      edits->insert(values[i].begin, lines[i] + ending_of(bytes, values[i]));
      edits->remove(values[i].begin, values[i].end - values[i].begin);
    }
  } else {
    edits->insert(values.front().begin, joined(lines, eol));
    edits->remove(values.front().begin, values.back().end - values.front().begin);
  }
}

void drop_final_newline(std::string* text) {
  if (!text->empty() && text->back() == '\n') text->pop_back();
  if (!text->empty() && text->back() == '\r') text->pop_back();
}

// A file that ends without a newline keeps ending without one: the text
// that now ends the file loses its last line ending.
void keep_final_newline_state(const std::string& bytes, FileEdits* edits) {
  if (bytes.empty() || bytes.back() == '\n' || edits->at.empty()) return;
  const size_t size = bytes.size();
  Edit* reaching = nullptr;  // an edit that replaces lines up to the end
  for (auto& [offset, e] : edits->at)
    if (offset < size && offset + e.remove == size) reaching = &e;
  auto at_end = edits->at.find(size);
  if (at_end != edits->at.end()) {
    if (!reaching) {
      drop_final_newline(&at_end->second.insert);  // the edits add a newline before it
      return;
    }
    if (!reaching->insert.empty() && reaching->insert.back() != '\n') reaching->insert += edits->eol;
    reaching->insert += at_end->second.insert;
    edits->at.erase(at_end);
  }
  if (reaching) drop_final_newline(&reaching->insert);
}

// Whether the text of `entry` (entry_text's: its values joined by
// newlines) is `text`, without making it.
bool holds_text(const LocaleEntry& entry, std::string_view text) {
  size_t at = 0;
  for (size_t i = 0; i < entry.values.size(); i++) {
    if (i > 0 && (at >= text.size() || text[at++] != '\n')) return false;
    const std::string& value = entry.values[i];
    if (text.size() - at < value.size() || text.compare(at, value.size(), value) != 0) return false;
    at += value.size();
  }
  return at == text.size();
}

}  // namespace

ImportPlan plan_import(const LocaleDocument& translation,
                       const std::vector<std::string>& english_keys,
                       const std::vector<NewText>& texts) {
  ImportPlan plan;
  const std::string& bytes = translation.bytes;
  plan.edits.eol = line_ending_of(bytes);
  // Each key's first entry and the number of entries it heads.
  std::unordered_map<std::string_view, std::pair<const LocaleEntry*, int>> first;
  first.reserve(translation.entries.size());
  for (const LocaleEntry& e : translation.entries) first.emplace(e.key, std::make_pair(&e, 0)).first->second.second++;

  std::unordered_map<std::string_view, std::string_view> missing;  // key -> text
  for (const NewText& t : texts) {
    auto entry = first.find(t.key);
    if (entry == first.end()) {
      missing[t.key] = t.text;
      continue;
    }
    if (holds_text(*entry->second.first, t.text)) continue;
    if (entry->second.second > 1) {
      std::vector<long long> lines;
      for (const LocaleEntry& e : translation.entries)
        if (e.key == t.key) lines.push_back(e.line);
      std::string at;
      for (size_t i = 0; i < lines.size(); i++)
        at += (i == 0 ? "" : i + 1 == lines.size() ? " and " : ", ") + std::to_string(lines[i]);
      plan.refusals.push_back(translation.path + ": key [" + std::string(t.key) + "] heads " +
                              std::to_string(lines.size()) + " entries (lines " + at +
                              "), and import does not guess which one to change");
      continue;
    }
    replace_values(bytes, *entry->second.first, text_lines(t.text), &plan.edits);
    plan.changed++;
  }

  if (!missing.empty()) {
    std::unordered_map<std::string, size_t> present;  // key -> end of its first entry
    present.reserve(translation.entries.size());
    for (const LocaleEntry& e : translation.entries) present.emplace(e.key, e.end);
    size_t before_first = translation.entries.empty() ? translation.first_entry
                                                      : translation.entries.front().begin;
    const std::string eol = plan.edits.eol;
    plan.added = insert_missing_entries(
        english_keys, present, before_first,
        [&](const std::string& key) {
          auto text = missing.find(key);
          return text == missing.end() ? "" : "[" + key + "]" + eol + joined(text_lines(text->second), eol);
        },
        &plan.edits);
  }
  plan.keys_after = (int)first.size() + plan.added;

  keep_final_newline_state(bytes, &plan.edits);
  return plan;
}

void EnglishPlaces::set(std::vector<std::string> keys) {
  keys_ = std::move(keys);
  index_.clear();
  index_.reserve(keys_.size());
  for (size_t k = 0; k < keys_.size(); k++) index_.emplace(keys_[k], k);
}

size_t EnglishPlaces::find(std::string_view key, size_t* next) const {
  size_t k = *next;
  if (k >= keys_.size() || keys_[k] != key) {
    auto at = index_.find(key);
    if (at == index_.end()) return SIZE_MAX;
    k = at->second;
  }
  *next = k + 1;
  return k;
}

bool changes_nothing(std::string_view bytes, const EnglishPlaces& english,
                     const std::vector<std::pair<size_t, std::string_view>>& texts) {
  if (texts.empty()) return true;
  DocumentSpans spans;
  split_locale_document(bytes, &spans);
  // By English place: the key's first entry.
  std::vector<const EntrySpan*> first(english.keys().size(), nullptr);
  size_t next = 0;
  for (const EntrySpan& e : spans.entries) {
    const size_t k = english.find(e.key, &next);
    if (k != SIZE_MAX && !first[k]) first[k] = &e;
  }
  std::string joined;
  for (const auto& [k, text] : texts)
    if (!first[k] || entry_text(spans, *first[k], &joined) != text) return false;
  return true;
}

}  // namespace locale_keys
