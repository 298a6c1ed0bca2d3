/*
 * Feeds small XLIFF documents from memory to parse_xliff and checks the catalogs or the error that
 * come back. One test covers each of the versions 1.2 and 2.0, whose rules for language, state and
 * split texts differ, and a table covers refused documents. All go through Parse, which hands back
 * the catalogs and leaves the error text to the caller.
 */
#include "xliff/xliff_reader.h"

#include <gtest/gtest.h>

namespace locale_keys {
namespace {

// The success flag is dropped, so a test has to look at the error before it trusts the catalogs.
// Clearing the error first matters: parse_xliff writes it only on failure.
std::vector<ImportedCatalog> Parse(const std::string& xml, std::string* error) {
  std::vector<ImportedCatalog> catalogs;
  error->clear();
  parse_xliff(xml, "de.xlf", &catalogs, error);
  return catalogs;
}

TEST(XliffReaderTest, Version12) {
  std::string error;
  auto catalogs = Parse(
      "<?xml version=\"1.0\"?>\n<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
      "<file original=\"a\" source-language=\"en\" target-language=\"de\" datatype=\"plaintext\"><body>\n"
      "<group><trans-unit id=\"1\" resname=\"a\"><source>A &amp; B</source>\n"
      "<target state=\"final\">Ä<mrk mtype=\"seg\" mid=\"1\">&#13;x</mrk></target></trans-unit></group>\n"
      "<trans-unit id=\"2\" resname=\"b\"><source>B</source>\n<target state=\"needs-review-translation\">Be</target></trans-unit>\n"
      "<trans-unit id=\"3\" resname=\"c\"><source>C</source></trans-unit>\n"
      "<trans-unit id=\"4\" resname=\"d\"><source>D</source><target>De</target></trans-unit>\n"
      "</body></file>\n<file original=\"b\" source-language=\"en\" datatype=\"plaintext\"><body/></file></xliff>\n",
      &error);
  ASSERT_EQ("", error);
  // A file element with an empty body still makes a catalog; without target-language its language
  // is "".
  ASSERT_EQ(2u, catalogs.size());
  EXPECT_EQ("de", catalogs[0].language);
  EXPECT_EQ("", catalogs[1].language);
  // Four units but three texts: "c" has no target and is skipped.
  ASSERT_EQ(3u, catalogs[0].texts.size());
  const ImportedText& a = catalogs[0].texts[0];
  EXPECT_EQ("a", a.key);
  EXPECT_EQ("A & B", a.source);
  // The text inside <mrk> is joined to the text around it. The carriage return survives because it
  // is written as &#13;; XML turns a raw one into a newline.
  EXPECT_EQ("\xc3\x84\rx", a.target);
  EXPECT_FALSE(a.fuzzy);
  // The line of the target element, not of the trans-unit, which starts one line earlier.
  EXPECT_EQ(5, a.line);
  EXPECT_TRUE(catalogs[0].texts[1].fuzzy);
  EXPECT_EQ("d", catalogs[0].texts[2].key);
  // In 1.2 a target without a state counts as translated; in 2.0 a segment without one counts as
  // fuzzy.
  EXPECT_FALSE(catalogs[0].texts[2].fuzzy);
}

TEST(XliffReaderTest, Version20) {
  std::string error;
  auto catalogs = Parse(
      "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\" srcLang=\"en\" trgLang=\"fr\">\n"
      "<file id=\"f\"><unit id=\"u1\" name=\"a\"><segment state=\"reviewed\"><source>One. </source>"
      "<target>Un. </target></segment><ignorable><source> </source><target> </target></ignorable>"
      "<segment state=\"translated\"><source>Two</source>\n<target>Deux</target></segment></unit>\n"
      "<unit id=\"u2\" name=\"b\"><segment><source>B</source><target>Be</target></segment></unit>\n"
      "<unit id=\"u3\" name=\"c\"><segment><source>C</source></segment></unit></file></xliff>\n",
      &error);
  ASSERT_EQ("", error);
  ASSERT_EQ(1u, catalogs.size());
  EXPECT_EQ("fr", catalogs[0].language);
  ASSERT_EQ(2u, catalogs[0].texts.size());
  // Segments and ignorables are joined in order: "One. ", " " and "Two", hence the two spaces. The
  // ignorable has no state and does not make the unit fuzzy.
  EXPECT_EQ("One.  Two", catalogs[0].texts[0].source);
  EXPECT_EQ("Un.  Deux", catalogs[0].texts[0].target);
  EXPECT_FALSE(catalogs[0].texts[0].fuzzy);
  EXPECT_EQ(2, catalogs[0].texts[0].line);
  EXPECT_TRUE(catalogs[0].texts[1].fuzzy);  // no state: initial
}

TEST(XliffReaderTest, Errors) {
  // The first two messages are libxml2's own wording, less its final newline. The document type is
  // refused before the root is looked at, so that row does not complain of the missing namespace.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"msgid \"x\"\n", "de.xlf:1: Start tag expected, '<' not found"},
      {"<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n<file>", "de.xlf:2: Premature end of data in tag file line 2"},
      {"<html/>", "de.xlf:1: not an XLIFF 1.2 or 2.0 document"},
      {"<!DOCTYPE x [<!ENTITY a \"b\">]><xliff/>", "de.xlf: has a document type declaration, which XLIFF does not use"},
      {"<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\"><file><body>\n"
       "<trans-unit id=\"1\"><source>A</source><target>B</target></trans-unit></body></file></xliff>",
       "de.xlf:2: trans-unit without resname"},
      {"<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\"><file id=\"f\">\n"
       "<unit id=\"u\" name=\"a\"><segment><source>A</source><target>x <ph id=\"1\"/></target></segment></unit></file></xliff>",
       "de.xlf:2: <target> holds <ph>, markup that a locale text cannot hold"},
  };
  for (const auto& [xml, expected] : rows) {
    std::string error;
    Parse(xml, &error);
    EXPECT_EQ(expected, error) << xml;
  }
}

}  // namespace
}  // namespace locale_keys
