/*
 * Turns file URIs into absolute paths and back, takes the project root from the client's
 * initialize params, and sorts project paths into the kinds the checks know. client_root reads its
 * URIs through path_of_file_uri, so the same refusals hold for rootUri and for a workspace folder.
 * project_path_of yields the root-relative form that project_file_kind expects; an absolute path
 * given to the latter would match no root. An empty string stands for "no such path" in the
 * functions that return one.
 */
#include "lsp/project_root.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>

#include "locale_keys_core/locale_format.h"
#include "output/writers.h"

namespace locale_keys::lsp {

namespace {

// Gives -1 for a character that is no hex digit, which path_of_file_uri takes as a broken escape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool starts_with(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// `path` relative to `root` when it lies under it as written, else "".
std::string relative_to(const std::string& root, const std::string& path) {
  // The closing slash keeps root "/p" from claiming "/px/a.c". Root "/" already ends in one, and a
  // second would make a prefix "//" that "/a.c" does not have.
  std::string prefix = root == "/" ? root : root + "/";
  if (!starts_with(path, prefix) || path.size() == prefix.size()) return "";
  return path.substr(prefix.size());
}

// The path of the uri of a workspace folder object, or "".
std::string folder_path(const nlohmann::json& folder) {
  std::string path;
  if (folder.is_object() && folder.contains("uri") && folder["uri"].is_string() &&
      path_of_file_uri(folder["uri"].get<std::string>(), &path))
    return path;
  return "";
}

}  // namespace

bool path_of_file_uri(const std::string& uri, std::string* path) {
  static const char kScheme[] = "file://";
  if (uri.size() < 7 || strncasecmp(uri.c_str(), kScheme, 7) != 0) return false;
  size_t slash = uri.find('/', 7);
  if (slash == std::string::npos) return false;
  std::string host = uri.substr(7, slash - 7);
  if (!host.empty() && strcasecmp(host.c_str(), "localhost") != 0) return false;
  // npos is the largest size_t, so min gives whichever mark comes first, and npos only when there
  // is neither.
  size_t end = std::min(uri.find('?', slash), uri.find('#', slash));
  if (end == std::string::npos) end = uri.size();
  std::string decoded;
  for (size_t i = slash; i < end; i++) {
    if (uri[i] != '%') {
      decoded += uri[i];
      continue;
    }
    int high = i + 2 < end ? hex_value(uri[i + 1]) : -1, low = high >= 0 ? hex_value(uri[i + 2]) : -1;
    if (low < 0 || (high == 0 && low == 0)) return false;
    // "%C3" gives 12 * 16 + 3 = 195, one raw byte; nothing here asks that the bytes form valid
    // UTF-8.
    decoded += (char)(high * 16 + low);
    i += 2;
  }
  *path = decoded;
  return true;
}

std::string file_uri_of_path(const std::string& path) { return "file://" + path_uri(path); }

std::string client_root(const nlohmann::json& params) {
  std::string path;
  // A rootUri that is null or names no local path falls through to the folders.
  if (params.is_object() && params.contains("rootUri") && params["rootUri"].is_string() &&
      path_of_file_uri(params["rootUri"].get<std::string>(), &path))
    return path;
  if (params.is_object() && params.contains("workspaceFolders") &&
      params["workspaceFolders"].is_array() && !params["workspaceFolders"].empty())
    return folder_path(params["workspaceFolders"][0]);
  return "";
}

std::string project_path_of(const std::string& root, const std::string& path) {
  std::string rel = relative_to(root, path);
  if (!rel.empty()) return rel;
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  char dir[PATH_MAX];
  // Only the directory is resolved, so the file itself need not exist, and a link in the last
  // place keeps its own name. With the slash at 0 the substring would be empty, hence "/".
  if (!realpath(slash == 0 ? "/" : path.substr(0, slash).c_str(), dir)) return "";
  std::string resolved = std::string(dir) + (strcmp(dir, "/") == 0 ? "" : "/") + path.substr(slash + 1);
  char real_root[PATH_MAX];
  if (!realpath(root.c_str(), real_root)) return "";
  // Both sides are resolved by now, so a root that is itself reached through a link still matches.
  return relative_to(real_root, resolved);
}

ProjectFile project_file_kind(const std::string& path) {
  if (path.size() > (size_t)kMaxPathBytes) return ProjectFile::kOther;
  std::string locales = std::string(kLocalesDir) + "/";
  if (path == kEnglishPath) return ProjectFile::kEnglish;
  if (starts_with(path, locales)) {
    std::string name = path.substr(locales.size());
    return name.find('/') == std::string::npos && is_translation_file_name(name.c_str())
               ? ProjectFile::kTranslation
               : ProjectFile::kOther;
  }
  // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  size_t slash = path.rfind('/');
  std::string name = path.substr(slash + 1);
  if (!is_source_file_name(name.c_str())) return ProjectFile::kOther;
  for (const char* root : kSourceRoots)
    if (starts_with(path, std::string(root) + "/")) return ProjectFile::kSource;
  return ProjectFile::kOther;
}

}  // namespace locale_keys::lsp
