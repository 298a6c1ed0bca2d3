// libxml2, opened when the XLIFF reader first needs it (base/lazy_library.h):
// the program calls the functions of libxml2 it uses by their own names
// (xmlReadMemory, ...), and each is forwarded to the library.
#ifndef LOCALE_KEYS_XLIFF_XML_LIBRARY_H_
#define LOCALE_KEYS_XLIFF_XML_LIBRARY_H_

#include <string>

namespace locale_keys {

// Opens libxml2 now (before a process forks workers that parse, say); false,
// with the reason in *error, where it cannot be.
bool load_xml_library(std::string* error);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_XLIFF_XML_LIBRARY_H_
