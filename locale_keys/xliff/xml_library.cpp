/*
 * Defines the libxml2 functions the program calls as forwarders of the same names, which fetch the
 * real function from a LazyLibrary and pass their arguments on. Other code can thus include
 * libxml2's headers and call it as usual. One list of names makes both the enum and the table of
 * strings, so a name has the same position in both.
 */
#include "xliff/xml_library.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>

#include "base/lazy_library.h"

#ifndef LOCALE_KEYS_LIBXML2_SONAME
// A build may define another file name. That library must fit the headers used here, since the
// forwarders take their function types from them.
#define LOCALE_KEYS_LIBXML2_SONAME "libxml2.so.2"
#endif

namespace locale_keys {
namespace {

// Every name of libxml2 the program uses.
#define LOCALE_KEYS_XML_NAMES(X)                                                              \
  X(xmlCtxtGetLastError)                                                                       \
  X(xmlCtxtReadMemory)                                                                         \
  X(xmlDocGetRootElement)                                                                      \
  X(xmlFree)                                                                                   \
  X(xmlFreeDoc)                                                                                \
  X(xmlFreeParserCtxt)                                                                         \
  X(xmlGetLineNo)                                                                              \
  X(xmlGetProp)                                                                                \
  X(xmlHasProp)                                                                                \
  X(xmlNewParserCtxt)                                                                          \
  X(xmlReadMemory)                                                                             \
  X(xmlStopParser)

// Numbered from 0 in the order of the list, as the index for at(). Another libxml2 function needs
// an entry in the list and a forwarder below.
enum XmlName : size_t {
// The prefix keeps the enumerators apart from the functions they are named after.
#define LOCALE_KEYS_XML_ENUM(name) k_##name,
  LOCALE_KEYS_XML_NAMES(LOCALE_KEYS_XML_ENUM)
};

// A local static is made at the first call, so it is ready even when that call comes from the
// initialization of another file's globals.
LazyLibrary& xml_library() {
  static LazyLibrary library(LOCALE_KEYS_LIBXML2_SONAME, {
#define LOCALE_KEYS_XML_STRING(name) #name,
                                                            LOCALE_KEYS_XML_NAMES(LOCALE_KEYS_XML_STRING)});
  return library;
}

// The library's own `name`, of the type its header declares.
#define XML_REAL(name) \
  reinterpret_cast<decltype(&::name)>(locale_keys::xml_library().at(locale_keys::k_##name))

// libxml2's xmlFree is a variable holding its deallocator.
void xml_forward_free(void* memory) {
  (*reinterpret_cast<xmlFreeFunc*>(xml_library().at(k_xmlFree)))(memory);
}

}  // namespace

bool load_xml_library(std::string* error) { return xml_library().load(error); }

}  // namespace locale_keys

// The forwarders: each is checked against libxml2's declaration of it.
extern "C" {

// Has to be a variable, as the header declares it so and callers call through it. The forwarder
// reads the library's own pointer at each call, so a deallocator set there later is used as well.
xmlFreeFunc xmlFree = locale_keys::xml_forward_free;

// C functions cannot differ in return type alone, so a header that declares another result stops
// the build here.
xmlErrorPtr xmlCtxtGetLastError(void* ctx) { return XML_REAL(xmlCtxtGetLastError)(ctx); }
xmlDocPtr xmlCtxtReadMemory(xmlParserCtxtPtr ctxt, const char* buffer, int size, const char* URL,
                            const char* encoding, int options) {
  return XML_REAL(xmlCtxtReadMemory)(ctxt, buffer, size, URL, encoding, options);
}
xmlNodePtr xmlDocGetRootElement(const xmlDoc* doc) { return XML_REAL(xmlDocGetRootElement)(doc); }
// Documents and contexts come from the loaded library and must be freed by it too, hence
// forwarders for both ends.
void xmlFreeDoc(xmlDocPtr cur) { XML_REAL(xmlFreeDoc)(cur); }
void xmlFreeParserCtxt(xmlParserCtxtPtr ctxt) { XML_REAL(xmlFreeParserCtxt)(ctxt); }
long xmlGetLineNo(const xmlNode* node) { return XML_REAL(xmlGetLineNo)(node); }
// The loaded library allocates the returned copy, which is why xmlFree must reach that library's
// deallocator.
xmlChar* xmlGetProp(const xmlNode* node, const xmlChar* name) { return XML_REAL(xmlGetProp)(node, name); }
xmlAttrPtr xmlHasProp(const xmlNode* node, const xmlChar* name) { return XML_REAL(xmlHasProp)(node, name); }
xmlParserCtxtPtr xmlNewParserCtxt(void) { return XML_REAL(xmlNewParserCtxt)(); }
xmlDocPtr xmlReadMemory(const char* buffer, int size, const char* URL, const char* encoding,
                        int options) {
  return XML_REAL(xmlReadMemory)(buffer, size, URL, encoding, options);
}
// The stream's callbacks call this while xmlCtxtReadMemory is still running in the library.
void xmlStopParser(xmlParserCtxtPtr ctxt) { XML_REAL(xmlStopParser)(ctxt); }

}  // extern "C"

#undef XML_REAL
#undef LOCALE_KEYS_XML_STRING
#undef LOCALE_KEYS_XML_ENUM
#undef LOCALE_KEYS_XML_NAMES
