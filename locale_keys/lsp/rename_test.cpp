/*
 * Runs rename and prepareRename requests against a small project and compares the resulting texts,
 * URIs or refusals. Each test first puts its files and open documents in place, then calls Check,
 * since a rename is refused until there is a model, and only then sends requests. Apply turns an
 * edit into the new text of each file it touches, so a file missing from the expected map is one
 * the edit must leave alone.
 */
#include "lsp/rename.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lsp/jsonrpc.h"
#include "lsp_workspace.h"
#include "test_util.h"

namespace locale_keys::lsp {
namespace {

using nlohmann::json;
using Texts = std::map<std::string, std::string>;

// The shared project: English with two keys, two translations, and sources whose calls pass known
// and unknown keys.
class RenameTest : public LspWorkspace {
 protected:
  void SetUp() override {
    LspWorkspace::SetUp();
    Write("locales/en.txt", "[menu_start]\nStart\n\n[menu_quit]\nQuit\n");
    // The second [menu_start] is deliberate: a rename must change every header of the key, not
    // just the first.
    Write("locales/de.txt", "[menu_quit]\nBeenden\n[menu_start]\nStarten\n[menu_start]\nnochmal\n");
    // French has no [menu_start], so renaming that key must leave this file out.
    Write("locales/fr.txt", "[menu_quit]\nQuitter\n");
    // This name is not a translation's, so its header must stay as it is even though it matches.
    Write("locales/index.txt", "[menu_start]\nnot a translation\n");
    // Columns in UTF-16: "é" is one unit, the emoji two.
    Write("src/main.c",
          "/* \xc3\xa9\xf0\x9f\x98\x80 */ GetLocaleText(\"menu_start\");\n"
          "  FormatLocaleText(buf, n, \"menu_start\", 1); GetLocaleText(\"menu_start_x\");\n");
    Write("src/other.c", "GetLocaleText(\"menu_quit\");\n");
    // English lacks this key, so the source is found through its finding and not through the
    // English keys it uses.
    Write("vendor/dovra/src/gone.c", "GetLocaleText(\"gone\");\n");
  }

  // Lines and characters count from 0, as in the protocol; newName is added to the position's
  // params.
  json Rename(const std::string& path, int line, int character, const std::string& name,
              bool document_changes = true) {
    json params = At(path, line, character);
    params["newName"] = name;
    return rename_request(Requests(), params, document_changes);
  }

  // The error a rename is refused with: "<code> <message>".
  std::string Refusal(const std::string& path, int line, int character, const std::string& name) {
    try {
      Rename(path, line, character, name);
    } catch (const RpcError& e) {
      return std::to_string(e.code) + " " + e.what();
    }
    // Returned when no RpcError came, so a rename that wrongly succeeds shows up as a plain
    // mismatch.
    return "not refused";
  }
};

// In the first line of main.c the key starts at column 25 and the closing quote is at 35, so those
// two positions are its ends in UTF-16 units. "menu_start_x" must survive, since keys are compared
// whole.
TEST_F(RenameTest, EveryCallAndEveryHeaderOfTheKeyIsRenamed) {
  Check();
  const Texts renamed = {
      {"src/main.c",
       "/* \xc3\xa9\xf0\x9f\x98\x80 */ GetLocaleText(\"start\");\n"
       "  FormatLocaleText(buf, n, \"start\", 1); GetLocaleText(\"menu_start_x\");\n"},
      {"locales/en.txt", "[start]\nStart\n\n[menu_quit]\nQuit\n"},
      {"locales/de.txt", "[menu_quit]\nBeenden\n[start]\nStarten\n[start]\nnochmal\n"},
  };
  // From the call (on its key, at either end), from English's header,
  // from a translation's.
  for (const auto& [path, line, character] :
       {std::tuple<std::string, int, int>{"src/main.c", 0, 25},
        {"src/main.c", 0, 35},
        {"src/main.c", 1, 30},
        {"locales/en.txt", 0, 3},
        {"locales/de.txt", 2, 0}}) {
    const json edit = Rename(path, line, character, "start");
    EXPECT_EQ(renamed, Apply(edit)) << path << " " << line << ":" << character;
    // The plain "changes" form must lead to the same texts as the versioned one.
    EXPECT_EQ(renamed, Apply(Rename(path, line, character, "start", false))) << path;
  }
  // A key English lacks: its calls (and any translation's header).
  EXPECT_EQ((Texts{{"vendor/dovra/src/gone.c", "GetLocaleText(\"here\");\n"}}),
            Apply(Rename("vendor/dovra/src/gone.c", 0, 16, "here")));
}

TEST_F(RenameTest, OpenDocumentsAreEditedAsTheEditorHasThem) {
  // The unsaved text has its calls on another line than the file on disk, so edits made against
  // the disk would land in the wrong place.
  Open("src/other.c", "int y;\nGetLocaleText(\"menu_quit\"); GetLocaleText(\"menu_quit\");\n", 4);
  Open("locales/fr.txt", "[menu_start]\nD\xc3\xa9marrer\n", 9);  // unsaved: no menu_quit
  Check();
  const json edit = Rename("locales/en.txt", 3, 2, "quit");
  // The open documents with their versions, the others with none.
  json versions = json::object();
  // Collects the version sent for each URI: a number for an open document, null for a file read
  // from disk.
  for (const json& change : edit["documentChanges"])
    versions[change["textDocument"]["uri"]] = change["textDocument"]["version"];
  // French is absent: its file on disk has [menu_quit], but the open text, which counts, does not.
  EXPECT_EQ((json{{Uri("src/other.c"), 4},
                  {Uri("locales/en.txt"), nullptr},
                  {Uri("locales/de.txt"), nullptr}}),
            versions);
  EXPECT_EQ((Texts{{"src/other.c", "int y;\nGetLocaleText(\"quit\"); GetLocaleText(\"quit\");\n"},
                   {"locales/en.txt", "[menu_start]\nStart\n\n[quit]\nQuit\n"},
                   {"locales/de.txt",
                    "[quit]\nBeenden\n[menu_start]\nStarten\n[menu_start]\nnochmal\n"}}),
            Apply(edit));
  // Nothing was written.
  EXPECT_EQ("GetLocaleText(\"menu_quit\");\n", ReadFile(Path("src/other.c")));
}

TEST_F(RenameTest, AFileOfTwoNamesIsEditedOnce) {
  // Two names of one translation and of one source, both read by the test:
  // a client that opens them as one buffer would apply each edit twice.
  Symlink("de.txt", "locales/de_AT.txt");
  // Each link adds a second name for a file already in the project, so source and translation
  // lists both hold a duplicate to drop.
  Symlink("other.c", "src/same.c");
  Check();
  json edit = Rename("locales/en.txt", 3, 2, "quit");
  // The source by the name the walk comes to first.
  std::vector<std::string> uris;
  for (const json& change : edit["documentChanges"]) uris.push_back(change["textDocument"]["uri"]);
  // An assert, since the next lines index into the list and would read past a shorter one.
  ASSERT_EQ(4u, uris.size());
  // Either name will do, because the order of the source walk is not fixed here.
  EXPECT_TRUE(uris[0] == Uri("src/other.c") || uris[0] == Uri("src/same.c")) << uris[0];
  // English goes first and translations follow in sorted order. "." sorts before "_", so "de.txt"
  // comes ahead of "de_AT.txt" and is the name kept while neither is open.
  EXPECT_EQ((std::vector<std::string>{Uri("locales/en.txt"), Uri("locales/de.txt"), Uri("locales/fr.txt")}),
            std::vector<std::string>(uris.begin() + 1, uris.end()));
  // The name open in the editor, with its unsaved text, is the one edited.
  Open("locales/de_AT.txt", "[menu_quit]\nBeenden!\n", 3);
  // The leading line break is only in the editor's text, so the result shows which text was
  // edited.
  Open("src/same.c", "\nGetLocaleText(\"menu_quit\");\n", 5);
  Check();
  edit = Rename("locales/en.txt", 3, 2, "quit");
  EXPECT_EQ((Texts{{"src/same.c", "\nGetLocaleText(\"quit\");\n"},
                   {"locales/en.txt", "[menu_start]\nStart\n\n[quit]\nQuit\n"},
                   {"locales/de_AT.txt", "[quit]\nBeenden!\n"},
                   {"locales/fr.txt", "[quit]\nQuitter\n"}}),
            Apply(edit));
  // One change per file: keeping both names of the two linked files would make six.
  EXPECT_EQ(4u, edit["documentChanges"].size());
}

TEST_F(RenameTest, InvalidAndTakenNamesAreRefused) {
  // [old_one] is only in French, which has no [menu_start] to rename. It must still block the
  // name, so headers are checked for a clash even in files that would get no edit.
  Write("locales/fr.txt", "[menu_quit]\nQuitter\n[old_one]\nAncien\n");
  Check();
  const std::string failed =
      std::to_string(error_code::kRequestFailed) + " cannot rename [menu_start]: ";
  // The long name has 128 bytes, one over the limit. Renaming a key to its own name is refused
  // too, because its own English header already counts as taken.
  const struct {
    std::string name, refusal;
  } cases[] = {
      {"", failed + "a key cannot be empty"},
      {std::string(128, 'k'), failed + "a key holds at most 127 bytes, and this one has 128"},
      {"a]b", failed + "a key cannot hold \"]\", which ends its header"},
      {"a\"b", failed + "a key cannot hold a double quote, which ends its literal in a call"},
      {"a\nb", failed + "a key cannot hold a line break"},
      {"a\\nb", failed + "a key cannot hold a backslash, which starts an escape in a C literal"},
      {"menu_quit", failed + "[menu_quit] already exists in locales/en.txt"},
      {"menu_start", failed + "[menu_start] already exists in locales/en.txt"},
      {"old_one", failed + "[old_one] already exists in locales/fr.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.refusal, Refusal("src/main.c", 0, 26, c.name)) << c.name;
  // Column 2 lies in the comment, before any call.
  EXPECT_EQ(std::to_string(error_code::kRequestFailed) + " there is no key here to rename",
            Refusal("src/main.c", 0, 2, "x"));
  try {
    // At gives params without a newName, which is a fault of the request and so InvalidParams, not
    // RequestFailed.
    rename_request(Requests(), At("src/main.c", 0, 26), true);
    FAIL() << "no error";
  } catch (const RpcError& e) {
    EXPECT_EQ(error_code::kInvalidParams, e.code);
  }
}

// The header's 12 bytes and 499 more make 511. With [start], 7 bytes long, the cut would fall 5
// bytes later, inside [menu_quit], and that header would be lost.
TEST_F(RenameTest, AFileWithAHeaderInsideALongerLineIsRefused) {
  // The reader cuts the line after 511 bytes, where [menu_quit] starts; a
  // longer [menu_start] would move the cut, and menu_quit's entry with it.
  Write("locales/de.txt", "[menu_start]" + std::string(499, 'x') + "[menu_quit]\nBeenden\n");
  Check();
  EXPECT_EQ(std::to_string(error_code::kRequestFailed) +
                " cannot rename [menu_start]: locales/de.txt has a header inside a longer line "
                "(line 2), where an edit could split the line",
            Refusal("src/main.c", 0, 26, "start"));
}

TEST_F(RenameTest, ALocaleFileOutsideTheProjectIsRefused) {
  // A translation linked to a file elsewhere: fix and import refuse to
  // change it, and so does a rename.
  remove(Path("locales/fr.txt").c_str());
  // The file holds [menu_quit], so the rename has an edit for it; a locale file without edits is
  // not tested for lying outside.
  WriteFile(base_ + "/fr.txt", "[menu_quit]\nQuitter\n");
  Symlink(base_ + "/fr.txt", "locales/fr.txt");
  Check();
  // The message names the resolved target, so the expected text is resolved as well, in case the
  // temporary directory is reached through a link.
  char real[4096];
  EXPECT_EQ(std::to_string(error_code::kRequestFailed) +
                " cannot rename [menu_quit]: locales/fr.txt lies outside the project (" +
                realpath((base_ + "/fr.txt").c_str(), real) + ")",
            Refusal("src/other.c", 0, 16, "quit"));
}

// The range covers the key alone, without quotes or brackets, so an editor can offer just that
// text for change.
TEST_F(RenameTest, PrepareRenameGivesTheKeyAndItsRange) {
  // In UTF-8 the "é" takes two bytes and the emoji four, three more than in UTF-16, so the key
  // moves from column 25 to 28.
  Check(PositionEncoding::kUtf8);
  // In bytes, the emoji is four.
  EXPECT_EQ((json{{"range",
                   {{"start", {{"line", 0}, {"character", 28}}},
                    {"end", {{"line", 0}, {"character", 38}}}}},
                  {"placeholder", "menu_start"}}),
            prepare_rename_request(Requests(), At("src/main.c", 0, 30)));
  // The bracket is column 0, so the ten-byte key runs from 1 to 11, with the end exclusive.
  EXPECT_EQ((json{{"range",
                   {{"start", {{"line", 2}, {"character", 1}}},
                    {"end", {{"line", 2}, {"character", 11}}}}},
                  {"placeholder", "menu_start"}}),
            prepare_rename_request(Requests(), At("locales/de.txt", 2, 5)));
  // A default json is null, the answer for a place without a key: here a comment, then an entry's
  // text, then a file that is neither source nor locale file.
  EXPECT_EQ(json(), prepare_rename_request(Requests(), At("src/main.c", 0, 3)));
  EXPECT_EQ(json(), prepare_rename_request(Requests(), At("locales/de.txt", 1, 0)));
  EXPECT_EQ(json(), prepare_rename_request(Requests(), At("README", 0, 0)));
}

}  // namespace
}  // namespace locale_keys::lsp
