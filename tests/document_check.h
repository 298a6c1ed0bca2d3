// Compares the locale document reader with the test's own loader on a file.
#ifndef LOCALE_KEYS_TEST_TESTS_DOCUMENT_CHECK_H_
#define LOCALE_KEYS_TEST_TESTS_DOCUMENT_CHECK_H_

#include <string>

// Loads the file at `path` with load_locale_keys and reads it with
// read_locale_document; returns "" when both see the same keys in the same
// order (up to the key set's capacity), the same entries without value (key
// and header line, in order) and the same open failure, and when the other
// users of the piece splitter agree with them (the position map places
// every piece where fgets finds it; the fix planner finds values in the
// lines the document has them in; the history reads the document's texts);
// else what differs.
std::string CompareDocumentWithLoader(const std::string& path);

#endif  // LOCALE_KEYS_TEST_TESTS_DOCUMENT_CHECK_H_
