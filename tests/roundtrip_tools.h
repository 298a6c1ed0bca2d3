// What the round-trip tests run to edit exported files as translators' tools
// do: python3 with polib and lxml, and the script that drives them.
#ifndef LOCALE_KEYS_TEST_TESTS_ROUNDTRIP_TOOLS_H_
#define LOCALE_KEYS_TEST_TESTS_ROUNDTRIP_TOOLS_H_

// The interpreter the edit script runs under.
inline constexpr char kPython[] = "/usr/bin/python3";
// Changes texts in exported PO (polib) and XLIFF (lxml) files.
inline constexpr char kEditScript[] = LOCALE_KEYS_SOURCE_DIR "/tests/roundtrip_edit.py";

#endif  // LOCALE_KEYS_TEST_TESTS_ROUNDTRIP_TOOLS_H_
