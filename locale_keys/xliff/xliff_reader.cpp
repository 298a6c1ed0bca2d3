#include "xliff/xliff_reader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <string.h>

#include <memory>


namespace locale_keys {

namespace {

const char kXliff12[] = "urn:oasis:names:tc:xliff:document:1.2";
const char kXliff20[] = "urn:oasis:names:tc:xliff:document:2.0";

// An error at a node: "path:line: what".
struct Failure {
  std::string message;
};

bool is(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && strcmp((const char*)node->name, name) == 0;
}

std::string attribute(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, (const xmlChar*)name);
  if (!value) return "";
  std::string out = (const char*)value;
  xmlFree(value);
  return out;
}

bool has_attribute(const xmlNode* node, const char* name) {
  return xmlHasProp(node, (const xmlChar*)name) != nullptr;
}

class Reader {
 public:
  explicit Reader(const std::string& path) : path_(path) {}

  std::string where(const xmlNode* node) const {
    return path_ + ":" + std::to_string(xmlGetLineNo(node));
  }

  // The text of a source or target: its text, and that of <mrk> marks in it.
  void text_of(const xmlNode* element, std::string* out) const {
    for (const xmlNode* n = element->children; n; n = n->next) {
      if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
        if (n->content) *out += (const char*)n->content;
      } else if (is(n, "mrk")) {
        text_of(n, out);
      } else if (n->type == XML_ELEMENT_NODE) {
        throw Failure{where(n) + ": <" + std::string((const char*)element->name) + "> holds <" +
                      (const char*)n->name + ">, markup that a locale text cannot hold"};
      }
    }
  }

  // 1.2: the trans-units under `node` (a body or group), in order.
  void units_12(const xmlNode* node, ImportedCatalog* catalog) const {
    for (const xmlNode* n = node->children; n; n = n->next) {
      if (is(n, "group")) units_12(n, catalog);
      if (!is(n, "trans-unit")) continue;
      if (!has_attribute(n, "resname")) throw Failure{where(n) + ": trans-unit without resname"};
      const xmlNode* source = nullptr;
      const xmlNode* target = nullptr;
      for (const xmlNode* c = n->children; c; c = c->next) {
        if (is(c, "source")) source = c;
        if (is(c, "target")) target = c;
      }
      if (!target) continue;
      ImportedText text;
      text.key = attribute(n, "resname");
      if (source) text_of(source, &text.source);
      text_of(target, &text.target);
      std::string state = attribute(target, "state");
      text.fuzzy = !(state.empty() || state == "translated" || state == "final" ||
                     state == "signed-off");
      text.line = xmlGetLineNo(target);
      catalog->texts.push_back(std::move(text));
    }
  }

  // 2.0: the units under `node` (a file or group), in order.
  void units_20(const xmlNode* node, ImportedCatalog* catalog) const {
    for (const xmlNode* n = node->children; n; n = n->next) {
      if (is(n, "group")) units_20(n, catalog);
      if (!is(n, "unit")) continue;
      if (!has_attribute(n, "name")) throw Failure{where(n) + ": unit without name"};
      ImportedText text;
      text.key = attribute(n, "name");
      bool has_target = false;
      for (const xmlNode* part = n->children; part; part = part->next) {
        if (!is(part, "segment") && !is(part, "ignorable")) continue;
        if (is(part, "segment")) {
          std::string state = has_attribute(part, "state") ? attribute(part, "state") : "initial";
          text.fuzzy |= !(state == "translated" || state == "reviewed" || state == "final");
        }
        for (const xmlNode* c = part->children; c; c = c->next) {
          if (is(c, "source")) text_of(c, &text.source);
          if (!is(c, "target")) continue;
          text_of(c, &text.target);
          if (!has_target) text.line = xmlGetLineNo(c);
          has_target = true;
        }
      }
      if (has_target) catalog->texts.push_back(std::move(text));
    }
  }

  void read(const xmlNode* root, std::vector<ImportedCatalog>* catalogs) const {
    const char* ns = root->ns && root->ns->href ? (const char*)root->ns->href : "";
    bool v12 = strcmp(ns, kXliff12) == 0, v20 = strcmp(ns, kXliff20) == 0;
    if (!is(root, "xliff") || (!v12 && !v20))
      throw Failure{where(root) + ": not an XLIFF 1.2 or 2.0 document"};
    for (const xmlNode* file = root->children; file; file = file->next) {
      if (!is(file, "file")) continue;
      ImportedCatalog catalog;
      catalog.path = path_;
      catalog.language = attribute(v12 ? file : root, v12 ? "target-language" : "trgLang");
      if (v20) units_20(file, &catalog);
      for (const xmlNode* body = file->children; v12 && body; body = body->next)
        if (is(body, "body")) units_12(body, &catalog);
      catalogs->push_back(std::move(catalog));
    }
  }

 private:
  std::string path_;
};

}  // namespace

bool parse_xliff(const std::string& bytes, const std::string& path,
                 std::vector<ImportedCatalog>* catalogs, std::string* error) {
  catalogs->clear();
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> ctxt(xmlNewParserCtxt(),
                                                                   xmlFreeParserCtxt);
  if (!ctxt) {
    *error = path + ": cannot start the XML parser";
    return false;
  }
  // No network, no entities from outside, no output of its own; short texts
  // (the blanks between elements) kept in their nodes, not allocated apart
  // (the tree is only read).
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES |
                      XML_PARSE_COMPACT;
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
      xmlCtxtReadMemory(ctxt.get(), bytes.data(), (int)bytes.size(), path.c_str(), nullptr, options),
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
  try {
    Reader(path).read(xmlDocGetRootElement(doc.get()), catalogs);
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
