#pragma once

#include <string>
#include <string_view>

namespace kelvane {

class IniFile;

// Values of `COLUMN=value` lines: text is written as it is, unless it would not survive a line-based,
// trimmed file (line breaks, backslashes, blanks at either end, a leading double quote); then it is
// written in double quotes with the escapes \\ \" \n \r \t.
std::string quoteItemValue(std::string_view text);
// The inverse; false when a quoted value is not closed or holds an unknown escape.
bool unquoteItemValue(std::string_view text, std::string& out);

// A KEY=value section of an item file ([ITEM], [CLOSE], [SYSTEM_PARAMETERS]) holds KEY=value lines, blank
// lines and comments, lines whose first character other than a blank is ; or #. A value runs to the end of
// its line: there is no comment after it.
bool isItemFileComment(std::string_view line);
// The number of the first line of the section that is none of these; 0 when every line is one.
int firstLineWithoutKey(const IniFile& ini, std::string_view section);

} // namespace kelvane
