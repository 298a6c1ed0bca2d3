/*
 * Compares whole documents from PoWriter::write with expected text put together from fixed pieces,
 * and checks the helpers for names and strings by themselves. Messages() supplies the input and
 * Expected() the matching output, so a change to one needs the same change in the other. The tests
 * cover the template, a translation with an obsolete key, and outdated translations.
 */
#include "po/po_writer.h"

#include <gtest/gtest.h>

#include "test_util.h"

namespace locale_keys {
namespace {

// Each message brings its own cases: a has characters to escape and a path with a space, b has two
// lines and no references, and c has enough references to wrap.
std::vector<SourceMessage> Messages() {
  SourceMessage a{"a", "Say \"hi\"\tor \\ not", {"src/a.c:1", "src/my dir/b.c:20"}, FormatFlag::kNone};
  SourceMessage b{"b", "%d of %s\nsecond line", {}, FormatFlag::kCFormat};
  SourceMessage c{"c", "100% sure", {}, FormatFlag::kNoCFormat};
  for (int i = 0; i < 4; i++) c.references.push_back("src/ui/a_rather_long_path_name.c:" + std::to_string(100 + i));
  return {a, b, c};
}

// Stops just before the Language field, which Expected() fills in; kHeaderTail goes on after it.
const char kHeader[] =
    "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: olvessa\\n\"\n\"PO-Revision-Date: \\n\"\n"
    "\"Last-Translator: \\n\"\n\"Language-Team: \\n\"\n";
const char kHeaderTail[] =
    "\"MIME-Version: 1.0\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Content-Transfer-Encoding: 8bit\\n\"\n\"X-Generator: locale_keys " LOCALE_KEYS_VERSION "\\n\"\n";
// %A, %B and %C stand for the msgstr part of each message. The texts hold other percent signs,
// such as %d, so the markers are capitals that do not occur in them.
const char kMessages[] =
    "\n#: src/a.c:1 \xe2\x81\xa8src/my dir/b.c\xe2\x81\xa9:20\n"
    "msgctxt \"a\"\nmsgid \"Say \\\"hi\\\"\\tor \\\\ not\"\n%A"
    "\n#, c-format\nmsgctxt \"b\"\nmsgid \"\"\n\"%d of %s\\n\"\n\"second line\"\n%B"
    "\n#: src/ui/a_rather_long_path_name.c:100 src/ui/a_rather_long_path_name.c:101\n"
    "#: src/ui/a_rather_long_path_name.c:102 src/ui/a_rather_long_path_name.c:103\n"
    "#, no-c-format\nmsgctxt \"c\"\nmsgid \"100% sure\"\n%C";

// a, b and c are complete msgstr parts with their final line break, as the markers have none after
// them.
std::string Expected(const std::string& language, const std::string& a, const std::string& b,
                     const std::string& c) {
  std::string messages = kMessages;
  messages.replace(messages.find("%A"), 2, a);
  messages.replace(messages.find("%B"), 2, b);
  messages.replace(messages.find("%C"), 2, c);
  return kHeader + std::string("\"Language: ") + language + "\\n\"\n" + kHeaderTail + messages;
}

TEST(PoWriterTest, TemplateAndTranslation) {
  PoWriter writer(Messages(), "olvessa");
  // A null catalog gives the template: Language stays as a field with no value, and each msgstr is
  // empty.
  EXPECT_EQ(Expected("", "msgstr \"\"\n", "msgstr \"\"\n", "msgstr \"\"\n"), writer.write(nullptr));
  // The empty second target leaves b untranslated but still written. The key "old" must come after
  // all the messages, with its text in both msgid and msgstr and the prefix on the continued lines
  // too.
  TargetCatalog de{
      "de", "locales/de.txt", {"Sag \"hi\"", "", "100 % sicher"}, {{"old", "alt\nzwei"}}, {}, {}};
  EXPECT_EQ(Expected("de", "msgstr \"Sag \\\"hi\\\"\"\n", "msgstr \"\"\n", "msgstr \"100 % sicher\"\n") +
                "\n#~ msgctxt \"old\"\n#~ msgid \"\"\n#~ \"alt\\n\"\n#~ \"zwei\"\n"
                "#~ msgstr \"\"\n#~ \"alt\\n\"\n#~ \"zwei\"\n",
            writer.write(&de));
}

TEST(PoWriterTest, OutdatedTranslationsAreFuzzyWithThePreviousMsgid) {
  // a was made for older English text of two lines, b before English had
  // the key; c is current.
  PoWriter writer(Messages(), "olvessa");
  // The outdated entries are keyed by message position, 0 for a and 1 for b. The nullopt of b must
  // give the fuzzy flag and no `#| msgid` line.
  TargetCatalog de{"de",
                   "locales/de.txt",
                   {"Sag hi", "%d von %s", "100 % sicher"},
                   {},
                   {{0, "Say hi\nthere"}, {1, std::nullopt}},
                   {}};
  std::string expected =
      Expected("de", "msgstr \"Sag hi\"\n", "msgstr \"%d von %s\"\n", "msgstr \"100 % sicher\"\n");
  // The flag and previous msgid belong between the references and msgctxt, so they are put in just
  // before it.
  expected = Replace(expected, "\nmsgctxt \"a\"",
                     "\n#, fuzzy\n#| msgid \"\"\n#| \"Say hi\\n\"\n#| \"there\"\nmsgctxt \"a\"");
  // Fuzzy shares one `#,` line with the format flag and comes first. The no-c-format line of c
  // does not match this pattern.
  expected = Replace(expected, "#, c-format\n", "#, fuzzy, c-format\n");
  EXPECT_EQ(expected, writer.write(&de));
  // The template has no translations, so nothing in it is outdated.
  EXPECT_EQ(std::string::npos, writer.write(nullptr).find("fuzzy"));
}

TEST(PoWriterTest, NamesShownAsUtf8) {
  EXPECT_EQ("src/caf\xc3\xa9.c", reference_path("src/caf\xc3\xa9.c"));
  EXPECT_EQ("src/caf\xef\xbf\xbd.c", reference_path("src/caf\xe9.c"));
  // The line break becomes U+FFFD, while the space after it still causes the enclosing marks.
  EXPECT_EQ("\xe2\x81\xa8src/a\xef\xbf\xbd b.c\xe2\x81\xa9", reference_path("src/a\n b.c"));
  // A carriage return is escaped but does not split the string as a line feed would.
  EXPECT_EQ("msgid \"\\r\"\n", po_string("", "msgid", "\r"));
}

}  // namespace
}  // namespace locale_keys
