// GNU gettext's PO library (libgettextpo), opened when the PO reader first
// needs it (base/lazy_library.h): the program calls the functions it uses by
// their own names (po_file_read, ...), and each is forwarded to the library.
#ifndef LOCALE_KEYS_PO_PO_LIBRARY_H_
#define LOCALE_KEYS_PO_PO_LIBRARY_H_

#include <string>

namespace locale_keys {

// Opens libgettextpo now (before a process forks workers that parse, say);
// false, with the reason in *error, where it cannot be.
bool load_po_library(std::string* error);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_PO_PO_LIBRARY_H_
