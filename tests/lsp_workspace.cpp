/*
 * Builds in the test's own process the state that the server's requests read, and plays the client
 * that carries out the edits they propose. Open fills the document store, Check runs the checker
 * over the project and those open texts into a new model, and Requests passes model, store, root
 * and encoding on. Apply works out the edited texts and returns them without writing to disk. Open
 * has to come before Check, or the model misses the editor's text.
 */
#include "lsp_workspace.h"

#include <algorithm>
#include <vector>

#include "document/locale_document.h"
#include "lsp/project_check.h"
#include "lsp/project_root.h"

using locale_keys::lsp::PositionEncoding;
using nlohmann::json;

namespace lsp = locale_keys::lsp;

void LspWorkspace::Check(PositionEncoding encoding) {
  Enter();
  encoding_ = encoding;
  // Open may have configured the store with the earlier encoding, so it is set again.
  documents_.configure(root_, encoding);
  lsp::OpenTexts open;
  for (const auto& [uri, doc] : documents_.documents())
    open[doc.path] = std::make_shared<lsp::OpenText>(lsp::OpenText{doc.text, doc.version});
  model_ = std::make_unique<lsp::ProjectModel>(encoding);
  lsp::ProjectChecker checker(encoding, 2);
  lsp::Changes changes;
  changes.everything = true;
  // The first round checks everything. A second, for the listing only, runs if the first asks for
  // a recheck; there is no third.
  for (int round = 0; round < 2; round++) {
    lsp::Update update = checker.check(*model_, changes, open, [] { return false; });
    ASSERT_FALSE(update.cancelled);
    // Read before the update is moved into the model.
    const bool again = update.recheck_all;
    model_->apply(std::move(update));
    if (!again) break;
    changes = lsp::Changes();
    changes.listing = true;
  }
}

void LspWorkspace::Open(const std::string& path, const std::string& text, int version) {
  documents_.configure(root_, encoding_);
  std::string error;
  ASSERT_TRUE(documents_.did_open(
      {{"textDocument",
        {{"uri", Uri(path)}, {"languageId", "c"}, {"version", version}, {"text", text}}}},
      &error))
      << error;
}

// The model is null before Check, and a later Check replaces it, so the result should not be kept
// across one.
lsp::Requests LspWorkspace::Requests() const {
  return lsp::Requests(model_.get(), documents_, root_, encoding_);
}

std::string LspWorkspace::Uri(const std::string& path) const {
  return lsp::file_uri_of_path(root_ + "/" + path);
}

json LspWorkspace::At(const std::string& path, int line, int character) const {
  json params = {{"textDocument", {{"uri", Uri(path)}}}};
  // `line` alone decides whether there is a position, so give `character` with it. The casts store
  // unsigned numbers, as the JSON parser does for integers that are not negative.
  if (line >= 0)
    params["position"] = {{"line", (unsigned)line}, {"character", (unsigned)character}};
  return params;
}

std::map<std::string, std::string> LspWorkspace::Apply(const json& edit) const {
  // The edits of each file, by URI, and the version each names.
  std::vector<std::pair<std::string, const json*>> files;
  if (edit.contains("documentChanges")) {
    EXPECT_FALSE(edit.contains("changes"));
    for (const json& change : edit["documentChanges"]) {
      const std::string uri = change["textDocument"]["uri"];
      const lsp::Document* doc = documents_.find(uri);
      // The version must be the open document's, or null for a file that is not open.
      EXPECT_EQ(doc ? json(doc->version) : json(), change["textDocument"]["version"]) << uri;
      files.emplace_back(uri, &change["edits"]);
    }
  } else {
    for (const auto& [uri, edits] : edit["changes"].items()) files.emplace_back(uri, &edits);
  }
  std::map<std::string, std::string> texts;
  for (const auto& [uri, edits] : files) {
    std::string absolute;
    EXPECT_TRUE(lsp::path_of_file_uri(uri, &absolute)) << uri;
    const std::string path = lsp::project_path_of(root_, absolute);
    std::string text;
    if (const lsp::Document* doc = documents_.find(uri))
      text = doc->text;
    else
      EXPECT_TRUE(locale_keys::read_regular_file(path, &text)) << path;
    // Each edit's byte range in the text as it was, applied from the last.
    std::vector<std::tuple<size_t, size_t, std::string>> spans;
    // All offsets refer to the unedited text, so they are collected before anything is replaced.
    for (const json& e : *edits) {
      const json& r = e["range"];
      const size_t from =
          lsp::offset_of(text, {r["start"]["line"], r["start"]["character"]}, encoding_);
      const size_t to = lsp::offset_of(text, {r["end"]["line"], r["end"]["character"]}, encoding_);
      EXPECT_LE(from, to);
      spans.emplace_back(from, to, e["newText"].get<std::string>());
    }
    std::sort(spans.begin(), spans.end());
    // Spans may touch: [2,5) and [5,7) pass, [2,5) and [4,7) do not.
    for (size_t i = 1; i < spans.size(); i++)
      EXPECT_LE(std::get<1>(spans[i - 1]), std::get<0>(spans[i])) << path << ": edits overlap";
    // Going backwards keeps the earlier offsets valid when a replacement changes the length.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it)
      text.replace(std::get<0>(*it), std::get<1>(*it) - std::get<0>(*it), std::get<2>(*it));
    // A second entry for a file would start from its original text and lose the first one's edits.
    EXPECT_FALSE(texts.count(path)) << path << " edited twice";
    texts[path] = text;
  }
  return texts;
}
