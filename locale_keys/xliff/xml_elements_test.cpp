/*
 * Checks that the stream and the tree give the same elements and texts, and that the stream
 * refuses documents it would read differently. ByStream and ByTree read a document with the same
 * options, and Dump turns either result into comparable text. One dump is also compared with a
 * literal, so a mistake common to both ways would show.
 */
#include "xliff/xml_elements.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <memory>

namespace locale_keys {
namespace {

// Shared by both readers, so that a difference can only come from the way of reading. NOERROR and
// NOWARNING keep the broken documents below from printing messages.
const int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES |
                     XML_PARSE_COMPACT;

// The elements and texts from `index` on (siblings, and their children
// indented), one a line, with their lines and kept attributes; text that
// goes on in the next item is one text, as reading XLIFF takes it.
std::string Dump(const XmlElements& xml, int index = 0, const std::string& indent = "") {
  std::string out;
  for (int i = index; i >= 0; i = xml.items[i].next) {
    const XmlItem& item = xml.items[i];
    if (!item.element) {
      // A text has no children, so a sibling text that follows it directly has the next index. The
      // tree holds "y" and the CDATA "<z>" as two items, the stream as one; both dump as [y<z>].
      bool goes_on = i > index && !xml.items[i - 1].element && xml.items[i - 1].next == i;
      // Takes back the "]" and the line end, so the text goes on inside the same brackets.
      if (goes_on) out.erase(out.size() - 2);
      out += goes_on ? std::string(xml.text(item)) + "]\n" : indent + "[" + std::string(xml.text(item)) + "]\n";
      continue;
    }
    out += indent + std::string(xml.name(item)) + " " + std::to_string(item.line);
    for (int k = 0; k < kXmlAttributeCount; k++)
      if (item.has[k]) out += std::string(" ") + kXmlAttributes[k] + "=[" + std::string(xml.value(item, (XmlAttribute)k)) + "]";
    out += "\n";
    if (item.first_child >= 0) out += Dump(xml, item.first_child, indent + "  ");
  }
  // Index 0 is the root, and children have higher indexes, so the namespace line is written once,
  // by the outermost call.
  return index == 0 ? "ns=" + xml.root_namespace + "\n" + out : out;
}

// Reads `doc` by the stream; returns whether it did.
bool ByStream(const std::string& doc, XmlElements* xml) {
  // A new context for each document, since reading by the stream replaces its handlers.
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
  return xml_elements_by_stream(ctxt.get(), doc, "x.xlf", kOptions, xml);
}

// Reads `doc` with libxml2's tree (it must be well-formed).
XmlElements ByTree(const std::string& doc) {
  XmlElements xml;
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> tree(
      xmlReadMemory(doc.data(), (int)doc.size(), "x.xlf", nullptr, kOptions), xmlFreeDoc);
  // EXPECT_TRUE does not leave the function on failure, so the tree is tested again before use.
  EXPECT_TRUE(tree != nullptr);
  if (tree) xml_elements_of_tree(xmlDocGetRootElement(tree.get()), &xml);
  return xml;
}

TEST(XmlElementsTest, TheStreamReadsWhatTheTreeHolds) {
  // The first document mixes text with references, CDATA, a comment and a processing instruction.
  // The second has a byte order mark, prefixed names and two attributes with the local name
  // resname. The third has a tab and a line end in an attribute value, and an empty target.
  const std::vector<std::string> docs = {
      "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" trgLang=\"de\">\n<file id=\"f\">\n"
      "<unit id=\"u\" name=\"a\" xml:space=\"preserve\"><segment state=\"final\"><source>A &amp; B</source>\r\n"
      "<target>x<mrk id=\"1\">y<![CDATA[<z>]]></mrk><!-- c -->&#13;&#x41;<?pi p?> w</target></segment></unit>\n"
      "<group><unit name=\"b\" state=\"\"><other><source>not kept: <b/></source></other></unit></group>\n"
      "</file></xliff>",
      "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?><x:xliff xmlns:x=\"urn:oasis:names:tc:xliff:document:1.2\">"
      "<x:file target-language=\"fr\"><x:body><x:trans-unit resname=\"k\" o:resname=\"second\" xmlns:o=\"urn:o\">"
      "<x:source>S</x:source><x:target state=\"new\">T\n\tU</x:target></x:trans-unit></x:body></x:file></x:xliff>",
      "<a name=\"tab\there\nand line\"><o:b xmlns:o=\"urn:o\" o:name=\"n\" name=\"m\"/><target></target></a>",
  };
  for (const std::string& doc : docs) {
    SCOPED_TRACE(doc);
    XmlElements stream;
    // ASSERT, because the output is of no use once the stream has refused.
    ASSERT_TRUE(ByStream(doc, &stream));
    EXPECT_EQ(Dump(ByTree(doc)), Dump(stream));
  }
  XmlElements xml;
  ASSERT_TRUE(ByStream(docs[0], &xml));
  // The \r comes from &#13;, which the parser does not normalize as it does a raw line end. The
  // comment and the processing instruction do not split the text around them. "not kept: " is
  // there after all, since its direct parent is a source.
  EXPECT_EQ(
      "ns=urn:oasis:names:tc:xliff:document:2.0\n"
      "xliff 1 trgLang=[de]\n"
      "  file 2\n"
      "    unit 3 name=[a]\n"
      "      segment 3 state=[final]\n"
      "        source 3\n"
      "          [A & B]\n"
      "        target 4\n"
      "          [x]\n"
      "          mrk 4\n"
      "            [y<z>]\n"
      "          [\rA w]\n"
      "    group 5\n"
      "      unit 5 name=[b] state=[]\n"
      "        other 5\n"
      "          source 5\n"
      "            [not kept: ]\n"
      "            b 5\n",
      Dump(xml));
}

TEST(XmlElementsTest, TheStreamLeavesToTheTreeWhatItWouldReadOtherwise) {
  const std::vector<std::string> docs = {
      "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",        // a document type declaration
      "<a><x:b/></a>",                                      // an undeclared prefix
      "<a x:name=\"n\"/>",                                  // on an attribute
      "<a name=\"&amp;\"/>",                                // a reference in an attribute
      "<a>" + std::string(70000, '\n') + "<b/></a>",        // lines past 65,534
      "<a>",                                                // not well-formed
      "",
  };
  for (const std::string& doc : docs) {
    XmlElements xml;
    // Shows only the first 40 bytes, as one document is over 70,000 long.
    EXPECT_FALSE(ByStream(doc, &xml)) << doc.substr(0, 40);
  }
}

}  // namespace
}  // namespace locale_keys
