// The language server's check of what changed, on its worker thread: the
// source files that changed are scanned again (all of them when English's
// keys changed), and the locale files whose findings may have changed are
// checked by a project view that takes the used keys from the source files'
// calls: English always (its unused keys), a translation when it changed,
// every translation when English or the keys passed to FormatLocaleText
// changed. A source edit that changes no key's use builds no view. The
// view judges the translations it checks against the git history as lint
// does, with the history read once and kept (kept_history.h).
#ifndef LOCALE_KEYS_LSP_PROJECT_CHECK_H_
#define LOCALE_KEYS_LSP_PROJECT_CHECK_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lsp/kept_history.h"
#include "lsp/project_model.h"
#include "text/suggest.h"

namespace locale_keys::lsp {

// Checks changes one after another; its state (the "did you mean" cache) is
// its own, so it lives on the worker.
class ProjectChecker {
 public:
  // Checks with positions in `encoding`, scanning all sources on up to
  // `threads` threads (0: one per CPU the process may use).
  explicit ProjectChecker(PositionEncoding encoding, int threads = 0)
      : encoding_(encoding), threads_(threads) {}

  // Checks `changes` against `model` (which nothing changes meanwhile),
  // reading the open documents from `open` and the other files from the
  // disk, in the working directory (the project root). Stops early, with
  // Update::cancelled, once `stop` says so.
  Update check(const ProjectModel& model, const Changes& changes, const OpenTexts& open,
               const std::function<bool()>& stop);

 private:
  // Adds "did you mean" to the findings of `file`, anew.
  void suggest(SourceFile* file);

  PositionEncoding encoding_;
  int threads_;
  std::vector<std::string> suggester_keys_;  // the English keys the suggester knows
  std::unique_ptr<KeySuggester> suggester_;
  KeptHistory history_;  // read by the first view, and again when it may have moved
};

// The source files the test's walk finds, in walk order.
std::vector<std::string> walk_sources();

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_PROJECT_CHECK_H_
