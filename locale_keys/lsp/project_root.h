// Where the language server's project is, and how it names the files in it:
// file URIs to paths and back, the root the client names, and a file's path
// inside the project as the test names it ("src/a.c", "locales/de.txt").
#ifndef LOCALE_KEYS_LSP_PROJECT_ROOT_H_
#define LOCALE_KEYS_LSP_PROJECT_ROOT_H_

#include <nlohmann/json.hpp>
#include <string>

namespace locale_keys::lsp {

// The absolute path a local file URI names ("file:///a%20b" is "/a b"):
// false when `uri` is no file URI, names another host, or has a bad
// escape or an escaped NUL. A query or fragment is no part of the path.
bool path_of_file_uri(const std::string& uri, std::string* path);

// The file URI of the absolute `path`: every byte but letters, digits,
// "-._~" and "/" percent-encoded.
std::string file_uri_of_path(const std::string& path);

// The root the client names in the initialize request's params: the path of
// rootUri, else of the first of workspaceFolders; "" when it names no local
// directory.
std::string client_root(const nlohmann::json& params);

// The path of the file at the absolute `path` inside the project at the
// absolute `root` ("src/a.c"), or "" when it lies outside. A path under the
// root as written is taken as it is; else its directory is resolved, so that
// a link to the project still finds the file by the test's name.
std::string project_path_of(const std::string& root, const std::string& path);

// What a project path is to the checks.
enum class ProjectFile {
  kOther,        // nothing the test reads
  kSource,       // a ".c" or ".h" file under a source root
  kEnglish,      // locales/en.txt
  kTranslation,  // a translation file, by the test's selection
};

// What the file at the project path `path` is to the checks. Paths over the
// walk's 511 bytes are kOther, as the walk leaves them out.
ProjectFile project_file_kind(const std::string& path);

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_PROJECT_ROOT_H_
