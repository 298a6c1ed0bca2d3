/*
 * Feeds the document store the JSON an editor would send and reads back text, version and project
 * path. Small builders make the params, so a test spells out little more than what matters to it.
 * Accepted edits are checked in both encodings, refused notifications must leave the open document
 * as it was, and lookups are tried by URI and by project path.
 */
#include "lsp/document_store.h"

#include <gtest/gtest.h>

#include <string>

namespace locale_keys::lsp {
namespace {

using nlohmann::json;

const char kUri[] = "file:///p/src/a.c";

// Opens at version 1, while the changes below carry version 2, so the stored version tells whether
// a change was applied.
json Open(const std::string& text, const std::string& uri = kUri) {
  return {{"textDocument", {{"uri", uri}, {"languageId", "c"}, {"version", 1}, {"text", text}}}};
}

// The uint32_t parameters become unsigned JSON numbers, which the store demands of positions; a
// plain int would be stored as signed and refused.
json Range(uint32_t l1, uint32_t c1, uint32_t l2, uint32_t c2) {
  return {{"start", {{"line", l1}, {"character", c1}}}, {"end", {{"line", l2}, {"character", c2}}}};
}

json Change(int version, const json& changes) {
  return {{"textDocument", {{"uri", kUri}, {"version", version}}}, {"contentChanges", changes}};
}

TEST(DocumentStoreTest, IncrementalChangesInEitherEncoding) {
  struct Case {
    PositionEncoding encoding;
    std::string text;
    json changes;
    std::string result;
  };
  const Case cases[] = {
      // Whole text, then a range in it: changes apply in order.
      {PositionEncoding::kUtf16, "old", json::array({{{"text", "ab\ncd"}}, {{"range", Range(1, 0, 1, 1)}, {"text", "X"}}}),
       "ab\nXd"},
      // UTF-16: the emoji is two units; a bad byte is one.
      {PositionEncoding::kUtf16, "\xf0\x9f\x98\x80" "a\xff" "b\n",
       json::array({{{"range", Range(0, 2, 0, 3)}, {"text", "A"}}, {{"range", Range(0, 4, 0, 5)}, {"text", "B"}}}),
       "\xf0\x9f\x98\x80" "A\xff" "B\n"},
      // UTF-8: bytes.
      {PositionEncoding::kUtf8, "\xc3\xa9x\r\ny", json::array({{{"range", Range(0, 2, 1, 0)}, {"text", ""}}}), "\xc3\xa9y"},
      // Insertion past the end of a line and past the last line: at the ends.
      {PositionEncoding::kUtf16, "ab\ncd", json::array({{{"range", Range(0, 9, 0, 9)}, {"text", "!"}},
                                                       {{"range", Range(7, 0, 8, 0)}, {"text", "?"}}}),
       "ab!\ncd?"},
      // Bytes that are not UTF-8 in the new text are kept.
      {PositionEncoding::kUtf16, "", json::array({{{"range", Range(0, 0, 0, 0)}, {"text", "k\xfe"}}}), "k\xfe"},
  };
  for (const Case& c : cases) {
    // A fresh store for each case, since the encoding differs between them.
    DocumentStore store;
    store.configure("/p", c.encoding);
    std::string error;
    ASSERT_TRUE(store.did_open(Open(c.text), &error)) << error;
    ASSERT_TRUE(store.did_change(Change(2, c.changes), &error)) << error << c.changes;
    const Document* doc = store.find(kUri);
    ASSERT_NE(nullptr, doc);
    EXPECT_EQ(c.result, doc->text) << c.changes;
    EXPECT_EQ(2, doc->version);
    EXPECT_EQ("src/a.c", doc->path);
  }
}

TEST(DocumentStoreTest, MalformedNotificationsChangeNothing) {
  DocumentStore store;
  store.configure("/p", PositionEncoding::kUtf16);
  std::string error;
  ASSERT_TRUE(store.did_open(Open("abc"), &error));
  struct Case {
    json params;
    const char* error;
  };
  // The first case starts with a valid whole-text change: "xyz" must not survive when the second
  // change is refused. The others lack a text, have a negative line, name an unopened URI, and
  // lack a version.
  const Case cases[] = {
      {Change(2, json::array({{{"text", "xyz"}}, {{"range", Range(0, 2, 0, 1)}, {"text", "y"}}})),
       "didChange with a range that ends before it starts: file:///p/src/a.c"},
      {Change(2, json::array({{{"range", Range(0, 0, 0, 1)}}})),
       "didChange with a change that is not a text and a range of two positions: file:///p/src/a.c"},
      {Change(2, json::array({{{"range", {{"start", {{"line", -1}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}}}, {"text", ""}}})),
       "didChange with a change that is not a text and a range of two positions: file:///p/src/a.c"},
      {{{"textDocument", {{"uri", "file:///p/other.c"}, {"version", 2}}}, {"contentChanges", json::array()}},
       "didChange for a document that is not open: file:///p/other.c"},
      {{{"textDocument", {{"uri", kUri}}}, {"contentChanges", json::array()}},
       "didChange without a textDocument of uri and version, or without contentChanges"},
  };
  for (const Case& c : cases) {
    // Cleared so that a message left by the previous case cannot pass for this one's.
    error.clear();
    EXPECT_FALSE(store.did_change(c.params, &error));
    EXPECT_EQ(c.error, error);
    // The cases share one store, which works because each must leave the text "abc" at version 1.
    EXPECT_EQ("abc", store.find(kUri)->text);
    EXPECT_EQ(1, store.find(kUri)->version);
  }
  // The missing text makes this fail even though the URI is already open.
  EXPECT_FALSE(store.did_open({{"textDocument", {{"uri", kUri}, {"version", 1}}}}, &error));
  EXPECT_FALSE(store.did_close({{"textDocument", {{"uri", "file:///p/x.c"}}}}, &error));
  EXPECT_EQ("didClose for a document that is not open: file:///p/x.c", error);
}

TEST(DocumentStoreTest, DocumentsByUriAndProjectPath) {
  DocumentStore store;
  store.configure("/p", PositionEncoding::kUtf16);
  std::string error;
  ASSERT_TRUE(store.did_open(Open("[a]\nA\n", "file:///p/locales/de.txt"), &error));
  ASSERT_TRUE(store.did_open(Open("x", "file:///elsewhere/b.c"), &error));
  ASSERT_TRUE(store.did_open(Open("y", "untitled:1"), &error));
  EXPECT_EQ("file:///p/locales/de.txt", store.find_path("locales/de.txt")->uri);
  EXPECT_EQ("", store.find("file:///elsewhere/b.c")->path);
  EXPECT_EQ("", store.find("untitled:1")->path);
  // Two open documents have the path "" here, and neither may be returned.
  EXPECT_EQ(nullptr, store.find_path(""));
  EXPECT_EQ(3u, store.documents().size());
  ASSERT_TRUE(store.did_close({{"textDocument", {{"uri", "file:///p/locales/de.txt"}}}}, &error));
  EXPECT_EQ(nullptr, store.find_path("locales/de.txt"));
}

}  // namespace
}  // namespace locale_keys::lsp
