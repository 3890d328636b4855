#pragma once

#include <string>
#include <string_view>

namespace kelvane::dbf {

// Text of a table as it is stored: our own tables hold UTF-8 (language driver 0); tables written by other
// programs name a code page in header byte 29 and are read and written in that code page.
class CodePage {
public:
    explicit CodePage(unsigned char languageDriver);
    ~CodePage();
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    std::string toUtf8(std::string_view stored) const;
    // Encodes and cuts to at most `width` bytes without splitting a character.
    std::string fromUtf8(std::string_view text, std::size_t width) const;
    bool isUtf8() const { return m_name.empty(); }
    const std::string& name() const { return m_name; }

private:
    std::string m_name; // iconv name; empty for UTF-8
    mutable void* m_decoder = nullptr;
    mutable void* m_encoder = nullptr;
};

// The longest prefix of `text` of at most `width` bytes that does not split a UTF-8 sequence.
std::string_view cutUtf8(std::string_view text, std::size_t width);

} // namespace kelvane::dbf
