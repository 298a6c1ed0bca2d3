/*
 * Turns edits keyed by byte offset in the old content into the new content, or into a unified diff
 * that shows it. Both walk the edits in offset order, with `copied` marking how far the old bytes
 * are used up, and both get the inserted bytes from inserted_text, so that they agree on an added
 * newline. The diff first lays out the whole file as kept, removed and added lines, then numbers
 * them and cuts them into hunks.
 */
#include "edit/file_edits.h"

#include <stdio.h>

#include <vector>

namespace locale_keys {

namespace {

// Splits after every '\n'; the last line may have none.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    size_t end = nl == std::string::npos ? text.size() : nl + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

// The prefix goes inside the quotes. Bytes are read as unsigned, so that one above 0x7f is written
// as three octal digits: 0xc3 becomes \303. A space forces the quotes but stays as it is.
std::string quoted_path(const std::string& prefix, const std::string& path) {
  bool plain = true;
  for (unsigned char ch : path) plain &= ch > 0x20 && ch < 0x7f && ch != '"' && ch != '\\';
  if (plain) return prefix + path;
  std::string out = "\"" + prefix;
  for (unsigned char ch : path) {
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (ch >= 0x20 && ch < 0x7f) {
          out += (char)ch;
        } else {
          char octal[8];
          snprintf(octal, sizeof octal, "\\%03o", ch);
          out += octal;
        }
    }
  }
  return out + "\"";
}

// One line of the diff: ' ' kept, '-' removed, '+' added.
struct DiffLine {
  char op;
  std::string text;  // with its newline, if it has one
};

const int kContext = 3;

void put_line(std::string* out, const DiffLine& line) {
  *out += line.op;
  *out += line.text;
  if (line.text.empty() || line.text.back() != '\n') *out += "\n\\ No newline at end of file\n";
}

// `start` counts from 1, so an insertion into an empty file has the old range (1, 0), written
// "0,0".
std::string range(size_t start, size_t count) {
  // A hunk of no lines names the line before it.
  if (count == 0) return std::to_string(start - 1) + ",0";
  if (count == 1) return std::to_string(start);
  return std::to_string(start) + "," + std::to_string(count);
}

}  // namespace

std::string inserted_text(const std::string& old_bytes, size_t offset, const Edit& e,
                          const std::string& eol) {
  if (e.insert.empty()) return "";
  if (offset == old_bytes.size() && offset > 0 && old_bytes.back() != '\n') return eol + e.insert;
  return e.insert;
}

// Removed ranges must not overlap or run past the next edit's offset: offset - copied is unsigned
// and would wrap around.
std::string apply_edits(const std::string& old_bytes, const FileEdits& edits) {
  std::string out;
  size_t copied = 0;
  for (const auto& [offset, e] : edits.at) {
    out.append(old_bytes, copied, offset - copied);
    out += inserted_text(old_bytes, offset, e, edits.eol);
    copied = offset + e.remove;
  }
  if (copied < old_bytes.size()) out.append(old_bytes, copied, std::string::npos);
  return out;
}

std::string unified_diff(const std::string& path, const std::string& old_bytes,
                         const FileEdits& edits) {
  if (edits.empty()) return "";
  // The whole file as diff lines, in order.
  std::vector<DiffLine> lines;
  size_t copied = 0;
  auto keep_until = [&](size_t offset) {
    for (const std::string& l : split_lines(old_bytes.substr(copied, offset - copied)))
      lines.push_back({' ', l});
  };
  for (const auto& [offset, e] : edits.at) {
    std::string insert = inserted_text(old_bytes, offset, e, edits.eol);
    size_t from = offset;
    if (!insert.empty() && offset == old_bytes.size() && offset > 0 && old_bytes.back() != '\n') {
      // The last line gains its newline: it is removed and added again.
      from = old_bytes.rfind('\n', offset - 1);
      // With "[a]\nA" and an insertion at 5, the newline found is at 3 and `from` is 4: "A" is
      // removed, then added again as "A\n" before the new lines.
      from = from == std::string::npos ? 0 : from + 1;
      insert = old_bytes.substr(from, offset - from) + insert;
    }
    keep_until(from);
    for (const std::string& l : split_lines(old_bytes.substr(from, offset + e.remove - from)))
      lines.push_back({'-', l});
    // Added lines follow the removed ones, though the insertion comes before the removed bytes;
    // the new content is the same either way.
    for (const std::string& l : split_lines(insert)) lines.push_back({'+', l});
    copied = offset + e.remove;
  }
  keep_until(old_bytes.size());

  std::string out = "--- " + quoted_path("a/", path) + "\n+++ " + quoted_path("b/", path) + "\n";
  // Hunks: the changed lines with up to kContext kept lines around them;
  // changes closer than 2 * kContext kept lines share a hunk.
  size_t old_line = 1, new_line = 1;  // numbers of lines[i] in each file
  std::vector<size_t> old_at(lines.size() + 1), new_at(lines.size() + 1);
  for (size_t i = 0; i < lines.size(); i++) {
    // An added line gets the number of the next old line, and a removed one that of the next new
    // line, so a hunk can begin with either.
    old_at[i] = old_line;
    new_at[i] = new_line;
    if (lines[i].op != '+') old_line++;
    if (lines[i].op != '-') new_line++;
  }
  old_at[lines.size()] = old_line;
  new_at[lines.size()] = new_line;
  size_t i = 0;
  while (i < lines.size()) {
    if (lines[i].op == ' ') {
      i++;
      continue;
    }
    size_t begin = i >= (size_t)kContext ? i - kContext : 0;
    size_t end = i;  // one past the last changed line of the hunk
    for (size_t j = i; j < lines.size(); j++) {
      if (lines[j].op != ' ') {
        end = j + 1;
      } else if (j - end + 1 > 2 * (size_t)kContext) {
        // j - end + 1 counts the kept lines since the last change: six still join two changes, the
        // seventh ends the hunk.
        break;
      }
    }
    size_t stop = end + kContext < lines.size() ? end + kContext : lines.size();
    size_t old_count = 0, new_count = 0;
    for (size_t j = begin; j < stop; j++) {
      if (lines[j].op != '+') old_count++;
      if (lines[j].op != '-') new_count++;
    }
    out += "@@ -" + range(old_at[begin], old_count) + " +" + range(new_at[begin], new_count) +
           " @@\n";
    for (size_t j = begin; j < stop; j++) put_line(&out, lines[j]);
    // Another change lies at least seven lines past `end`, so its three lines of context begin
    // after `stop` and no line is printed twice.
    i = stop;
  }
  return out;
}

}  // namespace locale_keys
