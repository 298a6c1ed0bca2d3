// Where an editor finds a finding: the test counts a long line as several
// lines (one per piece its reader reads), editors count real lines. This
// maps the test's piece line and piece column to the file's line, the byte
// column in it and the same column in UTF-16 code units.
#ifndef LOCALE_KEYS_OUTPUT_POSITIONS_H_
#define LOCALE_KEYS_OUTPUT_POSITIONS_H_

#include <stddef.h>

#include <vector>

#include "output/finding.h"

namespace locale_keys {

// The longest piece the test reads from the file a finding of `rule` is
// about: 2047 bytes for a source file (missing-english-key), 511 for a
// locale file (every other rule that has a line).
size_t piece_bytes_for_rule(const std::string& rule);

// Sets file_line, file_column and utf16_column of every finding. A finding
// with a line is mapped by reading its file (relative to the working
// directory, the project root; regular files only) once for all its
// findings, up to the last piece asked for; where the file cannot be read
// or is shorter now, the test's numbers stand. A finding about a whole file
// gets line 1 when the path exists (a directory or FIFO too), and no line
// when it does not, since no editor can open it then.
void locate_findings(std::vector<Finding>* findings);

}  // namespace locale_keys

#endif  // LOCALE_KEYS_OUTPUT_POSITIONS_H_
