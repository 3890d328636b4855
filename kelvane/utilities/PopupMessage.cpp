/*
 * Reads and writes the rich-text file that holds an item's pop-up message, keyed by its record
 * number, and turns plain text into a minimal RTF document. Reads fold every failure into nullopt,
 * while writes return the failure's wording, so a caller treats a missing message as empty but can
 * still show why a save failed. PlainTextToRtf decodes UTF-8 one code point at a time with
 * nextCodePoint and writes each non-ASCII one through appendUnit.
 */
#include "PopupMessage.h"

#include "AppPaths.h"
#include "dbf/FileIo.h"

#include <cstdio>
#include <stdexcept>

namespace kelvane {

std::optional<std::string> ReadMessageFile(std::int32_t recNo) {
    std::string bytes;
    try {
        if (!dbf::readFile(MessageFilePath(recNo), bytes))
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt; // a message that cannot be loaded leaves the box empty
    }
    return bytes;
}

std::optional<std::string> WriteMessageFile(std::int32_t recNo, std::string_view rtf) {
    try {
        // Mode 0600 gives read and write access to the file's owner only.
        dbf::writeFileAtomically(MessageFilePath(recNo), rtf, 0600);
    } catch (const std::exception& e) {
        return "The message could not be saved: " + dbf::failureReason(e);
    }
    return std::nullopt;
}

bool LooksLikeRtf(std::string_view bytes) {
    // substr clamps to the string's length, so input shorter than five bytes simply compares
    // unequal.
    return bytes.substr(0, 5) == "{\\rtf";
}

namespace {

// Decodes one UTF-8 sequence at `i` (advancing it); U+FFFD for a broken one.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80)
        return c;
    // The lead byte gives the count of continuation bytes and the mask for its payload: 0xC3 0xA9
    // gives extra 1, cp = 0xC3 & 0x1F = 0x03, then (0x03 << 6) | 0x29 = 0xE9. A stray continuation
    // byte (0x80 to 0xBF) gives -1.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0)
        return 0xFFFD;
    char32_t cp = c & (0x3F >> extra);
    for (; extra > 0; --extra) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

void appendUnit(std::string& out, unsigned unit) {
    out += "\\u" + std::to_string(static_cast<int>(static_cast<std::int16_t>(unit))) + "?";
}

} // namespace

std::string PlainTextToRtf(std::string_view text) {
    std::string body;
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = nextCodePoint(text, i);
        // Dropping carriage returns makes a CRLF ending give one \par, the same as a bare LF.
        if (cp == '\r')
            continue;
        if (cp == '\n')
            body += "\\par\n";
        else if (cp == '\t')
            body += "\\tab ";
        else if (cp == '\\' || cp == '{' || cp == '}')
            body += std::string("\\") + static_cast<char>(cp);
        else if (cp < 0x20)
            continue;
        else if (cp < 0x80)
            body += static_cast<char>(cp);
        else if (cp < 0x10000)
            appendUnit(body, static_cast<unsigned>(cp));
        else { // a surrogate pair, as RTF counts in UTF-16 units
            const char32_t v = cp - 0x10000;
            appendUnit(body, 0xD800 + static_cast<unsigned>(v >> 10));
            appendUnit(body, 0xDC00 + static_cast<unsigned>(v & 0x3FF));
        }
    }
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl{\\f0\\fnil\\fcharset0 "
           "Arial;}}\n\\viewkind4\\pard\\f0\\fs24 " +
           body + "\n}\n";
}

} // namespace kelvane
