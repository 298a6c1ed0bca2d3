#include "history/file_history.h"

#include <stdio.h>
#include <string.h>

#include <iterator>
#include <set>

#include "locale_keys_core/locale_format.h"

namespace locale_keys {

namespace {

// Settings that would change what the log commands below print.
const std::vector<std::string> kLogSettings = {
    "-c", "log.showRoot=true",  // a root commit lists its files as added
    "-c", "log.follow=false",   // one path given to log is not one file
    "-c", "diff.relative=false",
    "-c", "log.showSignature=false",  // a signature's check is text before a commit's header
};

// Each commit's header in the log: "\x01<id>\x02<parents>\x02<date>".
const char kLogFormat[] = "--format=%x01%H%x02%P%x02%cI";

// A symbolic link or a submodule has no texts: for the history, no file.
FileState::Kind kind_of_mode(const std::string& mode) {
  return mode == "100644" || mode == "100755" ? FileState::kBlob : FileState::kAbsent;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (;;) {
    size_t end = text.find(separator, at);
    parts.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return parts;
    at = end + 1;
  }
}

bool covered_by(const std::string& path, const std::vector<std::string>& watched) {
  for (const std::string& root : watched)
    if (path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                         path[root.size()] == '/'))
      return true;
  return false;
}

}  // namespace

// What one `git log --raw -z` printed.
struct RawLog {
  std::vector<HistoryCommit> commits;
  std::vector<std::string> first_parents;
  struct Line {
    int commit;
    char status;
    std::string from, to, old_mode, new_mode, old_blob, new_blob;
  };
  std::vector<Line> lines;
};

static void parse_raw_log(const std::string& text,
                          const std::unordered_set<std::string>& boundaries, RawLog* log) {
  size_t at = 0;
  auto next_token = [&](std::string* token) {
    if (at >= text.size()) return false;
    size_t nul = text.find('\0', at);
    if (nul == std::string::npos) nul = text.size();
    token->assign(text, at, nul - at);
    at = nul + 1;
    size_t start = token->find_first_not_of('\n');
    token->erase(0, start == std::string::npos ? token->size() : start);
    return true;
  };
  std::string token;
  while (next_token(&token)) {
    if (token.empty()) continue;
    if (token[0] == '\x01') {
      std::vector<std::string> fields = split(token.substr(1), '\x02');
      fields.resize(3);
      HistoryCommit commit;
      commit.id = fields[0];
      commit.date = fields[2];
      commit.boundary = boundaries.count(commit.id) > 0;
      log->commits.push_back(commit);
      log->first_parents.push_back(split(fields[1], ' ')[0]);
      continue;
    }
    // ":<old mode> <new mode> <old id> <new id> <status>", then one path, or
    // two for a rename or copy.
    std::vector<std::string> fields = split(token, ' ');
    if (token[0] != ':' || fields.size() != 5 || fields[4].empty() || log->commits.empty())
      continue;
    RawLog::Line line;
    line.commit = (int)log->commits.size() - 1;
    line.status = fields[4][0];
    line.old_mode = fields[0].substr(1);
    line.new_mode = fields[1];
    line.old_blob = fields[2];
    line.new_blob = fields[3];
    std::string first, second;
    if (!next_token(&first)) break;
    if ((line.status == 'R' || line.status == 'C') && !next_token(&second)) break;
    switch (line.status) {
      case 'A':
        line.to = first;
        break;
      case 'D':
        line.from = first;
        break;
      case 'M':
      case 'T':
        line.from = line.to = first;
        break;
      case 'R':
        line.from = first;
        line.to = second;
        break;
      case 'C':
        line.status = 'A';
        line.to = second;
        break;  // the source stays where it is
      default:
        continue;
    }
    log->lines.push_back(line);
  }
}

bool FileHistory::open(std::string* why_not) {
  if (git_finds_no_repository()) {  // git would say so; starting it takes milliseconds
    *why_not = "not in a git work tree";
    return false;
  }
  GitOutput info =
      run_git({"rev-parse", "--is-inside-work-tree", "--show-prefix", "--git-path", "shallow"});
  std::vector<std::string> lines = split(info.out, '\n');
  if (!info.started || info.status != 0 || lines.size() < 3 || lines[0] != "true") {
    bool outside = info.started &&
                   (info.status == 0 || info.err.find("not a git repository") != std::string::npos);
    *why_not = outside ? "not in a git work tree" : git_reason(info);
    return false;
  }
  prefix_ = lines[1];
  if (FILE* f = fopen(lines[2].c_str(), "r")) {
    char id[128];
    while (fscanf(f, "%127s", id) == 1) boundaries_.insert(id);
    fclose(f);
  }
  // A clone as deep as the history lists its root commits too: nothing came
  // before them. The commit object still names the parents the clone cut off.
  for (auto it = boundaries_.begin(); it != boundaries_.end();) {
    std::string object;
    const bool root = blobs_.read(*it, &object, "commit") &&
                      object.find("\nparent ") > object.find("\n\n");
    it = root ? boundaries_.erase(it) : std::next(it);
  }
  if (run_git({"rev-parse", "-q", "--verify", "HEAD^{commit}"}).status != 0)
    return true;  // no commit yet
  // The locales directory, and the paths its files were renamed from, until
  // no further ones turn up (each round adds paths not watched yet, so the
  // rounds end).
  std::vector<std::string> paths = {prefix_ + kLocalesDir};
  for (;;) {
    if (!read_log(paths, why_not)) return false;
    std::vector<std::string> sources = rename_sources(paths);
    if (sources.empty()) break;
    paths.insert(paths.end(), sources.begin(), sources.end());
  }
  return true;
}

bool FileHistory::read_log(const std::vector<std::string>& paths, std::string* why_not) {
  std::vector<std::string> args = kLogSettings;
  for (const char* arg : {"log", "--first-parent", "--no-color", "--no-ext-diff", "--raw",
                          "--no-abbrev", "-M", "-z", kLogFormat, "HEAD", "--"})
    args.push_back(arg);
  for (const std::string& path : paths) args.push_back(":(top,literal)" + path);
  GitOutput output = run_git(args);
  if (!output.started || output.status != 0) {
    *why_not = git_reason(output);
    return false;
  }
  RawLog log;
  parse_raw_log(output.out, boundaries_, &log);
  commits_ = std::move(log.commits);
  first_parents_ = std::move(log.first_parents);
  changes_.clear();
  by_path_.clear();
  for (const RawLog::Line& line : log.lines) {
    Change change;
    change.commit = line.commit;
    change.status = line.status;
    change.from = line.from;
    change.to = line.to;
    change.old_kind = kind_of_mode(line.old_mode);
    change.new_kind = kind_of_mode(line.new_mode);
    change.old_blob = line.old_blob;
    change.new_blob = line.new_blob;
    const int index = (int)changes_.size();
    changes_.push_back(change);
    if (!change.from.empty()) by_path_[change.from].push_back(index);
    if (!change.to.empty() && change.to != change.from) by_path_[change.to].push_back(index);
  }
  return true;
}

std::vector<std::string> FileHistory::rename_sources(const std::vector<std::string>& paths) const {
  // Files the log shows as added in a commit with a parent: git may pair
  // them with a file that left a path outside `paths` in the same commit.
  std::set<std::pair<std::string, std::string>> added;  // (commit, path)
  std::vector<std::string> ids;
  for (const Change& change : changes_) {
    const int c = change.commit;
    if (change.status != 'A' || commits_[c].boundary || first_parents_[c].empty()) continue;
    if (added.emplace(commits_[c].id, change.to).second &&
        (ids.empty() || ids.back() != commits_[c].id))
      ids.push_back(commits_[c].id);
  }
  std::vector<std::string> sources;
  if (ids.empty()) return sources;
  std::vector<std::string> args = kLogSettings;
  for (const char* arg : {"log", "--no-walk=unsorted", "--diff-merges=first-parent", "--no-color",
                          "--no-ext-diff", "--raw", "--no-abbrev", "-M", "-z", kLogFormat})
    args.push_back(arg);
  args.insert(args.end(), ids.begin(), ids.end());
  GitOutput output = run_git(args);
  if (!output.started || output.status != 0) return sources;
  RawLog log;
  parse_raw_log(output.out, boundaries_, &log);
  for (const RawLog::Line& line : log.lines)
    if (line.status == 'R' && added.count({log.commits[(size_t)line.commit].id, line.to}) &&
        !covered_by(line.from, paths))
      sources.push_back(line.from);
  return sources;
}

std::vector<FileState> FileHistory::file_states(const std::string& path) const {
  std::vector<FileState> states;
  std::string current = prefix_ + path;
  FileState open;  // the state at the newer side of the next change
  bool known = false;
  int last_commit = -1;
  for (;;) {
    // The next older change of `current`; where a commit has two (a file
    // renamed away and a new one added under the name), the new one.
    const Change* next = nullptr;
    auto it = by_path_.find(current);
    if (it != by_path_.end()) {
      for (int index : it->second) {
        const Change& change = changes_[(size_t)index];
        if (change.commit <= last_commit) continue;
        if (next && change.commit != next->commit) break;
        if (!next || change.to == current) next = &change;
      }
    }
    if (!next) break;
    const bool ours = next->to == current;  // else the path was left (deleted or renamed away)
    if (!known) {
      open.kind = ours ? next->new_kind : FileState::kAbsent;
      open.blob = ours && open.kind == FileState::kBlob ? next->new_blob : "";
      known = true;
    }
    open.since = next->commit;
    states.push_back(open);
    open = FileState();
    if (ours && next->status == 'A') {
      open.kind =
          commits_[(size_t)next->commit].boundary ? FileState::kUnknown : FileState::kAbsent;
    } else {
      open.kind = next->old_kind;
      open.blob = next->old_blob;
      if (ours && next->status == 'R') current = next->from;
    }
    if (open.kind != FileState::kBlob) open.blob.clear();
    last_commit = next->commit;
  }
  if (!known) open.kind = FileState::kAbsent;  // never committed
  open.since = INT_MAX;
  if (open.kind == FileState::kBlob)
    open.kind = FileState::kUnknown;  // its start is not in the log
  open.blob.clear();
  states.push_back(open);
  return states;
}

FileHistory::Since FileHistory::commits_after_merge_base(
    const std::string& ref, std::unordered_set<std::string>* ids) const {
  ids->clear();
  GitOutput commit =
      run_git({"rev-parse", "-q", "--verify", "--end-of-options", ref + "^{commit}"});
  if (commit.status != 0) {
    // ":/text" takes the rest of the argument as its pattern: the object
    // first, then the commit it leads to.
    GitOutput object = run_git({"rev-parse", "-q", "--verify", "--end-of-options", ref});
    if (object.status == 0)
      commit = run_git({"rev-parse", "-q", "--verify", split(object.out, '\n')[0] + "^{commit}"});
  }
  if (commit.status != 0) return Since::kNoCommit;
  if (commits_.empty()) return Since::kFound;  // no commit yet on this side
  GitOutput base = run_git({"merge-base", "HEAD", split(commit.out, '\n')[0]});
  if (base.status != 0) return shallow() ? Since::kTooShallow : Since::kNoMergeBase;
  GitOutput list = run_git({"rev-list", "--first-parent", "HEAD", "^" + split(base.out, '\n')[0]});
  if (list.status != 0) return Since::kNoMergeBase;
  for (const std::string& id : split(list.out, '\n'))
    if (!id.empty()) ids->insert(id);
  return Since::kFound;
}

}  // namespace locale_keys
