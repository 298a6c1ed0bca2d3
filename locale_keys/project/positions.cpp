#include "project/positions.h"

#include <stdint.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "base/utf8.h"
#include "locale_keys_core/locale_format.h"

namespace locale_keys {

namespace {

// Counts the UTF-16 code units of one line as its pieces come: a valid
// UTF-8 sequence counts as its code point does (2 past U+FFFF), any other
// byte as one U+FFFD. A sequence may be cut by the end of a piece; the last
// bytes of a piece that does not end its line wait for the next one.
class Utf16Counter {
  static constexpr uint64_t kHighBits = 0x8080808080808080ull;

 public:
  // Starts on a new piece, which continues the line unless `new_line`.
  void begin_piece(const char* piece, size_t len, bool new_line) {
    if (new_line) {
      units_ = 0;
      text_.clear();
    } else {
      text_.erase(0, at_);
    }
    at_ = 0;
    base_ = text_.size();
    text_.append(piece, len);
  }
  // The units of the line before byte `offset` of the current piece.
  long long units_before(size_t offset) {
    advance(std::min(base_ + offset, text_.size()));
    return units_;
  }
  // Counts the rest of the piece, but for the bytes that may start a
  // sequence the next piece completes.
  void end_piece(bool line_continues) {
    size_t end = text_.size();
    if (line_continues) end = end > at_ + 3 ? end - 3 : at_;
    advance(end);
  }

 private:
  void advance(size_t to) {
    while (at_ < to) {
      // ASCII, the common case, one unit a byte: eight bytes at a time.
      uint64_t eight;
      if (to - at_ >= 8 && (memcpy(&eight, text_.data() + at_, 8), !(eight & kHighBits))) {
        at_ += 8;
        units_ += 8;
        continue;
      }
      if ((unsigned char)text_[at_] < 0x80) {
        at_++;
        units_++;
        continue;
      }
      size_t len = utf8_sequence_length(text_, at_);
      units_ += len == 4 ? 2 : 1;
      at_ += len > 0 ? len : 1;
    }
  }
  std::string text_;    // the bytes not counted yet of earlier pieces, then the piece
  size_t at_ = 0;       // next byte to count in text_
  size_t base_ = 0;     // where the current piece starts in text_
  long long units_ = 0;  // units of the line before text_[at_]
};

// A finding's place as the test counts it, and the finding to locate.
struct Query {
  long long line;
  long long column;
  size_t index;
  bool operator<(const Query& o) const {
    return line != o.line ? line < o.line : column != o.column ? column < o.column : index < o.index;
  }
};

// Locates the findings that `queries` (sorted) name in `file`, cut into the
// test's pieces of at most `piece_max` bytes; where `file` is absent, or
// shorter than a piece asked for, the test's numbers stand.
void locate_in_file(const std::string* file, size_t piece_max, const std::vector<Query>& queries,
                    std::vector<Finding>* findings) {
  size_t q = 0;
  if (file) {
    Utf16Counter utf16;
    long long piece = 0, line = 1;
    long long line_bytes = 0;  // bytes of the line before the current piece
    for (size_t at = 0; q < queries.size() && at < file->size();) {
      const char* bytes = file->data() + at;
      const size_t len = piece_length(bytes, file->size() - at, piece_max, 1);
      at += len;
      piece++;
      utf16.begin_piece(bytes, len, line_bytes == 0);
      for (; q < queries.size() && queries[q].line == piece; q++) {
        Finding& f = (*findings)[queries[q].index];
        f.file_line = line;
        if (queries[q].column > 0) {
          f.file_column = line_bytes + queries[q].column;
          f.utf16_column = utf16.units_before((size_t)queries[q].column - 1) + 1;
        }
      }
      bool line_ends = bytes[len - 1] == '\n';
      utf16.end_piece(!line_ends);
      if (line_ends) {
        line++;
        line_bytes = 0;
      } else {
        line_bytes += (long long)len;
      }
    }
  }
  // The file is gone, or no longer has that piece: the test's numbers.
  for (; q < queries.size(); q++) {
    Finding& f = (*findings)[queries[q].index];
    f.file_line = f.line;
    f.file_column = f.column;
    f.utf16_column = f.column;
  }
}

}  // namespace

size_t piece_bytes_for_rule(Rule rule) {
  return rule == Rule::kMissingEnglishKey ? kSourcePieceBytes : kLocalePieceBytes;
}

void locate_findings(std::vector<Finding>* findings, const FileBytes& bytes_of) {
  std::map<std::pair<std::string, size_t>, std::vector<Query>> by_file;
  std::map<std::string, bool> exists;
  for (size_t i = 0; i < findings->size(); i++) {
    Finding& f = (*findings)[i];
    f.file_line = f.file_column = f.utf16_column = 0;
    if (f.line > 0) {
      by_file[{f.path, piece_bytes_for_rule(f.rule)}].push_back({f.line, f.column, i});
      continue;
    }
    auto known = exists.find(f.path);
    if (known == exists.end()) {
      struct stat st;
      known = exists.emplace(f.path, stat(f.path.c_str(), &st) == 0).first;
    }
    if (known->second) f.file_line = 1;
  }
  std::string scratch;
  for (auto& [file, queries] : by_file) {
    std::sort(queries.begin(), queries.end());
    locate_in_file(bytes_of(file.first, &scratch), file.second, queries, findings);
  }
}

}  // namespace locale_keys
