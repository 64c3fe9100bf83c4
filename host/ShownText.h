#pragma once
// Text from outside (paths, names, switches, variable names, file contents)
// as a terminal is shown it: one escape rule for every program. Control
// characters are written as escapes (\n, \t, \0, \xNN): the C0 controls,
// DEL, and the C1 controls U+0080-U+009F in their UTF-8 form, so that no
// text can move the cursor, ring the bell, start an escape sequence or
// break a message line. Backslashes and all other characters stay as they
// are.
#include <cstddef>
#include <string>

namespace host {

// The whole text, escaped.
std::string EscapedText(const std::string& text);

// A value given by the user: escaped, and cut after its first 60 characters
// (UTF-8 characters counted, not bytes), then "...".
std::string ShownText(const std::string& text);

// One message line of a host program on standard error or output:
// "PROGRAM: TEXT" and a line end, the text escaped whole. Every message of
// the host programs is made here.
std::string MessageLine(const std::string& program, const std::string& text);

// Output of the program run on the PC, on its way to a terminal: escaped as
// above, except for the characters that lay out its lines (carriage
// return, line feed, tab and backspace). Output to a file is not passed
// through this: it stays byte for byte.
std::string TerminalText(const char* text, size_t count);

} // namespace host
