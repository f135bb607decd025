#pragma once

#include <string>

namespace tlm::os
{
/** `text` as it can be printed on one line of a log: valid UTF-8 is kept;
    any other byte, the backslash, and each byte of a control character
    (C0 and C1 controls, line separators, bidirectional overrides) are
    written as "\xNN" escapes, so a file name can neither garble a terminal
    nor forge a line of its own. Any thread; allocates. */
std::string printable (const std::string& text);

/** Writes "Quarvel: <text>" as one line on the standard error, escaped as
    printable() does. Any thread; allocates; never throws except
    std::bad_alloc. */
void logLine (const std::string& text);
} // namespace tlm::os
