// The part of an XML document that reading XLIFF looks at: its elements
// (name, line, the few attributes XLIFF keys and states are in) and the
// text directly inside <source>, <target> and <mrk>. Made while libxml2
// parses, without its tree; or, for what that way does not read exactly
// as the tree has it, from libxml2's tree.
#ifndef LOCALE_KEYS_XLIFF_XML_ELEMENTS_H_
#define LOCALE_KEYS_XLIFF_XML_ELEMENTS_H_

#include <libxml/tree.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace locale_keys {

// The attributes kept, by their place in kXmlAttributes.
enum XmlAttribute { kResname, kName, kState, kTargetLanguage, kTrgLang, kXmlAttributeCount };
extern const char* const kXmlAttributes[kXmlAttributeCount];

// An element, or a piece of text (name_size 0, text in `text`).
// (Offsets and sizes fit 32 bits: libxml2 takes a document's size as an
// int.)
struct XmlItem {
  bool element = true;
  long line = 0;                       // an element's, as xmlGetLineNo gives it
  uint32_t name = 0, name_size = 0;    // the element's name in XmlElements::bytes
  uint32_t text = 0, text_size = 0;    // a text's bytes in XmlElements::bytes
  int first_child = -1, next = -1;     // items by index, in document order; -1: none
  // Each kept attribute as xmlGetProp gives it: present, where its value is.
  bool has[kXmlAttributeCount] = {};
  uint32_t value[kXmlAttributeCount] = {}, value_size[kXmlAttributeCount] = {};
};

// What a document holds of those.
struct XmlElements {
  std::vector<XmlItem> items;  // the root element first
  std::string bytes;           // the names, values and texts
  std::string root_namespace;  // the root element's namespace, "" for none

  std::string_view name(const XmlItem& item) const { return {bytes.data() + item.name, item.name_size}; }
  std::string_view text(const XmlItem& item) const { return {bytes.data() + item.text, item.text_size}; }
  std::string_view value(const XmlItem& item, XmlAttribute a) const {
    return {bytes.data() + item.value[a], item.value_size[a]};
  }
};

// Parses `bytes` with `ctxt` and `options` (xmlCtxtReadMemory's) into
// `out` without building libxml2's tree. Returns false, `out` then of no
// use, when the document is not well-formed or holds what this way would
// not read as the tree has it: a document type declaration, an entity
// reference other than the predefined ones and characters, a namespace
// prefix that is not declared, an attribute value with a reference, or a
// line number past 65,534 (where xmlGetLineNo counts otherwise).
bool xml_elements_by_stream(xmlParserCtxtPtr ctxt, const std::string& bytes, const char* url, int options,
                            XmlElements* out);

// The same from libxml2's tree of a document, whose root is `root`.
void xml_elements_of_tree(const xmlNode* root, XmlElements* out);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_XLIFF_XML_ELEMENTS_H_
