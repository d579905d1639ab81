#pragma once

#include <QString>

namespace dw::cli {

// Text as a terminal shows it. File names come from strangers: a control character in one
// (an escape sequence that would move the cursor, clear the screen or retitle the window, a
// line break that would forge a line of its own) is shown escaped, in C's way: "\e" for
// escape, "\a", "\b", "\t", "\n", "\v", "\f", "\r", "\x7f" and the like for the others, and
// "\u009b" for the 8-bit controls. A backslash stays as it is.
QString printable(const QString& text);

// The same for text of several lines: its line breaks stay.
QString printableLines(const QString& text);

// The columns text takes on a terminal: most characters one, wide East Asian characters two,
// combining marks none.
int columnsOf(const QString& text);

// text in at most columns columns: whole when it fits, else its beginning and its end with
// "..." between them (the end of a file name tells most); empty when not even that fits.
QString elideMiddle(const QString& text, int columns);

// The width of the terminal on file descriptor fd, in columns; 0 when fd is no terminal or
// does not tell.
int terminalColumns(int fd);

}  // namespace dw::cli
