/*
 * Compares the XML that XliffWriter renders with literal text, for both format versions. Two tests
 * compare whole documents and so fix the layout; the tests of outdated targets and of call sites
 * search for fragments, and the last one checks the helpers for ids, escaping and language tags. A
 * catalog's targets are matched to the source messages by position, so the order of both lists
 * matters.
 */
#include "xliff/xliff_writer.h"

#include <gtest/gtest.h>

namespace locale_keys {
namespace {

// The first key has a space and its text has markup characters and a carriage return, to show ids
// and escaping. The second has no call site, so its unit gets no location, and its line end and
// tab must come through unchanged.
const std::vector<SourceMessage> kSourceMessages = {
    {"menu start", "Start <now> & \"go\"\r", {"src/a.c:3"}, FormatFlag::kNone},
    {"two", "A\n\tB", {}, FormatFlag::kNone},
};
// The empty second target is a key without a translation: 1.2 writes an empty target element for
// it, 2.0 leaves the element out. "old" is no source key and appears in neither expected document.
const TargetCatalog kCatalog{"pt_BR", "locales/pt_BR.txt", {"Iniciar", ""}, {{"old", "x"}}, {}, {}};

// The id has ".20" for the space in "menu start" while resname keeps the key as it is. The call
// site "src/a.c:3" is split into a file and a line number.
TEST(XliffWriterTest, Version12) {
  EXPECT_EQ(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
      "  <file original=\"locales/pt_BR.txt\" source-language=\"en\" target-language=\"pt-BR\" "
      "datatype=\"plaintext\">\n    <body>\n"
      "      <trans-unit id=\"menu.20start\" resname=\"menu start\" xml:space=\"preserve\">\n"
      "        <source>Start &lt;now&gt; &amp; \"go\"&#13;</source>\n"
      "        <target state=\"translated\">Iniciar</target>\n"
      "        <context-group purpose=\"location\"><context context-type=\"sourcefile\">src/a.c</context>"
      "<context context-type=\"linenumber\">3</context></context-group>\n"
      "      </trans-unit>\n"
      "      <trans-unit id=\"two\" resname=\"two\" xml:space=\"preserve\">\n"
      "        <source>A\n\tB</source>\n"
      "        <target state=\"needs-translation\"></target>\n"
      "      </trans-unit>\n"
      "    </body>\n  </file>\n</xliff>\n",
      XliffWriter(kSourceMessages, XliffVersion::k12).write(kCatalog));
}

// In 2.0 the state is on the segment, not on the target, and a call site stays one string. The
// second unit has nothing to note, so it has no notes element rather than an empty one.
TEST(XliffWriterTest, Version20) {
  EXPECT_EQ(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\" srcLang=\"en\" trgLang=\"pt-BR\">\n"
      "  <file id=\"f1\" original=\"locales/pt_BR.txt\">\n"
      "    <unit id=\"menu.20start\" name=\"menu start\" xml:space=\"preserve\">\n"
      "      <notes>\n        <note category=\"location\">src/a.c:3</note>\n      </notes>\n"
      "      <segment state=\"translated\">\n"
      "        <source>Start &lt;now&gt; &amp; \"go\"&#13;</source>\n"
      "        <target>Iniciar</target>\n"
      "      </segment>\n    </unit>\n"
      "    <unit id=\"two\" name=\"two\" xml:space=\"preserve\">\n"
      "      <segment state=\"initial\">\n        <source>A\n\tB</source>\n      </segment>\n    </unit>\n"
      "  </file>\n</xliff>\n",
      XliffWriter(kSourceMessages, XliffVersion::k20).write(kCatalog));
}

// Both keys have a target here, so the lower state can only come from the outdated entries: the
// index of a target with the English it was made from.
TEST(XliffWriterTest, OutdatedTargetsNeedReview) {
  // The first target was made for an older English text, the second
  // before English had the key.
  const TargetCatalog outdated{
      "de", "locales/de.txt", {"Starten", "A\nB"}, {}, {{0, "Start <it>"}, {1, std::nullopt}}, {}};
  const std::string v12 = XliffWriter(kSourceMessages, XliffVersion::k12).write(outdated);
  // The older English text is escaped like other content, so <it> becomes &lt;it&gt;. The note
  // comes between the target and the location group.
  EXPECT_NE(std::string::npos,
            v12.find("        <target state=\"needs-review-translation\">Starten</target>\n"
                     "        <note from=\"locale_keys\">Outdated: the translation was made for an "
                     "older English text: Start &lt;it&gt;</note>\n"
                     "        <context-group purpose=\"location\">"))
      << v12;
  // With nullopt there is no older text to quote, so the note has another wording. The closing tag
  // right after it shows that no location group follows.
  EXPECT_NE(std::string::npos,
            v12.find("        <target state=\"needs-review-translation\">A\nB</target>\n"
                     "        <note from=\"locale_keys\">Outdated: the translation was made before "
                     "English had this key</note>\n      </trans-unit>\n"))
      << v12;
  const std::string v20 = XliffWriter(kSourceMessages, XliffVersion::k20).write(outdated);
  // Location notes and the outdated note share one notes element, the location first.
  EXPECT_NE(std::string::npos,
            v20.find("      <notes>\n        <note category=\"location\">src/a.c:3</note>\n"
                     "        <note category=\"outdated\" appliesTo=\"target\">Outdated: the "
                     "translation was made for an older English text: Start &lt;it&gt;</note>\n"
                     "      </notes>\n      <segment state=\"initial\">\n"))
      << v20;
  // Without a call site, the outdated note alone is reason enough for a notes element. The target
  // is written although the state is initial, which an untranslated unit has too.
  EXPECT_NE(std::string::npos,
            v20.find("    <unit id=\"two\" name=\"two\" xml:space=\"preserve\">\n      <notes>\n"
                     "        <note category=\"outdated\" appliesTo=\"target\">Outdated: the "
                     "translation was made before English had this key</note>\n      </notes>\n"
                     "      <segment state=\"initial\">\n        <source>A\n\tB</source>\n"
                     "        <target>A\nB</target>\n"))
      << v20;
}

// The line number is what follows the last colon: "src/my dir/x:1.c:20" gives "src/my dir/x:1.c"
// and 20.
TEST(XliffWriterTest, LocationsNameTheFileAsItIs) {
  // A PO reference encloses a path with a space in U+2068 ... U+2069; a
  // location in XLIFF is the path itself, its colon and space included.
  const std::vector<SourceMessage> messages = {
      {"k", "K", {"src/my dir/x:1.c:20", "src/b\xff.c:4"}, FormatFlag::kNone}};
  const TargetCatalog catalog{"de", "locales/de.txt", {"X"}, {}, {}, {}};
  const std::string v12 = XliffWriter(messages, XliffVersion::k12).write(catalog);
  EXPECT_NE(std::string::npos,
            v12.find("<context context-type=\"sourcefile\">src/my dir/x:1.c</context>"
                     "<context context-type=\"linenumber\">20</context>"))
      << v12;
  // The byte ff cannot occur in UTF-8, so U+FFFD (ef bf bd) takes its place and the document stays
  // readable as XML.
  EXPECT_NE(std::string::npos,
            v12.find("<context context-type=\"sourcefile\">src/b\xef\xbf\xbd.c</context>"))
      << v12;
  const std::string v20 = XliffWriter(messages, XliffVersion::k20).write(catalog);
  EXPECT_NE(std::string::npos,
            v20.find("        <note category=\"location\">src/my dir/x:1.c:20</note>\n"
                     "        <note category=\"location\">src/b\xef\xbf\xbd.c:4</note>\n"))
      << v20;
}

TEST(XliffWriterTest, IdsAndLanguageTags) {
  EXPECT_EQ("menu_start-2", unit_id("menu_start-2"));
  // '.' starts an escape, so it must be escaped itself: otherwise the keys "a " and "a.20" would
  // both give "a.20". The last letter is two bytes in UTF-8 and gives two escapes.
  EXPECT_EQ("a.2Eb.3Ac.C3.A9", unit_id("a.b:c\xc3\xa9"));
  // An id cannot be empty. A lone "." is free for the empty key, since a '.' made from a byte has
  // two hex digits after it.
  EXPECT_EQ(".", unit_id(""));
  // A parser turns a raw tab or line end in an attribute value into a space, so there they must be
  // references.
  EXPECT_EQ("attr &quot;&#9;&#10;&#13;", xml_escaped("attr \"\t\n\r", true));
  // The names that give "" have digits in the first part, nothing after the separator, a space, a
  // first part of eleven letters, or no characters.
  const std::vector<std::pair<std::string, std::string>> tags = {
      {"de", "de"}, {"pt_BR", "pt-BR"}, {"sr-Latn-RS", "sr-Latn-RS"}, {"zh_Hant", "zh-Hant"},
      {"t00", ""},  {"de_", ""},        {"a b", ""},                  {"toolongname", ""}, {"", ""}};
  for (const auto& [name, tag] : tags) EXPECT_EQ(tag, language_tag(name)) << name;
}

}  // namespace
}  // namespace locale_keys
