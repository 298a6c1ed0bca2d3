// Where an editor finds a finding: the test counts a long line as several
// lines (one per piece its reader reads), editors count real lines. This
// maps the test's piece line and piece column to the file's line, the byte
// column in it and the same column in UTF-16 code units.
#ifndef LOCALE_KEYS_PROJECT_POSITIONS_H_
#define LOCALE_KEYS_PROJECT_POSITIONS_H_

#include <stddef.h>

#include <functional>
#include <string>
#include <vector>

#include "project/file_bytes.h"
#include "rules/finding.h"

namespace locale_keys {

// The longest piece the test reads from the file a finding of `rule` is
// about: 2047 bytes for a source file (missing-english-key), 511 for a
// locale file (every other rule that has a line).
size_t piece_bytes_for_rule(Rule rule);

// Sets file_line, file_column and utf16_column of every finding. A finding
// with a line is mapped with the bytes of its file that `bytes_of` gives,
// asked once for all the file's findings; where there are none, or the file
// is shorter now, the test's numbers stand. A finding about a whole file
// gets line 1 when the path exists (a directory or FIFO too), and no line
// when it does not, since no editor can open it then.
void locate_findings(std::vector<Finding>* findings, const FileBytes& bytes_of = bytes_on_disk);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_PROJECT_POSITIONS_H_
