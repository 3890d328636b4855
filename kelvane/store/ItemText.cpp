/*
 * Encodes and decodes single-line item values and inspects the lines of an item file held by
 * IniFile. quoteItemValue leaves plain text as it is and otherwise wraps it in double quotes with
 * backslash escapes; unquoteItemValue reverses that and rejects malformed quoting.
 * firstLineWithoutKey finds the first line of a section that is not a key assignment.
 */
#include "ItemText.h"

#include "IniFile.h"

namespace kelvane {

std::string quoteItemValue(std::string_view text) {
    // Plain means no CR, LF, tab or backslash, no leading or trailing space, and no leading quote.
    // For example, text with an inner quote such as say "hi" stays as it is, while " a" gets
    // wrapped in quotes.
    const bool plain = text.find_first_of("\r\n\t\\") == std::string_view::npos &&
                       (text.empty() || (text.front() != ' ' && text.back() != ' ' && text.front() != '"'));
    if (plain)
        return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

bool unquoteItemValue(std::string_view text, std::string& out) {
    if (text.empty() || text.front() != '"') {
        out = std::string(text);
        return true;
    }
    if (text.size() < 2 || text.back() != '"')
        return false;
    out.clear();
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash must be followed by a character before the closing quote. For "a\" (four
        // characters), the escape at index 2 would consume the closing quote, so it is refused.
        if (++i + 1 >= text.size())
            return false;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        default:
            return false;
        }
    }
    return true;
}

bool isItemFileComment(std::string_view line) {
    const std::string t = trimmed(line);
    return !t.empty() && (t.front() == ';' || t.front() == '#');
}

int firstLineWithoutKey(const IniFile& ini, std::string_view section) {
    const std::vector<std::string>& lines = ini.lines();
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = IniFile::sectionOf(lines[i])) {
            if (inSection)
                return 0; // the section's first occurrence is the one read
            inSection = equalsNoCase(*name, section);
            continue;
        }
        if (!inSection || trimmed(lines[i]).empty() || isItemFileComment(lines[i]))
            continue;
        const std::size_t eq = lines[i].find('=');
        // A line with no '=', or with only blanks before it, is the answer, given as a 1-based
        // line number. A result of 0 means every content line of the section is a key.
        if (eq == std::string::npos || trimmed(std::string_view(lines[i]).substr(0, eq)).empty())
            return static_cast<int>(i + 1);
    }
    return 0;
}

} // namespace kelvane
