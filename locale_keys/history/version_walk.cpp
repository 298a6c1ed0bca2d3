#include "history/version_walk.h"

#include <algorithm>
#include <tuple>

namespace locale_keys {

namespace {

// The texts of a state; `known` is false when the clone does not hold them.
std::shared_ptr<const KeyTexts> read_state(FileHistory* history, const FileState& state,
                                           bool* known) {
  *known = state.kind != FileState::kUnknown;
  if (state.kind != FileState::kBlob) return std::make_shared<KeyTexts>();
  std::string bytes;
  *known = history->read_blob(state.blob, &bytes);
  return std::make_shared<KeyTexts>(KeyTexts::parse(std::move(bytes)));
}

}  // namespace

void walk_versions(FileHistory* history, const std::vector<WalkedFile>& files) {
  struct Walked {
    std::vector<FileState> states;
    std::shared_ptr<const KeyTexts> newer;  // the texts of the state read last
    bool done = false;
  };
  std::vector<Walked> walked(files.size());
  // (commit, file, state): the state's change, at the commit it came in.
  std::vector<std::tuple<int, size_t, size_t>> changes;
  for (size_t f = 0; f < files.size(); f++) {
    walked[f].states = history->file_states(files[f].path);
    for (size_t j = 0; j + 1 < walked[f].states.size(); j++)
      changes.emplace_back(walked[f].states[j].since, f, j);
  }
  // HEAD's versions, newest first, then every change in the log's order.
  std::vector<size_t> heads(files.size());
  for (size_t f = 0; f < files.size(); f++) heads[f] = f;
  std::stable_sort(heads.begin(), heads.end(), [&](size_t a, size_t b) {
    return walked[a].states[0].since < walked[b].states[0].since;
  });
  for (size_t f : heads) {
    bool known;
    walked[f].newer = read_state(history, walked[f].states[0], &known);
    files[f].reader->head(walked[f].newer, known);
    walked[f].done = !known;
  }
  std::sort(changes.begin(), changes.end());
  for (const auto& [since, f, j] : changes) {
    Walked& w = walked[f];
    if (w.done) continue;
    bool known;
    std::shared_ptr<const KeyTexts> older = read_state(history, w.states[j + 1], &known);
    if (!known) {
      files[f].reader->unknown_before(*w.newer, since);
      w.done = true;
      continue;
    }
    files[f].reader->change(*w.newer, *older, since);
    w.newer = std::move(older);
  }
}

}  // namespace locale_keys
