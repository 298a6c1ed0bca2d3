// End-to-end: `locale_keys export` and `import`, checked with tools nobody
// here wrote: gettext's msgfmt, msgcat and msgmerge, translate-toolkit's
// pofilter, polib, lxml, and xmllint with the OASIS XLIFF schemas. A test
// whose tool is missing is skipped.
#include <stdio.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "git_repo.h"
#include "project_tree.h"
#include "roundtrip_tools.h"
#include "test_util.h"

namespace {

const char kSchemas[] = "/usr/share/php/Symfony/Component/Translation/Resources/schemas";

bool Have(const std::string& command) {
  return system(("command -v '" + command + "' >/dev/null 2>&1").c_str()) == 0;
}

bool HaveEditTools() {
  return system((std::string(kPython) + " -c 'import polib, lxml' >/dev/null 2>&1").c_str()) == 0;
}

// Runs `command` in a shell in `dir`; its standard output, and its status.
std::string Shell(const std::string& dir, const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen(("cd '" + dir + "' && " + command).c_str(), "r");
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  int s = pclose(p);
  if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

class RoundTripTest : public ProjectTree {
 protected:
  void SetUp() override {
    ProjectTree::SetUp();
    // export reads the git history; in a repository without commits nothing
    // is outdated, and no note about the history is printed.
    if (!GitAvailable()) GTEST_SKIP() << "the git program is not installed";
    repo_ = std::make_unique<GitRepo>(root_);
  }
  // Every file of the tree with a hash of its bytes, in name order.
  std::string Hashes() const {
    return Shell(root_, "find . -type f -print0 | sort -z | xargs -0 sha256sum");
  }
  RunResult Export(const std::vector<std::string>& extra) const {
    std::vector<std::string> args = {"export", "-o", "out"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCompanion(args);
  }
  RunResult Import(const std::vector<std::string>& files, bool write = false) const {
    std::vector<std::string> args = {"import"};
    if (write) args.push_back("--write");
    args.insert(args.end(), files.begin(), files.end());
    return RunCompanion(args);
  }
  // An XML catalog that points the schemas' import of xml.xsd at the local copy.
  std::string Catalog() {
    std::string local = std::string(kSchemas) + "/xml.xsd";
    std::string catalog = base_ + "/catalog.xml";
    WriteFile(catalog,
              "<?xml version=\"1.0\"?>\n<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">\n"
              "<system systemId=\"http://www.w3.org/2001/xml.xsd\" uri=\"" + local + "\"/>\n"
              "<uri name=\"http://www.w3.org/2001/xml.xsd\" uri=\"" + local + "\"/>\n"
              "<system systemId=\"" + kSchemas + "/informativeCopiesOf3rdPartySchemas/w3c/xml.xsd\" uri=\"" +
              local + "\"/>\n<uri name=\"" + kSchemas +
              "/informativeCopiesOf3rdPartySchemas/w3c/xml.xsd\" uri=\"" + local + "\"/>\n</catalog>\n");
    return catalog;
  }
  void CopyExample() {
    ASSERT_EQ(0, system(("cp -a '" LOCALE_KEYS_SOURCE_DIR "/examples/project/.' '" + root_ + "'").c_str()));
  }
  std::unique_ptr<GitRepo> repo_;
};

TEST_F(RoundTripTest, ExampleChecksCleanWithMsgfmtAndPofilter) {
  if (!Have("msgfmt") || !Have("pofilter")) GTEST_SKIP() << "needs gettext and translate-toolkit";
  CopyExample();
  ASSERT_EQ(0, RunCompanion({"lint"}).status);
  EXPECT_RUN(Export({}), "", "out/de.po: 28 of 28 messages translated\nout/fr.po: 28 of 28 messages translated\n"
                             "out/locale_keys.pot: 28 messages\n", 0);
  for (const char* file : {"out/de.po", "out/fr.po", "out/locale_keys.pot"}) {
    SCOPED_TRACE(file);
    int status;
    std::string out = Shell(root_, std::string("msgfmt --check -o /dev/null ") + file + " 2>&1", &status);
    // A template names no language: msgfmt says so, and passes it.
    EXPECT_EQ(std::string(file) == "out/locale_keys.pot"
                  ? "out/locale_keys.pot:2: warning: header field 'Language' still has the initial default value\n"
                  : "",
              out);
    EXPECT_EQ(0, status);
  }
  for (const char* file : {"out/de.po", "out/fr.po"}) {
    int status;
    EXPECT_EQ("", Shell(root_, std::string("pofilter --progress=none -t printf -t newlines ") + file, &status));
    EXPECT_EQ(0, status);
  }

  // A %s where English has %d: lint, msgfmt and pofilter each report it.
  std::string de = ReadFile(Path("locales/de.txt"));
  de.replace(de.find("Du hast %d Minuten"), 18, "Du hast %s Minuten");
  Write("locales/de.txt", de);
  EXPECT_EQ(1, RunCompanion({"lint"}).status);
  ASSERT_EQ(0, Export({"de"}).status);
  int status;
  std::string msgfmt = Shell(root_, "msgfmt --check -o /dev/null out/de.po 2>&1", &status);
  EXPECT_EQ(1, status);
  EXPECT_NE(std::string::npos, msgfmt.find("format specifications in 'msgid' and 'msgstr' for argument 1 are not the same"))
      << msgfmt;
  std::string pofilter = Shell(root_, "pofilter --progress=none -t printf -t newlines out/de.po");
  EXPECT_NE(std::string::npos, pofilter.find("# (pofilter) printf: Different printf variable: %s")) << pofilter;
  EXPECT_NE(std::string::npos, pofilter.find("msgctxt \"session_done\"")) << pofilter;
}

TEST_F(RoundTripTest, PolibReadsEveryFieldAsWritten) {
  if (!HaveEditTools()) GTEST_SKIP() << "needs python3-polib and python3-lxml";
  Write("locales/en.txt", "[greet]\nSay \"hi\"\t\\ to caf\xc3\xa9\n  second line\n\n[count]\n%d of %s\n[pct]\n100% sure\n");
  Write("locales/de.txt", "[count]\n%d von %s\n[gone]\nweg\n");
  // (polib cuts a reference at a space, which gettext encloses in U+2068
  // and U+2069; so no space here.)
  Write("src/d\xc3\xa9j\xc3\xa0/c.c", "GetLocaleText(\"greet\")\n\nFormatLocaleText(b, n, \"count\", 1, \"x\") GetLocaleText(\"pct\")\n");
  ASSERT_EQ(0, Export({}).status);
  int status;
  std::string dump = Shell(root_, std::string(kPython) + " " + kEditScript + " po-dump out/de.po", &status);
  ASSERT_EQ(0, status);
  nlohmann::json expected = nlohmann::json::parse(R"([
    {"msgctxt": "greet", "msgid": "Say \"hi\"\t\\ to café\n  second line", "msgstr": "",
     "occurrences": ["src/déjà/c.c:1"], "flags": [], "previous_msgid": null, "obsolete": false},
    {"msgctxt": "count", "msgid": "%d of %s", "msgstr": "%d von %s",
     "occurrences": ["src/déjà/c.c:3"], "flags": ["c-format"], "previous_msgid": null, "obsolete": false},
    {"msgctxt": "pct", "msgid": "100% sure", "msgstr": "",
     "occurrences": ["src/déjà/c.c:3"], "flags": ["no-c-format"], "previous_msgid": null, "obsolete": false},
    {"msgctxt": "gone", "msgid": "weg", "msgstr": "weg", "occurrences": [], "flags": [], "previous_msgid": null, "obsolete": true}
  ])");
  EXPECT_EQ(expected.dump(1), nlohmann::json::parse(dump).dump(1));
}

TEST_F(RoundTripTest, XliffValidatesAgainstTheOasisSchemas) {
  struct stat st;
  if (!Have("xmllint") || stat((std::string(kSchemas) + "/xml.xsd").c_str(), &st) != 0)
    GTEST_SKIP() << "needs xmllint and the schemas of php-symfony-translation";
  CopyExample();
  Write("locales/pt_BR.txt", "[menu_start]\nIniciar <agora> & \"j\xc3\xa1\"\n[old]\nx\n");
  Write("locales/t00.txt", "[menu_start]\nx\n");
  const std::string env = "XML_CATALOG_FILES='" + Catalog() + "' ";
  for (const auto& [format, schema] : std::vector<std::pair<std::string, std::string>>{
           {"xliff", "xliff-core-1.2-strict.xsd"}, {"xliff2", "xliff-core-2.0.xsd"}}) {
    SCOPED_TRACE(format);
    ASSERT_EQ(0, Export({"--format=" + format}).status);
    for (const char* lang : {"de", "fr", "pt_BR", "t00"}) {
      int status;
      std::string out = Shell(root_, env + "xmllint --noout --nonet --schema " + kSchemas + "/" + schema +
                                         " out/" + lang + ".xlf 2>&1", &status);
      EXPECT_EQ("out/" + std::string(lang) + ".xlf validates\n", out);
      EXPECT_EQ(0, status);
    }
  }
}

// Each bad input: a clear reason with its place, exit status 2, and not a
// byte written, with or without --write.
TEST_F(RoundTripTest, BadInputWritesNothing) {
  const std::string header = "msgid \"\"\nmsgstr \"Language: de\\n\"\n\n";
  const std::string prefix = "locale_keys: refusing to import: ";
  struct Row {
    const char* name;
    std::string file, content, err;
  };
  const std::vector<Row> rows = {
      {"truncated PO", "de.po", header + "msgctxt \"menu_start\"\nmsgid \"Start practice\"\nmsgstr \"Los",
       prefix + "de.po:6: end-of-file within string\n"},
      {"duplicate context", "de.po",
       header + "msgctxt \"menu_start\"\nmsgid \"Start practice\"\nmsgstr \"Los geht's\"\n\n"
                "msgctxt \"menu_start\"\nmsgid \"Start\"\nmsgstr \"Anfang\"\n",
       prefix + "de.po:10: key [menu_start] comes a second time (first at line 6)\n"},
      {"XLIFF that is not XML", "de.xlf", "<xliff version=\"1.2\">\n<file>\n</xliff>\n",
       prefix + "de.xlf:4: Premature end of data in tag xliff line 1\n"},
      {"a text holding a header line", "de.po",
       header + "msgctxt \"tutorial_step_intro\"\nmsgid \"\"\n\"Sit comfortably and close your eyes.\\n\"\n"
                "\"Follow the circle with your breath.\"\nmsgstr \"\"\n\"Setz dich.\\n\"\n\"[app_title]\"\n",
       prefix + "de.po:8: the text of [tutorial_step_intro] cannot be held by a locale file: its line 2 "
                "would read as the header of [app_title]\n"},
      {"a language the project lacks", "x.po",
       "msgid \"\"\nmsgstr \"Language: es\\n\"\n\nmsgctxt \"menu_start\"\nmsgid \"Start practice\"\nmsgstr \"Empezar\"\n",
       prefix + "x.po is for language 'es', which the project lacks: there is no locales/es.txt, and "
                "locales/index.txt does not list it\n"},
      {"English", "en.po", "msgctxt \"menu_start\"\nmsgid \"Start practice\"\nmsgstr \"Begin\"\n",
       prefix + "en.po is for English, the source, which import does not change\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    CopyExample();
    // A good file beside the bad one: it is not applied either.
    Write("good.po", header + "msgctxt \"menu_start\"\nmsgid \"Start practice\"\nmsgstr \"Los geht's\"\n");
    Write(row.file, row.content);
    const std::string before = Hashes();
    EXPECT_RUN(Import({"good.po", row.file}), "", row.err, 2);
    EXPECT_RUN(Import({"good.po", row.file}, true), "", row.err, 2);
    EXPECT_EQ(before, Hashes());
  }
}

// A locales directory that is a link to a directory outside the project
// (as a cloned project could hold one to the user's own files): import
// neither changes a file there nor makes a new one.
TEST_F(RoundTripTest, LocalesLinkedOutsideTheProject) {
  CopyExample();
  Write("locales/index.txt", ReadFile(Path("locales/index.txt")) + "es Español\n");
  ASSERT_EQ(0, rename(Path("locales").c_str(), (base_ + "/elsewhere").c_str()));
  Symlink("../elsewhere", "locales");
  char real[4096];
  const std::string elsewhere = std::string(realpath(base_.c_str(), real)) + "/elsewhere";
  Write("de.po", "msgid \"\"\nmsgstr \"Language: de\\n\"\n\n"
                 "msgctxt \"menu_start\"\nmsgid \"Start practice\"\nmsgstr \"Los geht's\"\n");
  Write("es.po", "msgid \"\"\nmsgstr \"Language: es\\n\"\n\n"
                 "msgctxt \"menu_start\"\nmsgid \"Start practice\"\nmsgstr \"Empezar\"\n");
  const std::string before = Shell(base_ + "/elsewhere", "ls -l; sha256sum *");
  const std::string prefix = "locale_keys: refusing to import: ";
  for (bool write : {false, true}) {
    EXPECT_RUN(Import({"de.po"}, write), "",
               prefix + "locales/de.txt lies outside the project (" + elsewhere + "/de.txt)\n", 2);
    EXPECT_RUN(Import({"es.po"}, write), "",
               prefix + "locales lies outside the project (" + elsewhere + ")\n", 2);
  }
  EXPECT_EQ(before, Shell(base_ + "/elsewhere", "ls -l; sha256sum *"));
}

TEST_F(RoundTripTest, FuzzyTextsAndWarnings) {
  Write("locales/en.txt", "[a]\nA\n[b]\nB\n[c]\nC\n");
  Write("locales/de.txt", "[a]\nA-de\n");
  Write("de.po",
        "msgid \"\"\nmsgstr \"Language: de\\n\"\n\n#, fuzzy\nmsgctxt \"a\"\nmsgid \"A\"\nmsgstr \"A-neu\"\n\n"
        "msgctxt \"b\"\nmsgid \"Old B\"\nmsgstr \"B-de\"\n\nmsgctxt \"zz\"\nmsgid \"Z\"\nmsgstr \"Z-de\"\n\n"
        "msgid \"no context\"\nmsgstr \"x\"\n");
  const std::string warnings =
      "de.po:11: warning: the text of [b] was made for other English text than locales/en.txt has now\n"
      "de.po:15: warning: key [zz] is not in English; skipped\n";
  EXPECT_RUN(Import({"de.po"}),
             "--- a/locales/de.txt\n+++ b/locales/de.txt\n@@ -1,2 +1,4 @@\n [a]\n A-de\n+[b]\n+B-de\n",
             warnings + "de.po: 1 fuzzy text skipped (--include-fuzzy imports them)\n", 1);
  EXPECT_RUN(RunCompanion({"import", "--include-fuzzy", "--write", "de.po"}), "",
             warnings + "locales/de.txt: 1 text changed, 1 entry added\n", 0);
  EXPECT_EQ("[a]\nA-neu\n[b]\nB-de\n", ReadFile(Path("locales/de.txt")));
}

// Translations older than English's text go out as needing review, with
// the English they were made from, in files the tools read as such; import
// leaves them out as it leaves out every fuzzy text, until a translator
// confirms them.
TEST_F(RoundTripTest, OutdatedTranslationsGoOutForReview) {
  if (!Have("msgfmt") || !HaveEditTools()) GTEST_SKIP() << "needs gettext, polib and lxml";
  CopyExample();
  repo_->Commit("Olvessa");
  std::string en = ReadFile(Path("locales/en.txt"));
  en = Replace(en, "Start practice", "Start a session");
  en = Replace(en, "%d of %d rounds left", "%d of %d rounds to go");
  Write("locales/en.txt", en);
  repo_->Commit("New English texts");
  EXPECT_RUN(Export({}), "",
             "out/de.po: 26 of 28 messages translated, 2 outdated\n"
             "out/fr.po: 26 of 28 messages translated, 2 outdated\n"
             "out/locale_keys.pot: 28 messages\n",
             0);
  const std::string de = ReadFile(Path("out/de.po"));
  EXPECT_NE(std::string::npos,
            de.find("#, fuzzy\n#| msgid \"Start practice\"\nmsgctxt \"menu_start\"\n"
                    "msgid \"Start a session\"\nmsgstr \"\xc3\x9c" "bung beginnen\"\n"))
      << de;
  EXPECT_NE(std::string::npos,
            de.find("#, fuzzy, c-format\n#| msgid \"%d of %d rounds left\"\nmsgctxt \"rounds_left\"\n"))
      << de;
  int status;
  EXPECT_EQ("", Shell(root_, "msgfmt --check -o /dev/null out/de.po 2>&1", &status));
  EXPECT_EQ(0, status);
  // polib reads the flag and the previous msgid.
  auto dump = nlohmann::json::parse(
      Shell(root_, std::string(kPython) + " " + kEditScript + " po-dump out/de.po", &status));
  ASSERT_EQ(0, status);
  int fuzzy = 0;
  for (const auto& e : dump) {
    const std::vector<std::string> flags = e["flags"];
    const bool is_fuzzy = std::find(flags.begin(), flags.end(), "fuzzy") != flags.end();
    fuzzy += is_fuzzy;
    if (e["msgctxt"] == "menu_start") {
      EXPECT_TRUE(is_fuzzy);
      EXPECT_EQ("Start practice", e["previous_msgid"]);
    } else if (e["msgctxt"] == "rounds_left") {
      EXPECT_EQ((std::vector<std::string>{"fuzzy", "c-format"}), flags);
      EXPECT_EQ("%d of %d rounds left", e["previous_msgid"]);
    } else {
      EXPECT_TRUE(e["previous_msgid"].is_null()) << e.dump();
    }
  }
  EXPECT_EQ(2, fuzzy);

  // Back unchanged: skipped as fuzzy; taken, it changes nothing.
  EXPECT_RUN(Import({"out/de.po"}), "",
             "out/de.po: 2 fuzzy texts skipped (--include-fuzzy imports them)\n", 0);
  EXPECT_RUN(RunCompanion({"import", "--include-fuzzy", "out/de.po"}), "", "", 0);
  // A translator's new text, confirmed: taken, and current from then on.
  WriteFile(base_ + "/edits.json", "{\"menu_start\": \"Sitzung beginnen\"}");
  ASSERT_EQ(0, system(("cd '" + root_ + "' && " + kPython + " " + kEditScript +
                       " po-edit out/de.po de.po ../edits.json")
                          .c_str()));
  EXPECT_RUN(Import({"de.po"}, true), "",
             "de.po: 1 fuzzy text skipped (--include-fuzzy imports them)\n"
             "locales/de.txt: 1 text changed, 0 entries added\n",
             0);
  RunResult lint = RunCompanion({"lint", "--format=json"});
  // German's start item is current now (line 4), French's is not.
  EXPECT_EQ(std::string::npos, lint.out.find("\"path\":\"locales/de.txt\",\"line\":4,")) << lint.out;
  EXPECT_NE(std::string::npos, lint.out.find("\"path\":\"locales/fr.txt\",\"line\":4,")) << lint.out;

  // XLIFF: the states that need review, a note, and the schemas still pass.
  struct stat st;
  if (!Have("xmllint") || stat((std::string(kSchemas) + "/xml.xsd").c_str(), &st) != 0)
    GTEST_SKIP() << "needs xmllint and the schemas of php-symfony-translation";
  const std::string env = "XML_CATALOG_FILES='" + Catalog() + "' ";
  const std::vector<std::tuple<std::string, std::string, std::string>> formats = {
      {"xliff", "xliff-core-1.2-strict.xsd",
       "<target state=\"needs-review-translation\">Encore %d tours sur %d</target>\n"
       "        <note from=\"locale_keys\">Outdated: the translation was made for an older "
       "English text: %d of %d rounds left</note>\n"},
      {"xliff2", "xliff-core-2.0.xsd",
       "        <note category=\"outdated\" appliesTo=\"target\">Outdated: the translation "
       "was made for an older English text: %d of %d rounds left</note>\n"
       "      </notes>\n      <segment state=\"initial\">\n"}};
  for (const auto& [format, schema, marked] : formats) {
    SCOPED_TRACE(format);
    ASSERT_EQ(0, Export({"--format=" + format, "fr"}).status);
    EXPECT_NE(std::string::npos, ReadFile(Path("out/fr.xlf")).find(marked));
    EXPECT_EQ("out/fr.xlf validates\n",
              Shell(root_, env + "xmllint --noout --nonet --schema " + kSchemas + "/" + schema +
                               " out/fr.xlf 2>&1", &status));
    EXPECT_EQ(0, status);
    EXPECT_RUN(Import({"out/fr.xlf"}), "",
               "out/fr.xlf: 2 fuzzy texts skipped (--include-fuzzy imports them)\n", 0);
  }
}

// The English an outdated translation was made from comes from the history
// as it was, where it may hold what no exported file can: such bytes show as
// U+FFFD, and every file still loads in gettext, libxml2 and import.
TEST_F(RoundTripTest, OutdatedFromEnglishThatCannotBeExported) {
  if (!Have("msgfmt") || !Have("xmllint")) GTEST_SKIP() << "needs gettext and xmllint";
  Write("src/a.c", "GetLocaleText(\"a\");\n");
  Write("locales/en.txt", "[a]\nOld\x01\tone \xff\n");
  Write("locales/de.txt", "[a]\nAlt\n");
  repo_->Commit("Start");
  Write("locales/en.txt", "[a]\nNew\n");
  repo_->Commit("New English");
  const std::string shown = "Old\xef\xbf\xbd\tone \xef\xbf\xbd";
  const std::vector<std::tuple<std::string, std::string, std::string>> formats = {
      {"po", "de.po", "#, fuzzy\n#| msgid \"" + Replace(shown, "\t", "\\t") + "\"\nmsgctxt \"a\"\n"},
      {"xliff", "de.xlf", "English text: " + shown + "</note>\n"},
      {"xliff2", "de.xlf", "English text: " + shown + "</note>\n"}};
  for (const auto& [format, file, marked] : formats) {
    SCOPED_TRACE(format);
    EXPECT_RUN(Export({"--format=" + format, "de"}), "",
               "out/" + file + ": 0 of 1 messages translated, 1 outdated\n" +
                   (format == "po" ? "out/locale_keys.pot: 1 messages\n" : ""),
               0);
    EXPECT_NE(std::string::npos, ReadFile(Path("out/" + file)).find(marked));
    int status;
    const std::string check = format == "po" ? "msgfmt --check -o /dev/null " : "xmllint --noout ";
    EXPECT_EQ("", Shell(root_, check + "out/" + file + " 2>&1", &status));
    EXPECT_EQ(0, status);
    EXPECT_RUN(Import({"out/" + file}), "",
               "out/" + file + ": 1 fuzzy text skipped (--include-fuzzy imports them)\n", 0);
  }
}

TEST_F(RoundTripTest, NewLanguageListedInTheIndex) {
  CopyExample();
  ASSERT_EQ(0, Export({"--format=xliff2", "de"}).status);
  std::string xlf = ReadFile(Path("out/de.xlf"));
  // A translator's new language, from the German file: trgLang "es".
  xlf.replace(xlf.find("trgLang=\"de\""), 12, "trgLang=\"es\"");
  Write("es.xlf", xlf);
  EXPECT_EQ(2, Import({"es.xlf"}).status);
  Write("locales/index.txt", ReadFile(Path("locales/index.txt")) + "es Espa\xc3\xb1ol\n");
  RunResult dry = Import({"es.xlf"});
  EXPECT_EQ(1, dry.status);
  const std::string head = "--- /dev/null\n+++ b/locales/es.txt\n@@ -0,0 +1,57 @@\n+[app_title]\n+Olvessa\n";
  EXPECT_EQ(head, dry.out.substr(0, head.size()));
  EXPECT_RUN(Import({"es.xlf"}, true), "", "locales/es.txt: 0 texts changed, 28 entries added\n", 0);
  EXPECT_RUN(RunCompanion({"check"}), kPassed, "", 0);
  if (system("command -v patch >/dev/null 2>&1") == 0) {
    // The diff of a new file creates it under patch too.
    ASSERT_EQ(0, remove(Path("locales/es.txt").c_str()));
    WriteFile(base_ + "/es.diff", dry.out);
    ASSERT_EQ(0, system(("cd '" + root_ + "' && patch -s -p1 < ../es.diff").c_str()));
    EXPECT_RUN(Import({"es.xlf"}), "", "", 0);
  }
}

// Only import opens libxml2 and gettext's PO library: every other command
// starts without them and what they load in turn.
TEST_F(RoundTripTest, OnlyImportOpensTheParsersLibraries) {
  CopyExample();
  ASSERT_EQ(0, Export({}).status);
  setenv("LD_DEBUG", "libs", 1);  // the loader says which libraries it opens
  const RunResult check = RunCompanion({"check"});
  const RunResult exported = Export({"--format=xliff2"});
  const RunResult imported = Import({"out/de.po"});
  unsetenv("LD_DEBUG");
  for (const RunResult* r : {&check, &exported}) {
    EXPECT_EQ(0, r->status);
    EXPECT_NE(std::string::npos, r->err.find("libc.so.6"));  // the loader spoke
    EXPECT_EQ(std::string::npos, r->err.find("libxml2"));
    EXPECT_EQ(std::string::npos, r->err.find("libgettextpo"));
  }
  EXPECT_EQ(0, imported.status);
  EXPECT_NE(std::string::npos, imported.err.find("libxml2.so"));
  EXPECT_NE(std::string::npos, imported.err.find("libgettextpo.so"));
}

// Files in other encodings than UTF-8 are converted by the parsers'
// libraries (libxml2's converters, gettext's iconv), opened only when
// import needs them: the texts reach the translation as UTF-8.
TEST_F(RoundTripTest, TextsOfOtherEncodingsArriveAsUtf8) {
  CopyExample();
  Write("windows-1252.xlf",
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
        "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">"
        "<file original=\"locales/de.txt\" source-language=\"en\" target-language=\"de\" "
        "datatype=\"plaintext\"><body><trans-unit id=\"m1\" resname=\"app_title\">"
        "<source>Olvessa</source><target state=\"translated\">Caf\xe9 \x80 Olvessa</target>"
        "</trans-unit></body></file></xliff>\n");
  Write("latin1.po",
        "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n"
        "\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
        "msgctxt \"app_title\"\nmsgid \"Olvessa\"\nmsgstr \"Caf\xe9 \xa4 Olvessa\"\n");
  const std::string diff =
      "--- a/locales/de.txt\n+++ b/locales/de.txt\n@@ -1,5 +1,5 @@\n [app_title]\n-Olvessa\n+";
  const std::string rest = " Olvessa\n \n [menu_start]\n \xc3\x9c" "bung beginnen\n";
  EXPECT_RUN(Import({"windows-1252.xlf"}), diff + "Caf\xc3\xa9 \xe2\x82\xac" + rest, "", 1);
  EXPECT_RUN(Import({"latin1.po"}), diff + "Caf\xc3\xa9 \xc2\xa4" + rest, "", 1);
}

TEST_F(RoundTripTest, NoLocation) {
  Write("locales/en.txt", "[a]\n%d of %s\n[b]\n100% sure\n[c]\n%y\n[d]\nplain\n");
  Write("locales/de.txt", "[a]\n%d von %s\n");
  Write("src/a.c", "FormatLocaleText(b, n, \"a\", 1, \"x\");\nGetLocaleText(\"b\");\n");
  Write("vendor/dovra/src/c.c", "FormatLocaleText(b, n, \"c\"); FormatLocaleText(b, n, \"d\");\n");
  for (const auto& [format, file] : std::vector<std::pair<std::string, std::string>>{
           {"po", "out/de.po"}, {"xliff", "out/de.xlf"}, {"xliff2", "out/de.xlf"}}) {
    ASSERT_EQ(0, Export({"--format=" + format}).status);
    std::string with_places = ReadFile(Path(file));
    EXPECT_NE(std::string::npos, with_places.find("src/a.c")) << format;
    ASSERT_EQ(0, Export({"--format=" + format, "--no-location"}).status);
    std::string text = ReadFile(Path(file));
    EXPECT_EQ(std::string::npos, text.find("src/a.c")) << format;
    if (format == "po") {
      // Which keys are formats still comes from the sources: the same flags
      // as with the call sites, whose lines are all that is left out.
      EXPECT_NE(std::string::npos, text.find("#, c-format\nmsgctxt \"a\"\n"));
      EXPECT_NE(std::string::npos, text.find("#, no-c-format\nmsgctxt \"b\"\n"));
      EXPECT_NE(std::string::npos, text.find("#, no-c-format\nmsgctxt \"c\"\n"));
      std::string without_references;
      for (size_t at = 0, end; at < with_places.size(); at = end) {
        end = with_places.find('\n', at) + 1;
        if (with_places.compare(at, 3, "#: ") != 0) without_references.append(with_places, at, end - at);
      }
      EXPECT_EQ(without_references, text);
    }
  }
}

// A file that holds what export would write is left as it is (its time
// kept); one whose bytes differ, and a link in a file's place, are written
// anew as the first time.
TEST_F(RoundTripTest, ExportAgainKeepsFilesThatHoldItsBytes) {
  CopyExample();
  const std::string said = "out/de.po: 28 of 28 messages translated\nout/fr.po: 28 of 28 messages translated\n"
                           "out/locale_keys.pot: 28 messages\n";
  EXPECT_RUN(Export({}), "", said, 0);
  const std::string de = ReadFile(Path("out/de.po")), fr = ReadFile(Path("out/fr.po"));
  const std::string pot = ReadFile(Path("out/locale_keys.pot"));
  Write("out/fr.po", fr + "\n");
  Write("elsewhere.pot", pot);
  ASSERT_EQ(0, unlink(Path("out/locale_keys.pot").c_str()));
  ASSERT_EQ(0, symlink("../elsewhere.pot", Path("out/locale_keys.pot").c_str()));
  const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const char* file : {"out/de.po", "out/fr.po"})
    ASSERT_EQ(0, utimensat(AT_FDCWD, Path(file).c_str(), old, 0));
  struct stat before;
  ASSERT_EQ(0, stat(Path("out/de.po").c_str(), &before));

  EXPECT_RUN(Export({}), "", said, 0);
  struct stat after, fr_after, pot_after;
  ASSERT_EQ(0, stat(Path("out/de.po").c_str(), &after));
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(1000000000, after.st_mtim.tv_sec);
  EXPECT_EQ(de, ReadFile(Path("out/de.po")));
  ASSERT_EQ(0, stat(Path("out/fr.po").c_str(), &fr_after));
  EXPECT_NE(1000000000, fr_after.st_mtim.tv_sec);
  EXPECT_EQ(fr, ReadFile(Path("out/fr.po")));
  ASSERT_EQ(0, lstat(Path("out/locale_keys.pot").c_str(), &pot_after));
  EXPECT_TRUE(S_ISREG(pot_after.st_mode));
  EXPECT_EQ(pot, ReadFile(Path("out/locale_keys.pot")));
  EXPECT_EQ(pot, ReadFile(Path("elsewhere.pot")));
}

// More translations than export writes at once (64): every file of both
// rounds is put in place and no temporary file is left; a translation that
// cannot be read is named and left out, the others go on.
TEST_F(RoundTripTest, ExportOfMoreTranslationsThanWrittenAtOnce) {
  Write("locales/en.txt", "[a]\n%d of them\n");
  Write("src/a.c", "FormatLocaleText(b, n, \"a\", 1);\n");
  std::string said;
  std::vector<std::string> names;
  for (int i = 0; i < 70; i++) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    Write("locales/t" + n + ".txt", "[a]\n%d von " + n + "\n");
    said += "out/t" + n + ".po: 1 of 1 messages translated\n";
    names.push_back("t" + n + ".po");
  }
  ASSERT_EQ(0, mkdir(Path("locales/x.txt").c_str(), 0755));
  said += "locales/x.txt: warning: cannot be opened as a regular file; not exported\n"
          "out/locale_keys.pot: 1 messages\n";
  names.push_back("locale_keys.pot");
  std::sort(names.begin(), names.end());
  EXPECT_RUN(Export({"--no-location"}), "", said, 0);
  std::vector<std::string> listed = ListDir(Path("out"));  // dot files too
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(names, listed);
  const std::string t69 = ReadFile(Path("out/t69.po"));
  EXPECT_NE(std::string::npos, t69.find("#, c-format\nmsgctxt \"a\"\nmsgid \"%d of them\"\nmsgstr \"%d von 69\"\n"));
}

TEST_F(RoundTripTest, UsageErrors) {
  CopyExample();
  EXPECT_RUN(RunCompanion({"import"}), "",
             "locale_keys: FILE is required (see 'locale_keys import --help')\n", 2);
  EXPECT_RUN(Export({"xx"}), "", "locale_keys: no translation 'xx' (locales/xx.txt)\n", 2);
  // English and the list of languages are files of locales/, but not translations.
  EXPECT_RUN(Export({"de", "en"}), "",
             "locale_keys: locales/en.txt is English, not a translation\n", 2);
  Write("locales/index.txt", "de Deutsch\n");
  EXPECT_RUN(Export({"index"}), "",
             "locale_keys: locales/index.txt is the list of languages, not a translation\n", 2);
  EXPECT_RUN(Export({"--format=csv"}), "",
             "locale_keys: --format: csv not in {po,xliff,xliff2} (see 'locale_keys export --help')\n", 2);
}

}  // namespace
