#include "xliff/xliff_reader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <string.h>

#include <memory>
#include <string_view>

#include "xliff/xml_elements.h"

namespace locale_keys {

namespace {

const char kXliff12[] = "urn:oasis:names:tc:xliff:document:1.2";
const char kXliff20[] = "urn:oasis:names:tc:xliff:document:2.0";

// An error at a node: "path:line: what".
struct Failure {
  std::string message;
};

// Reads the catalogs out of a document's elements, as the tree has them.
class Reader {
 public:
  Reader(const std::string& path, const XmlElements& xml) : path_(path), xml_(xml) {}

  void read(std::vector<ImportedCatalog>* catalogs) const {
    const XmlItem& root = xml_.items.front();
    const std::string& ns = xml_.root_namespace;
    bool v12 = ns == kXliff12, v20 = ns == kXliff20;
    if (!is(root, "xliff") || (!v12 && !v20))
      throw Failure{where(root) + ": not an XLIFF 1.2 or 2.0 document"};
    for (const XmlItem* file = child(root); file; file = next(*file)) {
      if (!is(*file, "file")) continue;
      ImportedCatalog catalog;
      catalog.path = path_;
      catalog.language = attribute(v12 ? *file : root, v12 ? kTargetLanguage : kTrgLang);
      ImportedTextsBuilder texts;
      if (v20) units_20(*file, &texts);
      for (const XmlItem* body = child(*file); v12 && body; body = next(*body))
        if (is(*body, "body")) units_12(*body, &texts);
      texts.finish(&catalog);
      catalogs->push_back(std::move(catalog));
    }
  }

 private:
  const XmlItem* child(const XmlItem& item) const {
    return item.first_child < 0 ? nullptr : &xml_.items[item.first_child];
  }
  const XmlItem* next(const XmlItem& item) const { return item.next < 0 ? nullptr : &xml_.items[item.next]; }
  bool is(const XmlItem& item, std::string_view name) const { return item.element && xml_.name(item) == name; }
  // The attribute `a` of `item`, "" when it has none.
  std::string attribute(const XmlItem& item, XmlAttribute a) const {
    return item.has[a] ? std::string(xml_.value(item, a)) : "";
  }

  std::string where(const XmlItem& item) const { return path_ + ":" + std::to_string(item.line); }

  // The text of a source or target: its text, and that of <mrk> marks in it.
  void text_of(const XmlItem& element, std::string* out) const {
    for (const XmlItem* n = child(element); n; n = next(*n)) {
      if (!n->element) {
        out->append(xml_.text(*n));
      } else if (is(*n, "mrk")) {
        text_of(*n, out);
      } else {
        throw Failure{where(*n) + ": <" + std::string(xml_.name(element)) + "> holds <" +
                      std::string(xml_.name(*n)) + ">, markup that a locale text cannot hold"};
      }
    }
  }

  // 1.2: the trans-units under `node` (a body or group), in order.
  void units_12(const XmlItem& node, ImportedTextsBuilder* texts) const {
    std::string source, target;
    for (const XmlItem* n = child(node); n; n = next(*n)) {
      if (is(*n, "group")) units_12(*n, texts);
      if (!is(*n, "trans-unit")) continue;
      if (!n->has[kResname]) throw Failure{where(*n) + ": trans-unit without resname"};
      const XmlItem* source_at = nullptr;
      const XmlItem* target_at = nullptr;
      for (const XmlItem* c = child(*n); c; c = next(*c)) {
        if (is(*c, "source")) source_at = c;
        if (is(*c, "target")) target_at = c;
      }
      if (!target_at) continue;
      source.clear();
      target.clear();
      if (source_at) text_of(*source_at, &source);
      text_of(*target_at, &target);
      const std::string_view state = target_at->has[kState] ? xml_.value(*target_at, kState) : "";
      const bool fuzzy = !(state.empty() || state == "translated" || state == "final" ||
                           state == "signed-off");
      texts->add(xml_.value(*n, kResname), source, target, fuzzy, target_at->line);
    }
  }

  // 2.0: the units under `node` (a file or group), in order.
  void units_20(const XmlItem& node, ImportedTextsBuilder* texts) const {
    std::string source, target;
    for (const XmlItem* n = child(node); n; n = next(*n)) {
      if (is(*n, "group")) units_20(*n, texts);
      if (!is(*n, "unit")) continue;
      if (!n->has[kName]) throw Failure{where(*n) + ": unit without name"};
      source.clear();
      target.clear();
      bool fuzzy = false;
      long long line = 0;
      bool has_target = false;
      for (const XmlItem* part = child(*n); part; part = next(*part)) {
        if (!is(*part, "segment") && !is(*part, "ignorable")) continue;
        if (is(*part, "segment")) {
          const std::string_view state = part->has[kState] ? xml_.value(*part, kState) : "initial";
          fuzzy |= !(state == "translated" || state == "reviewed" || state == "final");
        }
        for (const XmlItem* c = child(*part); c; c = next(*c)) {
          if (is(*c, "source")) text_of(*c, &source);
          if (!is(*c, "target")) continue;
          text_of(*c, &target);
          if (!has_target) line = c->line;
          has_target = true;
        }
      }
      if (has_target) texts->add(xml_.value(*n, kName), source, target, fuzzy, line);
    }
  }

  const std::string& path_;
  const XmlElements& xml_;
};

// The parser's options: no network, no entities from outside, no output of
// its own; short texts (the blanks between elements) kept in their nodes,
// not allocated apart (the tree is only read).
const int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES |
                          XML_PARSE_COMPACT;

// Reads the document's elements with libxml2's tree: every message and
// refusal of a document that cannot be read comes from here.
bool elements_of_tree(const std::string& bytes, const std::string& path, XmlElements* xml, std::string* error) {
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
  if (!ctxt) {
    *error = path + ": cannot start the XML parser";
    return false;
  }
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
      xmlCtxtReadMemory(ctxt.get(), bytes.data(), (int)bytes.size(), path.c_str(), nullptr, kParseOptions),
      xmlFreeDoc);
  if (!doc) {
    xmlErrorPtr e = xmlCtxtGetLastError(ctxt.get());
    std::string message = e && e->message ? e->message : "not well-formed XML";
    while (!message.empty() && message.back() == '\n') message.pop_back();
    *error = path + ":" + std::to_string(e ? e->line : 0) + ": " + message;
    return false;
  }
  if (doc->intSubset || doc->extSubset) {
    *error = path + ": has a document type declaration, which XLIFF does not use";
    return false;
  }
  xml_elements_of_tree(xmlDocGetRootElement(doc.get()), xml);
  return true;
}

}  // namespace

bool parse_xliff(const std::string& bytes, const std::string& path,
                 std::vector<ImportedCatalog>* catalogs, std::string* error) {
  catalogs->clear();
  // Read as libxml2 parses, without its tree (whose nodes, built and freed,
  // were most of the time); a document that way does not read exactly as the
  // tree has it, and any that cannot be read, is read again with the tree,
  // which gives the messages.
  XmlElements xml;
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
  if (ctxt && xml_elements_by_stream(ctxt.get(), bytes, path.c_str(), kParseOptions, &xml)) {
    try {
      Reader(path, xml).read(catalogs);
      return true;
    } catch (const Failure&) {
      catalogs->clear();
    }
  }
  ctxt.reset();
  if (!elements_of_tree(bytes, path, &xml, error)) return false;
  try {
    Reader(path, xml).read(catalogs);
  } catch (const Failure& f) {
    *error = f.message;
    return false;
  }
  return true;
}

bool read_xliff(const std::string& path, std::vector<ImportedCatalog>* catalogs,
                std::string* error) {
  std::string bytes;
  if (!read_regular_file(path, &bytes)) {
    *error = path + ": cannot be read as a regular file";
    return false;
  }
  return parse_xliff(bytes, path, catalogs, error);
}

}  // namespace locale_keys
