/*
 * Fills XmlElements either from libxml2's SAX2 callbacks while it parses or by walking a finished
 * tree. Both ways add a parent before its children through append_xml_item, which links items by
 * index, and collect names, values and texts in one byte string that the items refer to by offset.
 * When the stream meets something it would read otherwise than the tree, it stops the parse and
 * returns false, and its output must then be dropped.
 */
#include "xliff/xml_elements.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <string.h>

#include <memory>

namespace locale_keys {

// The order must be that of XmlAttribute, whose values index this array and the has, value and
// value_size of an item.
const char* const kXmlAttributes[kXmlAttributeCount] = {"resname", "name", "state", "target-language",
                                                         "trgLang"};

namespace {

// Whether text directly inside an element of this name is kept.
bool keeps_text_inside(std::string_view name) { return name == "source" || name == "target" || name == "mrk"; }

// Appends `item` to `out`, as the last child of `parent` (-1: the root),
// whose last child so far is *last (-1: none); returns its index.
int append_xml_item(XmlElements* out, const XmlItem& item, int parent, int* last) {
  // Links are indexes because push_back may move the items.
  const int index = (int)out->items.size();
  out->items.push_back(item);
  // Only a first child is entered in its parent; a later one hangs on the sibling before it.
  if (*last >= 0)
    out->items[*last].next = index;
  else if (parent >= 0)
    out->items[parent].first_child = index;
  *last = index;
  return index;
}

// The parse's state, in the parser context's _private.
struct ElementStream {
  XmlElements* out;
  std::vector<int> open;  // the elements open, the innermost last
  // Pushed and popped together with `open`, so the backs of both belong to the same element.
  std::vector<int> last;  // for each open element, its last child so far (-1: none)
  int root_last = -1;     // the last element at the top (-1: none)
  bool exact = true;      // nothing read that the tree would hold otherwise
};

// libxml2 hands its callbacks the parser context as ctx, and xml_elements_by_stream has put the
// stream's state in _private.
ElementStream* element_stream(void* ctx) { return (ElementStream*)((xmlParserCtxtPtr)ctx)->_private; }

// Stops the parse: the tree reads the document instead.
void leave_to_tree(void* ctx) {
  // The flag makes the final result false and lets the callbacks ignore whatever may still arrive.
  element_stream(ctx)->exact = false;
  xmlStopParser((xmlParserCtxtPtr)ctx);
}

void on_element_start(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri, int, const xmlChar**,
              int attribute_count, int, const xmlChar** attributes) {
  ElementStream* s = element_stream(ctx);
  xmlParserCtxtPtr ctxt = (xmlParserCtxtPtr)ctx;
  const long line = ctxt->input ? ctxt->input->line : 0;
  // A prefix without a URI was not declared.
  if (!s->exact || (prefix && !uri) || line >= 65535) return leave_to_tree(ctx);
  XmlElements* out = s->out;
  XmlItem item;
  item.line = line;
  item.name = out->bytes.size();
  item.name_size = strlen((const char*)localname);
  out->bytes.append((const char*)localname, item.name_size);
  for (int i = 0; i < attribute_count; i++) {
    const xmlChar* const* a = attributes + 5 * i;  // local name, prefix, URI, value, its end
    if (a[1] && !a[2]) return leave_to_tree(ctx);
    const char* value = (const char*)a[3];
    // The value has no terminating zero, so its end pointer gives its size.
    const size_t size = (size_t)(a[4] - a[3]);
    // libxml2 can leave a reference in the value it passes here (&amp; as &#38;), where xmlGetProp
    // gives the plain character.
    if (memchr(value, '&', size)) return leave_to_tree(ctx);
    for (int k = 0; k < kXmlAttributeCount; k++) {
      // The first attribute with a local name wins, whatever its prefix, as with xmlHasProp:
      // resname="k" o:resname="second" keeps "k".
      if (item.has[k] || a[0][0] != kXmlAttributes[k][0] || strcmp((const char*)a[0], kXmlAttributes[k]) != 0)
        continue;
      item.has[k] = true;
      item.value[k] = out->bytes.size();
      item.value_size[k] = size;
      out->bytes.append(value, size);
    }
  }
  // True for the root alone: its item is appended only below, and from then on items is not empty.
  if (s->open.empty() && out->items.empty()) out->root_namespace = uri ? (const char*)uri : "";
  const int index = s->open.empty() ? append_xml_item(out, item, -1, &s->root_last)
                                    : append_xml_item(out, item, s->open.back(), &s->last.back());
  // Must come after the append, which was given a pointer into `last` that a push could
  // invalidate.
  s->open.push_back(index);
  s->last.push_back(-1);
}

void on_element_end(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  ElementStream* s = element_stream(ctx);
  if (!s->exact || s->open.empty()) return;
  // The element's index remains as its parent's last child, and the next sibling is linked to it.
  s->open.pop_back();
  s->last.pop_back();
}

void on_element_text(void* ctx, const xmlChar* text, int size) {
  ElementStream* s = element_stream(ctx);
  if (!s->exact || s->open.empty() || size <= 0) return;
  XmlElements* out = s->out;
  // The direct parent decides: <target>x<mrk>y</mrk></target> keeps both x and y, but text in a
  // <b> inside <source> is dropped.
  if (!keeps_text_inside(out->name(out->items[s->open.back()]))) return;
  int& last = s->last.back();
  // libxml2 may deliver one text in several calls. A text can grow only while its bytes are the
  // last ones: at offset 10 with size 2, bytes must hold exactly 12. Comments add no bytes, so the
  // text around one is joined.
  if (last >= 0 && !out->items[last].element &&
      out->items[last].text + out->items[last].text_size == out->bytes.size()) {
    out->items[last].text_size += (size_t)size;  // the text goes on
  } else {
    XmlItem item;
    item.element = false;
    item.text = out->bytes.size();
    item.text_size = (size_t)size;
    append_xml_item(out, item, s->open.back(), &last);
  }
  out->bytes.append((const char*)text, (size_t)size);
}

void on_entity_reference(void* ctx, const xmlChar*) { leave_to_tree(ctx); }

// A document type declaration can define entities and default attribute values, which the tree
// would take into account.
void on_internal_subset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) { leave_to_tree(ctx); }

void add_tree_element(const xmlNode* node, int parent, int* last, XmlElements* out) {
  XmlItem item;
  item.line = xmlGetLineNo(node);
  item.name = out->bytes.size();
  item.name_size = strlen((const char*)node->name);
  out->bytes += (const char*)node->name;
  for (int k = 0; k < kXmlAttributeCount; k++) {
    if (!xmlHasProp(node, (const xmlChar*)kXmlAttributes[k])) continue;
    // Set even when the value is empty, so that state="" differs from no state at all.
    item.has[k] = true;
    item.value[k] = out->bytes.size();
    // xmlGetProp returns a copy that the caller must free.
    xmlChar* value = xmlGetProp(node, (const xmlChar*)kXmlAttributes[k]);
    if (value) {
      item.value_size[k] = strlen((const char*)value);
      out->bytes += (const char*)value;
      xmlFree(value);
    }
  }
  const int index = append_xml_item(out, item, parent, last);
  const bool text = keeps_text_inside((const char*)node->name);
  // One for each call, so the children are linked to each other and not to elements further out.
  int child_last = -1;
  for (const xmlNode* n = node->children; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE) {
      add_tree_element(n, index, &child_last, out);
    } else if (text && (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content) {
      // Neighbouring text and CDATA nodes stay separate items here, while the stream joins them. A
      // reader must treat both forms alike.
      XmlItem piece;
      piece.element = false;
      piece.text = out->bytes.size();
      piece.text_size = strlen((const char*)n->content);
      out->bytes += (const char*)n->content;
      append_xml_item(out, piece, index, &child_last);
    }
  }
}

}  // namespace

bool xml_elements_by_stream(xmlParserCtxtPtr ctxt, const std::string& bytes, const char* url, int options,
                            XmlElements* out) {
  *out = XmlElements();
  // Estimates from the document's size, to save reallocations; the vectors still grow when these
  // are too low.
  out->items.reserve(bytes.size() / 32);
  out->bytes.reserve(bytes.size() / 2);
  ElementStream stream{out, {}, {}, -1, true};
  // The handlers stay in the context after the call while _private is cleared, so a later parse
  // with it must come through here again.
  xmlSAXHandler* sax = ctxt->sax;
  sax->startElementNs = on_element_start;
  sax->endElementNs = on_element_end;
  sax->characters = on_element_text;
  sax->ignorableWhitespace = on_element_text;
  sax->cdataBlock = on_element_text;
  sax->reference = on_entity_reference;
  sax->internalSubset = on_internal_subset;
  ctxt->_private = &stream;
  // The start of the document is still handled by libxml2, so a document object comes back,
  // without these elements. It only shows that the parse succeeded and is freed here.
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
      xmlCtxtReadMemory(ctxt, bytes.data(), (int)bytes.size(), url, nullptr, options), xmlFreeDoc);
  // `stream` is a local, so the context must not keep its address.
  ctxt->_private = nullptr;
  const xmlError* error = xmlCtxtGetLastError(ctxt);
  // With a recovering option a document may come back for broken input, hence the look at
  // wellFormed. An error that the parse survived counts as a refusal too.
  return doc && stream.exact && ctxt->wellFormed && ctxt->nsWellFormed && (!error || error->code == 0) &&
         !out->items.empty();
}

// `root` must not be null, as its namespace is read first.
void xml_elements_of_tree(const xmlNode* root, XmlElements* out) {
  *out = XmlElements();
  out->root_namespace = root->ns && root->ns->href ? (const char*)root->ns->href : "";
  int last = -1;
  add_tree_element(root, -1, &last, out);
}

}  // namespace locale_keys
