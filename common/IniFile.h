#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// An INI file with the semantics of the Windows profile functions: sections and keys are matched without
// regard to letter case, the first match wins, values are trimmed, and writing a value keeps every other
// line as it was. Files are written with CR LF line ends.
class IniFile {
public:
    IniFile() = default;
    static IniFile fromText(std::string_view text);

    // False when the file does not exist (the object is then empty); throws std::runtime_error on other errors.
    bool load(const std::string& path);
    // Replaces the file atomically; throws std::runtime_error when it cannot be written.
    void save(const std::string& path, unsigned mode = 0600) const;
    std::string text() const;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string value(std::string_view section, std::string_view key, std::string_view fallback) const;
    // Throws std::invalid_argument when the section, key or value holds a line break; nothing is written then.
    void setValue(std::string_view section, std::string_view key, std::string_view value);
    bool hasSection(std::string_view section) const;
    std::vector<std::string> sections() const;
    // Keys of the first matching section, in file order.
    std::vector<std::string> keys(std::string_view section) const;
    // (line number from 1, key, value) of every key line of the first matching section.
    struct Entry {
        int line;
        std::string key;
        std::string value;
    };
    std::vector<Entry> entries(std::string_view section) const;
    const std::vector<std::string>& lines() const { return m_lines; }
    // The section a line opens ("[Name]" gives "Name"), or nothing for any other line.
    static std::optional<std::string> sectionOf(std::string_view line);
    // The same for a line that is nothing but "[Name]" (blanks around it aside): item files, whose lists and
    // messages may hold lines that begin with "[", take only such lines as section headers.
    static std::optional<std::string> headerOf(std::string_view line);

private:
    std::vector<std::string> m_lines;
};

bool equalsNoCase(std::string_view a, std::string_view b);
std::string trimmed(std::string_view s);

} // namespace kelvane
