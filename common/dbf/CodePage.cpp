/*
 * Converts column text between a table's stored code page and UTF-8 with iconv. The header's
 * language driver id selects an iconv name from the table below; an id not listed leaves the name
 * empty, and an empty name means UTF-8. A CodePage opens its decoder and encoder on first
 * conversion, keeps them in mutable members so const calls reuse them, and closes them when
 * destroyed.
 */
#include "CodePage.h"

#include <iconv.h>
#include <utility>

namespace kelvane::dbf {

namespace {

struct DriverName {
    unsigned char id;
    const char* name;
};

// Language driver ids of the dBase/FoxPro header and the code pages they stand for.
constexpr DriverName kDrivers[] = {
    {0x01, "CP437"},   {0x02, "CP850"},  {0x03, "CP1252"},  {0x04, "MACINTOSH"}, {0x08, "CP865"},  {0x09, "CP437"},
    {0x0A, "CP850"},   {0x0B, "CP437"},  {0x0D, "CP437"},   {0x0E, "CP850"},     {0x0F, "CP437"},  {0x10, "CP850"},
    {0x11, "CP437"},   {0x12, "CP850"},  {0x13, "CP932"},   {0x14, "CP850"},     {0x15, "CP437"},  {0x16, "CP850"},
    {0x17, "CP865"},   {0x18, "CP437"},  {0x19, "CP437"},   {0x1A, "CP850"},     {0x1B, "CP437"},  {0x1C, "CP863"},
    {0x1D, "CP850"},   {0x1F, "CP852"},  {0x22, "CP852"},   {0x23, "CP852"},     {0x24, "CP860"},  {0x25, "CP850"},
    {0x26, "CP866"},   {0x37, "CP850"},  {0x40, "CP852"},   {0x4D, "CP936"},     {0x4E, "CP949"},  {0x4F, "CP950"},
    {0x50, "CP874"},   {0x57, "CP1252"}, {0x58, "CP1252"},  {0x59, "CP1252"},    {0x64, "CP852"},  {0x65, "CP866"},
    {0x66, "CP865"},   {0x67, "CP861"},  {0x6A, "CP737"},   {0x6B, "CP857"},     {0x6C, "CP863"},  {0x78, "CP950"},
    {0x79, "CP949"},   {0x7A, "CP936"},  {0x7B, "CP932"},   {0x7C, "CP874"},     {0x7D, "CP1255"}, {0x7E, "CP1256"},
    {0x86, "CP737"},   {0x87, "CP852"},  {0x88, "CP857"},   {0x96, "MAC-CYRILLIC"}, {0x97, "MACCENTRALEUROPE"},
    {0x98, "MACGREEK"}, {0xC8, "CP1250"}, {0xC9, "CP1251"}, {0xCA, "CP1254"},    {0xCB, "CP1253"}, {0xCC, "CP1257"},
};

bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the number of continuation bytes: 110xxxxx one, 1110xxxx
        // two, 11110xxx three; a stray continuation byte or 11111xxx gets the marker 9 and fails.
        const std::size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 9;
        // For a multi-byte lead, i + extra must still lie inside the text; the added one keeps an
        // ASCII byte, whose extra is zero, from ever failing this test.
        if (extra == 9 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) // a lead byte needs all its followers
            return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2)
                return false;
        i += extra + 1;
    }
    return true;
}

// Opens the conversion on first use and stores it through handle; if iconv_open fails, the text
// comes back as stored and the next call tries again.
std::string convert(void*& handle, const char* to, const char* from, std::string_view in) {
    if (!handle) {
        iconv_t cd = iconv_open(to, from);
        if (cd == reinterpret_cast<iconv_t>(-1))
            return std::string(in);
        handle = cd;
    }
    auto cd = static_cast<iconv_t>(handle);
    // Resets any shift state left from the previous text, since the handle is reused across calls.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1))
            break;
        // With fewer than four output bytes left, the conversion stops and keeps what it has.
        if (dstLeft < 4)
            break;
        // A character the other side cannot hold becomes '?' instead of ending the text.
        *dst++ = '?';
        --dstLeft;
        // The offending byte is skipped; from UTF-8 its continuation bytes are skipped too, so one
        // unconvertible character gives one '?': "€" into CP437 becomes "?".
        ++src;
        --srcLeft;
        while (srcLeft > 0 && (static_cast<unsigned char>(*src) >> 6) == 0x2 && std::string_view(from) == "UTF-8") {
            ++src;
            --srcLeft;
        }
    }
    out.resize(out.size() - dstLeft);
    return out;
}

} // namespace

std::string_view cutUtf8(std::string_view text, std::size_t width) {
    if (text.size() <= width)
        return text;
    std::size_t end = width;
    // Backs off from the first byte past the cut while it is a continuation byte: "aé" (61 C3 A9)
    // cut to 2 bytes gives "a".
    while (end > 0 && (static_cast<unsigned char>(text[end]) >> 6) == 0x2)
        --end;
    return text.substr(0, end);
}

CodePage::CodePage(unsigned char languageDriver) {
    // No matching id leaves the name empty, so the table is handled as UTF-8.
    for (const auto& d : kDrivers)
        if (d.id == languageDriver)
            m_name = d.name;
}

CodePage::~CodePage() {
    if (m_decoder)
        iconv_close(static_cast<iconv_t>(m_decoder));
    if (m_encoder)
        iconv_close(static_cast<iconv_t>(m_encoder));
}

std::string CodePage::toUtf8(std::string_view stored) const {
    if (m_name.empty()) {
        // Language driver 0 says nothing: our own tables are UTF-8; other programs' tables usually are not.
        if (validUtf8(stored))
            return std::string(stored);
        return convert(m_decoder, "UTF-8", "CP1252", stored);
    }
    // Text with no byte above 0x7F is returned as stored, without opening iconv.
    bool ascii = true;
    for (char c : stored)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return std::string(stored);
    return convert(m_decoder, "UTF-8", m_name.c_str(), stored);
}

std::string CodePage::fromUtf8(std::string_view text, std::size_t width) const {
    if (m_name.empty())
        return std::string(cutUtf8(text, width));
    std::string encoded = convert(m_encoder, m_name.c_str(), "UTF-8", text);
    if (encoded.size() > width)
        encoded.resize(width); // single-byte code pages; multi-byte ones may lose a half character here
    return encoded;
}

} // namespace kelvane::dbf
