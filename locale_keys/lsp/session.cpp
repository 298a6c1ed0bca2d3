/*
 * Turns editor and disk events into checks on the server's worker and sends the resulting
 * diagnostics to the client. An event becomes a Changes value, is merged into the mutex-guarded
 * inbox, and is taken by a job that schedule() posts. The job's completion applies the update to
 * the model, publishes, and calls schedule() again for what arrived meanwhile. The checking_ flag
 * keeps checks from overlapping, so the model is not updated while one reads it. Nothing is
 * checked until the initialized event has created the model.
 */
#include "lsp/session.h"

#include <malloc.h>
#include <unistd.h>

#include <exception>

#include "base/clock.h"
#include "locale_keys_core/locale_format.h"
#include "lsp/code_actions.h"
#include "lsp/completion.h"
#include "lsp/hover.h"
#include "lsp/json_text.h"
#include "lsp/navigation.h"
#include "lsp/project_root.h"
#include "lsp/protocol.h"
#include "lsp/rename.h"
#include "lsp/symbols.h"
#include "lsp/workspace_edit.h"

namespace locale_keys::lsp {

using nlohmann::json;

namespace {

// 64-bit FNV-1a: each byte is xored in before the multiplication, which wraps modulo 2^64. Reading
// bytes as unsigned char keeps those from 0x80 up from being sign-extended into the high bits.
uint64_t fnv1a64(const std::string& text) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// What changes when the file at project path `path` changes.
Changes changes_of(const std::string& path) {
  Changes changes;
  switch (project_file_kind(path)) {
    case ProjectFile::kEnglish: changes.english = true; break;
    case ProjectFile::kTranslation: changes.translations.insert(path); break;
    case ProjectFile::kSource: changes.sources.insert(path); break;
    case ProjectFile::kOther: break;
  }
  return changes;
}

// One line on what a check took, for the log.
std::string describe(const Changes& c) {
  // Stands for all the other flags, so they are not listed after it. Otherwise the parts are
  // joined by commas: English with two sources gives "English, 2 source file(s)".
  if (c.everything) return "the whole project";
  std::string what;
  auto add = [&what](const std::string& part) { what += (what.empty() ? "" : ", ") + part; };
  if (c.english) add("English");
  if (c.listing || c.history) add("every translation");
  if (c.history) add("the history");
  if (!c.translations.empty()) add(std::to_string(c.translations.size()) + " translation(s)");
  if (!c.sources.empty()) add(std::to_string(c.sources.size()) + " source file(s)");
  if (c.rewalk) add("the source trees");
  return what.empty() ? "nothing" : what;
}

}  // namespace

Session::Session(Server& server, SessionOptions options)
    : server_(server), options_(options), inbox_(std::make_shared<Inbox>()) {
  server_.on_initialized([this] { start(); });
  server_.on_document_change(
      [this](const std::string& uri, const std::string& path) { document_changed(uri, path); });
  server_.on_disk_changes([this](const std::vector<std::string>& paths) { disk_changed(paths); });
  server_.every(1000, [this] { watch_history(); });
  answer("textDocument/completion", completion_request,
         {{"completionProvider", {{"triggerCharacters", {"\""}}}}});
  answer("textDocument/hover", hover_request, {{"hoverProvider", true}});
  answer("textDocument/definition", definition_request, {{"definitionProvider", true}});
  answer("textDocument/references", references_request, {{"referencesProvider", true}});
  answer("textDocument/documentSymbol", document_symbols_request, {{"documentSymbolProvider", true}});
  // The edits go as versioned documentChanges where the client takes them.
  auto with_edits = [this](json (*feature)(const Requests&, const json&, bool)) -> Feature {
    // The client's capabilities are looked up at each request, not when the feature is registered,
    // because the constructor runs before the client has sent them.
    return [this, feature](const Requests& requests, const json& params) {
      return feature(requests, params, takes_document_changes(server_.client_capabilities()));
    };
  };
  answer("textDocument/codeAction", with_edits(code_action_request),
         {{"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}}});
  // Adds no capability of its own: the client learns of prepareRename from prepareProvider in the
  // rename entry below.
  answer("textDocument/prepareRename", prepare_rename_request, json::object());
  answer("textDocument/rename", with_edits(rename_request), {{"renameProvider", {{"prepareProvider", true}}}});
}

void Session::answer(const std::string& method, Feature feature, const json& capabilities) {
  server_.add_capabilities(capabilities);
  server_.dispatcher().on_request(method, [this, feature](const json&, const json& params) {
    return std::optional<json>(feature(requests(), params));
  });
}

Requests Session::requests() const {
  // Features get a null model until one exists and reports itself checked, so they must cope with
  // having the open documents alone.
  const ProjectModel* model = model_ && model_->checked() ? model_.get() : nullptr;
  return Requests(model, server_.documents(), server_.root(), server_.encoding());
}

// The destructor's body runs before the members are destroyed, so the worker stops while the model
// and checker that its job holds by raw pointer still exist.
Session::~Session() { server_.worker().stop(); }

void Session::start() {
  // A repeated initialized event must not replace the model and checker, which a running check may
  // be using.
  if (model_) return;
  model_ = std::make_unique<ProjectModel>(server_.encoding());
  checker_ = std::make_unique<ProjectChecker>(server_.encoding(), options_.threads);
  Changes everything;
  everything.everything = true;
  add_changes(everything);
  schedule();
}

void Session::add_changes(const Changes& changes) {
  std::lock_guard<std::mutex> lock(inbox_->mutex);
  inbox_->changes.merge(changes);
  // Set under the same lock as the merge. A check clears the flag while it takes the changes, so
  // it cannot clear it for a change it has not taken.
  if (changes.everything || changes.english) inbox_->english_changed = true;
}

void Session::document_changed(const std::string& uri, const std::string& path) {
  if (path.empty() || project_file_kind(path) == ProjectFile::kOther) return;
  const Document* doc = server_.documents().find(uri);
  {
    // The text goes into the inbox before its change does. In the other order, a check starting
    // between the two locks could take the change with the old text, and the new text would go
    // unchecked.
    std::lock_guard<std::mutex> lock(inbox_->mutex);
    if (doc) inbox_->open[path] = std::make_shared<OpenText>(OpenText{doc->text, doc->version});
    else inbox_->open.erase(path);
  }
  add_changes(changes_of(path));
  // Queued whatever the check finds, since opening or closing a document by itself decides whether
  // an empty list is due; see publish().
  unpublished_.insert(path);
  schedule();
}

void Session::disk_changed(const std::vector<std::string>& paths) {
  Changes changes;
  for (const std::string& path : paths) {
    // An empty path names no file to narrow the check to, so the whole project is checked.
    if (path.empty()) {
      changes.everything = true;
      continue;
    }
    const ProjectFile kind = project_file_kind(path);
    if (server_.documents().find_path(path)) {
      // The editor's text stands for it; but a file the editor has just
      // saved for the first time joins the walk or the listing, its
      // findings then from that text.
      if (kind == ProjectFile::kSource && model_ && !model_->source(path)) {
        changes.rewalk = true;
        changes.sources.insert(path);
      } else if (kind == ProjectFile::kTranslation && model_ && !model_->translations().count(path)) {
        changes.translations.insert(path);
      }
      continue;
    }
    if (kind == ProjectFile::kSource) changes.rewalk = true;  // it may be new, or gone
    if (kind != ProjectFile::kOther) {
      changes.merge(changes_of(path));
    } else if (path == kLocalesDir || path.rfind(std::string(kLocalesDir) + "/", 0) == 0) {
      changes.english = changes.listing = true;
    } else {  // a directory of (or above) a source tree
      changes.source_dirs.insert(path);
      changes.rewalk = true;
    }
  }
  if (changes.empty()) return;
  add_changes(changes);
  schedule();
}

void Session::schedule() {
  // Changes that arrive during a check stay in the inbox, and finish() calls this again, so
  // returning here loses nothing.
  if (!model_ || checking_ || server_.dispatcher().shut_down()) return;
  {
    std::lock_guard<std::mutex> lock(inbox_->mutex);
    if (inbox_->changes.empty()) return;
  }
  checking_ = true;
  const int debounce_ms = first_check_ ? 0 : options_.debounce_ms;
  first_check_ = false;
  std::shared_ptr<Inbox> inbox = inbox_;
  const ProjectModel* model = model_.get();
  ProjectChecker* checker = checker_.get();
  server_.worker().post([this, inbox, model, checker, debounce_ms](const std::atomic<bool>& cancelled)
                            -> Worker::Completion {
    // The wait comes before the changes are taken, so edits arriving during it join this check. It
    // is also left out of the logged time.
    if (debounce_ms > 0) usleep((useconds_t)debounce_ms * 1000);
    const double started = monotonic_seconds();
    Changes changes;
    OpenTexts open;
    {
      std::lock_guard<std::mutex> lock(inbox->mutex);
      // Swapping with an empty value leaves the inbox ready for later edits, while the open texts
      // are copied because later checks need them too.
      std::swap(changes, inbox->changes);
      open = inbox->open;
      inbox->english_changed = false;
    }
    auto update = std::make_shared<Update>();
    try {
      *update = checker->check(*model, changes, open,
                               [&] { return cancelled.load() || inbox->english_changed.load(); });
    } catch (const std::exception& e) {
      // Copied out because the exception is gone by the time the completion runs.
      const std::string error = e.what();
      return [this, error] {
        checking_ = false;
        server_.log("a check failed: " + error);
        schedule();
      };
    }
    return [this, update, started] { finish(update, monotonic_seconds() - started); };
  });
}

void Session::finish(std::shared_ptr<Update> update, double seconds) {
  checking_ = false;
  if (server_.dispatcher().shut_down()) return;
  if (update->cancelled) {
    // Checked again with what came since.
    std::lock_guard<std::mutex> lock(inbox_->mutex);
    // The lock ends with this branch, before schedule() below takes the same mutex.
    inbox_->changes.merge(update->checked);
  } else {
    if (update->recheck_all) {
      Changes all;
      all.listing = true;
      add_changes(all);
    }
    // The history's notes, once each ("locale_keys lsp: outdated-translation is off: ...").
    for (const std::string& note : update->history_notes)
      server_.log(note.compare(0, 13, "locale_keys: ") == 0 ? note.substr(13) : note);
    if (update->history_read) history_ = std::move(update->history_read);
    // This text and the flag below are worked out before apply(), which is handed the update by
    // move.
    const std::string what = describe(update->checked);
    const bool large = update->english_keys || update->locales_checked;
    for (const std::string& path : model_->apply(std::move(*update))) unpublished_.insert(path);
    update.reset();
    // What the last model and the check held goes back to the system.
    if (large) malloc_trim(0);
    if (server_.verbose())
      server_.log("checked " + what + " in " + std::to_string((int)(seconds * 1000 + 0.5)) + " ms");
    publish_ready();
  }
  schedule();
}

void Session::watch_history() {
  if (!model_ || !history_ || !history_->places) return;
  std::string stamp = refs_stamp(*history_->places);
  if (stamp == history_->stamp) return;
  history_->stamp = std::move(stamp);  // read again once, whatever checks come before
  if (server_.verbose()) server_.log("HEAD or the refs moved: reading the history again");
  Changes changes;
  changes.history = true;
  add_changes(changes);
  schedule();
}

void Session::publish_ready() {
  Changes waiting;
  {
    std::lock_guard<std::mutex> lock(inbox_->mutex);
    // A copy, so that the mutex is not held while diagnostics are built and sent.
    waiting = inbox_->changes;
  }
  for (auto it = unpublished_.begin(); it != unpublished_.end();) {
    // A file with a change waiting is published after that change's check.
    const std::string& path = *it;
    // If a translation is edited again during its check, the findings just applied belong to the
    // older text. Its path stays queued until a later finish() sees no change waiting for it.
    if (waiting.sources.count(path) || waiting.translations.count(path) ||
        (waiting.english && path == kEnglishPath)) {
      ++it;
      continue;
    }
    publish(path);
    it = unpublished_.erase(it);
  }
}

void Session::publish(const std::string& path) {
  json diagnostics = json::array();
  for (const Diagnostic* d : model_->diagnostics(path)) diagnostics.push_back(diagnostic_json(*d));
  // Hashing the serialized list lets published_ keep eight bytes per path instead of the
  // diagnostics themselves.
  const uint64_t hash = fnv1a64(dump_json(diagnostics));
  const Document* doc = server_.documents().find_path(path);
  // Published for an open document, and while the file has findings; an
  // empty list once when they are gone.
  const bool keep = doc || !diagnostics.empty();
  auto last = published_.find(path);
  // With a record, an equal hash means nothing new to send; without one, a file that need not be
  // kept has nothing to clear. A closed file going from one finding to none has a differing hash,
  // so the empty list is sent and the record dropped; the next call finds no record and sends
  // nothing.
  if (last != published_.end() ? last->second == hash : !keep) {
    // Reached when a document whose last list was already empty is closed: the record goes without
    // another notification.
    if (!keep && last != published_.end()) published_.erase(last);
    return;
  }
  json params = {{"uri", requests().uri_of(path)}, {"diagnostics", diagnostics}};
  // Files that are not open have no version to report.
  if (doc) params["version"] = doc->version;
  server_.dispatcher().notify("textDocument/publishDiagnostics", params);
  if (keep) published_[path] = hash;
  else published_.erase(path);
}

}  // namespace locale_keys::lsp
