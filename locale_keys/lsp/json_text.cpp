#include "lsp/json_text.h"

#include <vector>

#include "base/utf8.h"

namespace locale_keys::lsp {

namespace {

// The JSON parser takes UTF-8 only. Before parsing, each byte that is not
// UTF-8 becomes the noncharacter U+FDD0 followed by U+0100 plus the byte, and
// every U+FDD0 of the text itself (raw or as the escape \uFDD0) is doubled;
// after parsing, the strings are turned back. U+FDD0 is reserved for uses
// inside a program, so the marker costs nothing in the common case.
const char kMarker[] = "\xEF\xB7\x90";  // U+FDD0 in UTF-8
const size_t kMarkerBytes = 3;

bool is_marker_escape(const std::string& text, size_t i) {
  if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return false;
  static const char kDigits[] = "fdd0";
  for (int k = 0; k < 4; k++)
    if ((text[i + 2 + k] | 0x20) != kDigits[k]) return false;
  return true;
}

// True when `text` needs the marking above: a byte that is not UTF-8, or a
// U+FDD0 of its own.
bool needs_marking(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char ch = (unsigned char)text[i];
    if (ch < 0x80) {
      if (ch == '\\' && is_marker_escape(text, i)) return true;
      bool escape = ch == '\\' && i + 1 < text.size() && (unsigned char)text[i + 1] < 0x80;
      i += escape ? 2 : 1;
      continue;
    }
    size_t len = utf8_sequence_length(text, i);
    if (len == 0 || text.compare(i, kMarkerBytes, kMarker) == 0) return true;
    i += len;
  }
  return false;
}

std::string mark(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 64);
  for (size_t i = 0; i < text.size();) {
    unsigned char ch = (unsigned char)text[i];
    if (ch == '\\' && is_marker_escape(text, i)) {
      out += "\\uFDD0\\uFDD0";
      i += 6;
    } else if (ch == '\\' && i + 1 < text.size() && (unsigned char)text[i + 1] < 0x80) {
      out.append(text, i, 2);  // an escape: its second byte is no escape start
      i += 2;
    } else if (ch < 0x80) {
      out += (char)ch;
      i++;
    } else if (size_t len = utf8_sequence_length(text, i)) {
      if (text.compare(i, kMarkerBytes, kMarker) == 0) out += kMarker;
      out.append(text, i, len);
      i += len;
    } else {
      unsigned code = 0x100 + ch;
      out += kMarker;
      out += (char)(0xC0 | (code >> 6));
      out += (char)(0x80 | (code & 0x3F));
      i++;
    }
  }
  return out;
}

// Turns a marked string back.
std::string unmark(const std::string& s) {
  if (s.find(kMarker) == std::string::npos) return s;
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s.compare(i, kMarkerBytes, kMarker) != 0) {
      out += s[i++];
      continue;
    }
    size_t next = i + kMarkerBytes;
    if (s.compare(next, kMarkerBytes, kMarker) == 0) {
      out += kMarker;
      i = next + kMarkerBytes;
    } else if (next + 2 <= s.size()) {
      unsigned code = ((unsigned char)s[next] & 0x1F) << 6 | ((unsigned char)s[next + 1] & 0x3F);
      out += (char)(code - 0x100);
      i = next + 2;
    } else {
      out += kMarker;  // cannot come from mark(); kept as it is
      i = next;
    }
  }
  return out;
}

// Turns every string of `root` back, keys too; without recursion, as a
// message may nest deeply.
void unmark_all(nlohmann::json* root) {
  std::vector<nlohmann::json*> todo = {root};
  while (!todo.empty()) {
    nlohmann::json* value = todo.back();
    todo.pop_back();
    if (value->is_string()) {
      std::string& s = value->get_ref<std::string&>();
      s = unmark(s);
    } else if (value->is_array()) {
      for (auto& element : *value) todo.push_back(&element);
    } else if (value->is_object()) {
      bool marked_key = false;
      for (auto it = value->begin(); it != value->end(); ++it)
        marked_key |= it.key().find(kMarker) != std::string::npos;
      if (marked_key) {
        nlohmann::json rebuilt = nlohmann::json::object();
        for (auto it = value->begin(); it != value->end(); ++it)
          rebuilt[unmark(it.key())] = std::move(it.value());
        *value = std::move(rebuilt);
      }
      for (auto& element : value->items()) todo.push_back(&element.value());
    }
  }
}

}  // namespace

bool parse_json(const std::string& text, nlohmann::json* out, std::string* error) {
  bool marked = needs_marking(text);
  try {
    *out = nlohmann::json::parse(marked ? mark(text) : text);
  } catch (const nlohmann::json::parse_error& e) {
    *error = e.what();
    return false;
  }
  if (marked) unmark_all(out);
  return true;
}

std::string dump_json(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace locale_keys::lsp
