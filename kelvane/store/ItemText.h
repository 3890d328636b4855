#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// Values of `COLUMN=value` lines: text is written as it is, unless it would not survive a line-based,
// trimmed file (line breaks, backslashes, blanks at either end, a leading double quote); then it is
// written in double quotes with the escapes \\ \" \n \r \t.
std::string quoteItemValue(std::string_view text);
// The inverse; false when a quoted value is not closed or holds an unknown escape.
bool unquoteItemValue(std::string_view text, std::string& out);

} // namespace kelvane
