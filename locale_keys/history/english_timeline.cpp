#include "history/english_timeline.h"

#include <algorithm>

namespace locale_keys {

// Each change closes a stretch for every key whose text differs across it.
// The last state (no file, or beyond the clone) has no text, so every key
// of the state before it closes there.
void EnglishTimeline::change(const KeyTexts& newer, const KeyTexts& older, int since) {
  for (const auto& [key, text] : newer.pairs()) {
    const std::string_view* before = older.find(key);
    if (!before || *before != text)
      stretches_[std::string(key)].push_back({since, true, std::string(text)});
  }
  for (const auto& [key, text] : older.pairs())
    if (!newer.find(key)) stretches_[std::string(key)].push_back({since, false, ""});
}

void EnglishTimeline::unknown_before(const KeyTexts& newer, int since) {
  change(newer, KeyTexts(), since);
  known_until_ = since;
}

PastText EnglishTimeline::at(const std::string& key, int commit) const {
  PastText past;
  if (commit > known_until_) return past;
  // The state holding at `commit`: the newest one that came in at or before it.
  auto state = std::lower_bound(states_.begin(), states_.end() - 1, commit,
                                [](const FileState& s, int c) { return s.since < c; });
  if (state->kind != FileState::kBlob) {
    past.kind = state->kind == FileState::kAbsent ? PastText::kNoFile : PastText::kUnknown;
    return past;
  }
  past.kind = PastText::kNoKey;
  auto it = stretches_.find(key);
  if (it == stretches_.end()) return past;
  for (const Stretch& stretch : it->second) {
    if (stretch.since < commit) continue;
    if (stretch.present) {
      past.kind = PastText::kText;
      past.text = stretch.text;
    }
    break;
  }
  return past;
}

int EnglishTimeline::unchanged_since(const std::string& key) const {
  auto it = stretches_.find(key);
  if (it == stretches_.end() || it->second.empty() || !it->second[0].present) return -1;
  return it->second[0].since;
}

}  // namespace locale_keys
