#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// Splits parameters into words as a shell would, with single quotes, double quotes and backslashes, but
// without expanding anything: no variables, globs or command substitution.
std::vector<std::string> splitWords(const std::string& parameters);
// The words of a command the environment variable may replace (tests point the power, print, sound,
// systemctl and notification commands at recorders): its value split into words when it is set and not
// empty, else the fallback's words.
std::vector<std::string> configuredCommand(const char* variable, const char* fallback);

// Whether the text holds a control character (a line break, a tab, any byte below 32, DEL, or one of the C1
// controls U+0080 to U+009F in UTF-8): text that must stay on one line of a file or one argument of a command
// line holds none.
bool containsControlCharacter(std::string_view text);
// The text with each such character a blank: one line of a log or the journal, whatever a user typed.
std::string blankControlCharacters(std::string_view text);

// Text mode, as the run logs and the operation log are written: each lone LF becomes CR LF; a CR LF already in
// the text stays one line end.
std::string withCrLfLineEnds(std::string_view text);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points above U+10FFFF).
bool isValidUtf8(std::string_view text);

// A field of tab-separated output: tab, CR and LF written as \t \r \n, other control characters as \xNN,
// so that user text can never add a column or a line.
std::string tabField(std::string_view text);

// The text's code points in lower case by Unicode's simple mappings, whatever the user's locale: the key
// under which titles compare without case. A byte that is not part of well-formed UTF-8 stands for itself.
std::u32string foldCase(std::string_view text);

} // namespace kelvane
