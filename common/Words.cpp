/*
 * Text helpers for commands and logs: a shell-like word splitter behind configuredCommand,
 * detection and blanking of control characters, a strict UTF-8 decoder shared by the validity
 * check and case folding, escaping for tab-separated fields, and CR LF conversion. The only shared
 * state is the case-folding locale, made once on first use.
 */
#include "Words.h"

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace kelvane {

std::vector<std::string> splitWords(const std::string& p) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        // Single quotes keep everything literally up to the next quote; with no closing quote the
        // rest of the text joins the word and the loop ends.
        if (c == '\'') {
            const std::size_t end = p.find('\'', i + 1);
            word += p.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? p.size() : end;
        } else if (c == '"') {
            for (++i; i < p.size() && p[i] != '"'; ++i) {
                if (p[i] == '\\' && i + 1 < p.size() &&
                    (p[i + 1] == '"' || p[i + 1] == '\\' || p[i + 1] == '$' || p[i + 1] == '`'))
                    ++i;
                word += p[i];
            }
        } else if (c == '\\' && i + 1 < p.size()) {
            word += p[++i];
        } else {
            word += c;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::vector<std::string> configuredCommand(const char* variable, const char* fallback) {
    const char* configured = std::getenv(variable);
    // An empty value counts as unset, so the fallback runs instead of no command at all.
    return splitWords(configured && *configured ? configured : fallback);
}

bool containsControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f)
            return true;
        // U+0080..U+009F in UTF-8: C2 80..C2 9F. U+0085 is a line break to some readers, U+009B starts a
        // terminal's control sequence.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(text[i + 1]) >= 0x80)
            return true;
    }
    return false;
}

std::string blankControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The C1 controls (U+0080 to U+009F, "\xC2\x80".."\xC2\x9F" in UTF-8) end lines for some readers too.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // The two-byte C1 sequence becomes a single blank, so "a\xC2\x85b" turns into "a b".
            out += ' ';
            ++i;
        } else {
            out += c < 0x20 || c == 0x7f ? ' ' : static_cast<char>(c);
        }
    }
    return out;
}

namespace {

// The length of the well-formed UTF-8 sequence at text[i] and its code point, or 0 when there is none.
std::size_t decodeUtf8(std::string_view text, std::size_t i, std::uint32_t& cp) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    // Lead bytes C0 and C1 could only start overlong two-byte forms, and F5 and above only code
    // points past U+10FFFF, so they are refused at once.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k <= n; ++k) {
        if (i + k >= text.size())
            return 0;
        const auto cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // A three-byte form below U+0800 or a four-byte form below U+10000 is overlong; U+D800 to
    // U+DFFF are surrogates, which UTF-8 must not carry.
    if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n + 1;
}

// C.UTF-8 is built into the C library: its case tables are Unicode's, whatever locale the user chose.
locale_t unicodeCaseLocale() {
    // Created on the first call and kept for the program's life; if the C library has no C.UTF-8,
    // the plain C locale is used, and then only ASCII letters change case.
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    }();
    return loc;
}

} // namespace

bool isValidUtf8(std::string_view text) {
    std::uint32_t cp = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = decodeUtf8(text, i, cp);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::u32string foldCase(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    const locale_t loc = unicodeCaseLocale();
    std::uint32_t cp = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = decodeUtf8(text, i, cp);
        // A malformed byte becomes the code point with its own value, is not case-mapped, and the
        // scan moves on by one byte.
        if (n == 0) {
            cp = static_cast<unsigned char>(text[i]);
            n = 1;
        } else {
            // Upper then lower merges letters that share an upper form but have different lower
            // forms: the long s U+017F goes up to S and down to s, so it folds with s.
            cp = static_cast<std::uint32_t>(towlower_l(towupper_l(static_cast<wint_t>(cp), loc), loc));
        }
        out.push_back(static_cast<char32_t>(cp));
        i += n;
    }
    return out;
}

std::string tabField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            // Other control bytes become \x and two upper-case hex digits, byte 0x1B as \x1B;
            // bytes from 0x80 up, C1 sequences included, pass unchanged.
            if (c < 0x20 || c == 0x7f) {
                static const char hex[] = "0123456789ABCDEF";
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

std::string withCrLfLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR is added only before an LF that does not already follow one, so a second pass
        // changes nothing: "a\nb\r\nc" becomes "a\r\nb\r\nc".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

} // namespace kelvane
