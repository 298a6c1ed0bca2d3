/*
 * Defines functions under libgettextpo's own names that pass each call on to the real library,
 * which is opened at run time through one shared LazyLibrary. Code that uses the ordinary header
 * therefore links against these forwarders. A single list of names generates both the lookup
 * strings and the indexes into them, and each forwarder fetches its target by index, casts it to
 * the declared type and calls it. Loading is requested through load_po_library; the forwarders do
 * not call it themselves.
 */
#include "po/po_library.h"

#include <gettext-po.h>

#include "base/lazy_library.h"

#ifndef LOCALE_KEYS_GETTEXTPO_SONAME
// A build can define this macro beforehand to load the library under another name.
#define LOCALE_KEYS_GETTEXTPO_SONAME "libgettextpo.so.0"
#endif

namespace locale_keys {
namespace {

// Every function of libgettextpo the program uses (po_file_read is
// po_file_read_v3, by a macro of the header).
#define LOCALE_KEYS_PO_NAMES(X) \
  X(po_file_domain_header)      \
  X(po_file_domains)            \
  X(po_file_free)               \
  X(po_file_read_v3)            \
  X(po_header_field)            \
  X(po_message_is_fuzzy)        \
  X(po_message_is_obsolete)     \
  X(po_message_iterator)        \
  X(po_message_iterator_free)   \
  X(po_message_msgctxt)         \
  X(po_message_msgid)           \
  X(po_message_msgid_plural)    \
  X(po_message_msgstr)          \
  X(po_next_message)

// Generated from the same list as the strings below, so each enumerator equals the position of its
// name: k_po_file_domain_header is 0 and k_po_next_message is 13. Writing either list by hand
// could pair a function with the wrong symbol.
enum PoName : size_t {
#define LOCALE_KEYS_PO_ENUM(name) k_##name,
  LOCALE_KEYS_PO_NAMES(LOCALE_KEYS_PO_ENUM)
};

// The static is built on first use, so loading and all forwarders work on the same object.
LazyLibrary& po_library() {
  static LazyLibrary library(LOCALE_KEYS_GETTEXTPO_SONAME, {
#define LOCALE_KEYS_PO_STRING(name) #name,
                                                              LOCALE_KEYS_PO_NAMES(LOCALE_KEYS_PO_STRING)});
  return library;
}

}  // namespace

bool load_po_library(std::string* error) { return po_library().load(error); }

}  // namespace locale_keys

// The library's own `name`, of the type its header declares.
#define PO_REAL(name) \
  reinterpret_cast<decltype(&::name)>(locale_keys::po_library().at(locale_keys::k_##name))

// The forwarders: each is checked against the header's declaration of it.
extern "C" {

// C linkage gives the definition the exact symbol callers expect, and a signature that conflicts
// with the header fails to compile.
const char* po_file_domain_header(po_file_t file, const char* domain) {
  return PO_REAL(po_file_domain_header)(file, domain);
}
const char* const* po_file_domains(po_file_t file) { return PO_REAL(po_file_domains)(file); }
void po_file_free(po_file_t file) { PO_REAL(po_file_free)(file); }
// Has to carry the versioned name, because a call written as po_file_read expands to it.
po_file_t po_file_read_v3(const char* filename, po_xerror_handler_t handler) {
  return PO_REAL(po_file_read_v3)(filename, handler);
}
char* po_header_field(const char* header, const char* field) {
  return PO_REAL(po_header_field)(header, field);
}
int po_message_is_fuzzy(po_message_t message) { return PO_REAL(po_message_is_fuzzy)(message); }
int po_message_is_obsolete(po_message_t message) { return PO_REAL(po_message_is_obsolete)(message); }
po_message_iterator_t po_message_iterator(po_file_t file, const char* domain) {
  return PO_REAL(po_message_iterator)(file, domain);
}
void po_message_iterator_free(po_message_iterator_t iterator) {
  PO_REAL(po_message_iterator_free)(iterator);
}
const char* po_message_msgctxt(po_message_t message) { return PO_REAL(po_message_msgctxt)(message); }
const char* po_message_msgid(po_message_t message) { return PO_REAL(po_message_msgid)(message); }
const char* po_message_msgid_plural(po_message_t message) {
  return PO_REAL(po_message_msgid_plural)(message);
}
const char* po_message_msgstr(po_message_t message) { return PO_REAL(po_message_msgstr)(message); }
po_message_t po_next_message(po_message_iterator_t iterator) {
  return PO_REAL(po_next_message)(iterator);
}

}  // extern "C"

#undef PO_REAL
#undef LOCALE_KEYS_PO_STRING
#undef LOCALE_KEYS_PO_ENUM
#undef LOCALE_KEYS_PO_NAMES
