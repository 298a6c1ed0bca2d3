/*
 * Checks the URI, root and path helpers, mostly with tables of inputs and expected answers. Failed
 * table rows print their input, so the row can be found. The test of paths inside the project
 * builds a real directory and a link to it, because project_path_of resolves directories on disk.
 */
#include "lsp/project_root.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "test_util.h"

namespace locale_keys::lsp {
namespace {

using nlohmann::json;

TEST(ProjectRootTest, FileUrisToPaths) {
  struct Case {
    const char* uri;
    const char* path;  // nullptr: refused
  };
  // Escapes decode to bytes, so "%ff" is accepted though it is no UTF-8 by itself. The refused
  // rows cover another host, a missing "//", a short or non-hex escape, an escaped NUL and other
  // schemes.
  const Case cases[] = {
      {"file:///a/b.c", "/a/b.c"},
      {"FILE:///a", "/a"},
      {"file://localhost/a%20b/%C3%A9%25", "/a b/\xc3\xa9%"},
      {"file:///a/b%ff", "/a/b\xff"},
      {"file:///a?q=1#f", "/a"},
      {"file:///", "/"},
      {"file://host/a", nullptr},
      {"file:a", nullptr},
      {"file:///a%2", nullptr},
      {"file:///a%zz", nullptr},
      {"file:///a%00b", nullptr},
      {"untitled:Untitled-1", nullptr},
      {"https://x/a", nullptr},
  };
  for (const Case& c : cases) {
    std::string path;
    EXPECT_EQ(c.path != nullptr, path_of_file_uri(c.uri, &path)) << c.uri;
    // The path is compared only for accepted URIs; a refusal promises nothing about it.
    if (c.path) {
      EXPECT_EQ(c.path, path) << c.uri;
    }
  }
  EXPECT_EQ("file:///a%20b/%C3%A9%25/x-y_z.~c", file_uri_of_path("/a b/\xc3\xa9%/x-y_z.~c"));
  std::string back;
  // "?" and "#" must leave file_uri_of_path escaped, or reading the URI back would end the path at
  // the first of them.
  ASSERT_TRUE(path_of_file_uri(file_uri_of_path("/p/\x01?#%\xff"), &back));
  EXPECT_EQ("/p/\x01?#%\xff", back);
}

TEST(ProjectRootTest, TheClientsRoot) {
  struct Case {
    json params;
    std::string root;
  };
  const json folders = {{{"uri", "file:///w"}, {"name", "w"}}, {{"uri", "file:///v"}, {"name", "v"}}};
  // rootUri wins over the folders, and a null or non-file one gives way to the first folder.
  // rootPath is not read, so that row has no root.
  const Case cases[] = {
      {{{"rootUri", "file:///r"}, {"workspaceFolders", folders}}, "/r"},
      {{{"rootUri", nullptr}, {"workspaceFolders", folders}}, "/w"},
      {{{"rootUri", "untitled:x"}, {"workspaceFolders", folders}}, "/w"},
      {{{"rootPath", "/old"}, {"workspaceFolders", nullptr}}, ""},
      {{{"workspaceFolders", json::array()}}, ""},
      {nullptr, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.root, client_root(c.params)) << c.params;
}

TEST(ProjectRootTest, PathsInsideTheProject) {
  std::string base = MakeTempDir();
  MakeDirs(base + "/real/src");
  ASSERT_EQ(0, symlink((base + "/real").c_str(), (base + "/link").c_str()));
  const std::string root = base + "/real";
  EXPECT_EQ("src/a.c", project_path_of(root, root + "/src/a.c"));
  // The editor opened the file through a link to the project.
  EXPECT_EQ("src/a.c", project_path_of(root, base + "/link/src/a.c"));
  // This directory was never made, so realpath fails and the answer is "".
  EXPECT_EQ("", project_path_of(root, base + "/other/a.c"));
  EXPECT_EQ("", project_path_of(root, root));
  // The root's name is only the start of a longer name here, which a prefix test without the slash
  // would accept.
  EXPECT_EQ("", project_path_of(root, root + "x/a.c"));
  // A root of "/" must not get a second slash.
  EXPECT_EQ("a.c", project_path_of("/", "/a.c"));
  RemoveTree(base);
}

TEST(ProjectRootTest, WhatAFileIsToTheChecks) {
  struct Case {
    std::string path;
    ProjectFile kind;
  };
  // The two long rows sit at the limit: 4 + 505 + 4 is 513 bytes, too many, while 4 + 503 + 4 is
  // exactly 511 and still a source. The others show that suffixes are matched by case, that a bare
  // ".c" is no source, and that locale files count only directly in "locales".
  const Case cases[] = {
      {"src/a.c", ProjectFile::kSource},
      {"src/deep/er/b.h", ProjectFile::kSource},
      {"vendor/dovra/src/s.c", ProjectFile::kSource},
      {"src/.c", ProjectFile::kOther},
      {"src/a.cc", ProjectFile::kOther},
      {"src/a.C", ProjectFile::kOther},
      {"lib/a.c", ProjectFile::kOther},
      {"vendor/dovra/a.c", ProjectFile::kOther},
      {"locales/en.txt", ProjectFile::kEnglish},
      {"locales/de.txt", ProjectFile::kTranslation},
      {"locales/index.txt", ProjectFile::kOther},
      {"locales/.txt", ProjectFile::kOther},
      {"locales/x/de.txt", ProjectFile::kOther},
      {"src/" + std::string(505, 'd') + "/a.c", ProjectFile::kOther},  // over 511 bytes
      {"src/" + std::string(503, 'd') + "/a.c", ProjectFile::kSource},
  };
  for (const Case& c : cases) EXPECT_EQ(c.kind, project_file_kind(c.path)) << c.path;
}

}  // namespace
}  // namespace locale_keys::lsp
