// End-to-end: the round trip on random projects. Export, change some texts
// with polib (PO) or lxml (XLIFF), import: each translation must equal a
// plain model of the edit byte for byte, and nothing else may change; an
// unchanged export, and one rewrapped by msgcat or merged by msgmerge,
// imports as no change.
#include <stdlib.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "project_tree.h"
#include "roundtrip_tools.h"
#include "test_util.h"

namespace {

// A locale file as the model knows it.
struct Entry {
  std::string key;
  std::string header_tail;  // after the "]"
  std::vector<std::pair<std::string, bool>> body;  // each line, and whether it is a value
};
struct File {
  std::string preamble;  // whole lines before the first header
  std::vector<Entry> entries;
  std::string eol = "\n";
  bool final_newline = true;
};

std::string Render(const File& f) {
  std::string out = f.preamble;
  for (const Entry& e : f.entries) {
    out += "[" + e.key + "]" + e.header_tail + f.eol;
    for (const auto& [line, value] : e.body) out += line + f.eol;
  }
  if (!f.final_newline && !out.empty()) out.resize(out.size() - f.eol.size());
  return out;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(text.substr(at, nl - at));
  lines.push_back(text.substr(at));
  return lines;
}

// The model of an import of `text` into the entry of `key`, or a new entry
// after the nearest preceding English key the file has.
void ModelImport(File* f, const std::vector<std::string>& english, const std::string& key,
                 const std::string& text) {
  std::vector<std::string> lines = Split(text);
  for (Entry& e : f->entries) {
    if (e.key != key) continue;
    std::vector<size_t> values;
    for (size_t i = 0; i < e.body.size(); i++)
      if (e.body[i].second) values.push_back(i);
    if (values.size() == lines.size()) {
      for (size_t i = 0; i < lines.size(); i++) e.body[values[i]].first = lines[i];
      return;
    }
    size_t at = values.empty() ? 0 : values.front();
    if (!values.empty()) e.body.erase(e.body.begin() + (long)values.front(), e.body.begin() + (long)values.back() + 1);
    for (size_t i = 0; i < lines.size(); i++) e.body.insert(e.body.begin() + (long)(at + i), {lines[i], true});
    return;
  }
  Entry added{key, "", {}};
  for (const std::string& line : lines) added.body.push_back({line, true});
  size_t at = 0;  // before the first entry, unless an earlier English key is there
  for (const std::string& k : english) {
    if (k == key) break;
    for (size_t i = 0; i < f->entries.size(); i++)
      if (f->entries[i].key == k) at = i + 1;
  }
  f->entries.insert(f->entries.begin() + (long)at, added);
}

class RoundTripPropertyTest : public ProjectTree {
 protected:
  std::string Hashes() const {
    std::string out;
    FILE* p = popen(("cd '" + root_ + "' && find . -type f ! -path './out/*' -print0 | sort -z | xargs -0 sha256sum")
                        .c_str(),
                    "r");
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
    return out;
  }
};

const std::vector<std::string> kLines = {
    "plain text", "  indented", "%d of %s", "100% sure", "say \"hi\"", "back\\slash \\n",
    "tab\there", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80", "[] not a header", "a ] b",
    "--- not a rule", "cr\rinside", std::string(511, 'w')};

// The 24 rounds in four shards that run at once: shard k takes every
// fourth round from k, each round with a generator of its own.
class RoundTripPropertyShard : public RoundTripPropertyTest,
                               public testing::WithParamInterface<int> {};

TEST_P(RoundTripPropertyShard, RandomProjects) {
  const bool polib = system((std::string(kPython) + " -c 'import polib, lxml' >/dev/null 2>&1").c_str()) == 0;
  const bool gettext = system("command -v msgcat >/dev/null && command -v msgmerge >/dev/null") == 0;
  if (!polib) GTEST_SKIP() << "needs python3-polib and python3-lxml";
  std::mt19937 rng;
  auto pick = [&](size_t n) { return (size_t)(rng() % n); };
  auto text = [&] {
    std::string t;
    for (size_t i = 0, n = 1 + pick(3); i < n; i++) t += (i ? "\n" : "") + kLines[pick(kLines.size())];
    return t;
  };
  const std::vector<std::string> formats = {"po", "xliff", "xliff2"};
  for (int round = GetParam(); round < 24; round += 4) {
    SCOPED_TRACE("round " + std::to_string(round));
    rng.seed(2020 + round);
    TearDown();
    SetUp();
    const std::string format = formats[(size_t)round % 3];
    // English, used by one source file; keys of odd bytes, one near the limit.
    std::vector<std::string> keys;
    File en;
    for (size_t i = 0, n = 2 + pick(12); i < n; i++) {
      std::string key = i == 0 ? std::string(120, 'k') + std::to_string(round) : "key_" + std::to_string(i);
      if (i > 0 && pick(5) == 0) key += " \"q\\\xc3\xa9";
      keys.push_back(key);
      Entry e{key, pick(4) == 0 ? " note" : "", {}};
      for (const std::string& line : Split(text())) e.body.push_back({line, true});
      en.entries.push_back(e);
    }
    Write("locales/en.txt", Render(en));
    std::string src;
    for (const std::string& k : keys) src += "FormatLocaleText(b, n, \"" + k + "\");\n";
    Write("src/main.c", src);
    Write("locales/index.txt", "t0\nt1\nt2\nnew\n");
    // Translations: some keys missing, some without value, blank and "---"
    // lines inside entries, LF or CRLF, with or without a final newline.
    std::vector<File> files(1 + pick(3));
    for (File& f : files) {
      f.eol = pick(3) == 0 ? "\r\n" : "\n";
      f.final_newline = pick(3) != 0;
      f.preamble = pick(4) == 0 ? "# translation" + f.eol : "";
      for (const std::string& k : keys) {
        if (pick(4) == 0) continue;
        Entry e{k, "", {}};
        if (pick(6) != 0) {
          std::vector<std::string> lines = Split(text());
          for (size_t i = 0; i < lines.size(); i++) {
            e.body.push_back({lines[i], true});
            if (i + 1 < lines.size() && pick(4) == 0) e.body.push_back({pick(2) ? "---" : "", false});
          }
        }
        if (pick(3) == 0) e.body.push_back({"", false});
        f.entries.push_back(e);
      }
      if (pick(3) == 0) f.entries.push_back({"stale_" + std::to_string(pick(100)), "", {{"old", true}}});
      // Without a final newline, a blank last line would be no line at all.
      if (!f.final_newline && !f.entries.empty() && !f.entries.back().body.empty() &&
          f.entries.back().body.back().first.empty())
        f.entries.back().body.pop_back();
    }
    for (size_t t = 0; t < files.size(); t++) Write("locales/t" + std::to_string(t) + ".txt", Render(files[t]));
    const std::string ext = format == "po" ? ".po" : ".xlf";

    // An unchanged export imports as no change.
    RunResult exported = RunCompanion({"export", "--format=" + format, "-o", "out"});
    ASSERT_EQ(0, exported.status) << exported.err;
    std::vector<std::string> all;
    for (size_t t = 0; t < files.size(); t++) all.push_back("out/t" + std::to_string(t) + ext);
    std::vector<std::string> args = {"import"};
    args.insert(args.end(), all.begin(), all.end());
    EXPECT_RUN(RunCompanion(args), "", "", 0);

    // Rewrapped by msgcat, merged with the template by msgmerge: no change.
    if (format == "po" && gettext) {
      ASSERT_EQ(0, system(("cd '" + root_ + "/out' && for f in t*.po; do msgcat -w 30 $f -o w-$f && "
                           "msgmerge -q --no-wrap $f locale_keys.pot -o m-$f || exit 1; done 2>/dev/null").c_str()));
      for (const char* prefix : {"out/w-", "out/m-"}) {
        std::vector<std::string> rewritten = {"import"};
        for (size_t t = 0; t < files.size(); t++) rewritten.push_back(prefix + std::string("t") + std::to_string(t) + ".po");
        EXPECT_RUN(RunCompanion(rewritten), "", "", 0);
      }
    }

    // Some texts changed by a tool nobody here wrote, a new language too.
    std::vector<File> expected = files;
    std::vector<std::string> edited;
    for (size_t t = 0; t < files.size(); t++) {
      nlohmann::json edits = nlohmann::json::object();
      for (const std::string& k : keys) {
        if (pick(3) != 0) continue;
        std::string new_text = text();
        edits[k] = new_text;
        ModelImport(&expected[t], keys, k, new_text);
      }
      std::string name = "t" + std::to_string(t);
      WriteFile(base_ + "/edits.json", edits.dump());
      std::string command = std::string(kPython) + " " + kEditScript + (format == "po" ? " po-edit " : " xliff-edit ") +
                            "out/" + name + ext + " out/e/" + name + ext + " " + base_ + "/edits.json";
      ASSERT_EQ(0, system(("mkdir -p '" + root_ + "/out/e' && cd '" + root_ + "' && " + command).c_str()));
      edited.push_back("out/e/" + name + ext);
    }
    const std::string before = Hashes();
    std::vector<std::string> import = {"import", "--write"};
    import.insert(import.end(), edited.begin(), edited.end());
    RunResult wrote = RunCompanion(import);
    ASSERT_EQ(0, wrote.status) << wrote.err;
    for (size_t t = 0; t < files.size(); t++)
      EXPECT_EQ(Render(expected[t]), ReadFile(Path("locales/t" + std::to_string(t) + ".txt"))) << "t" << t;
    // Nothing but the translations changed.
    std::string after = Hashes();
    for (size_t t = 0; t < files.size(); t++) {
      std::string name = "./locales/t" + std::to_string(t) + ".txt";
      for (std::string* h : {const_cast<std::string*>(&before), &after}) {
        size_t at = h->find("  " + name + "\n");
        ASSERT_NE(std::string::npos, at);
        h->erase(h->rfind('\n', at) + 1, at + name.size() + 3 - (h->rfind('\n', at) + 1));
      }
    }
    EXPECT_EQ(before, after);
    // The same files again: nothing left to do.
    import.erase(import.begin() + 1);
    EXPECT_RUN(RunCompanion(import), "", "", 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, RoundTripPropertyShard, testing::Range(0, 4));

}  // namespace
