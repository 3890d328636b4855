/*
 * Holds an INI file as its raw lines and answers every lookup by scanning them again, so lines it
 * does not touch are written back exactly as read. fromText splits text into lines, and text joins
 * them with CR LF; load and save go through the dbf file helpers and turn their EngineError into
 * std::runtime_error. The lookups share sectionName and keyLine for recognising lines, and entries
 * for finding the first matching section. setValue either rewrites one line in place or inserts
 * one.
 */
#include "IniFile.h"

#include "dbf/EngineError.h"
#include "dbf/FileIo.h"

#include <stdexcept>

namespace kelvane {

namespace {

// The line is accepted once trimmed if it starts with '[' and has a ']'. The name runs to the
// first ']', and anything after it is ignored, so "[Main] ; note" names "Main".
bool sectionName(std::string_view line, std::string& name) {
    std::string t = trimmed(line);
    if (t.size() < 2 || t.front() != '[')
        return false;
    auto close = t.find(']');
    if (close == std::string::npos)
        return false;
    name = trimmed(std::string_view(t).substr(1, close - 1));
    return true;
}

bool keyLine(std::string_view line, std::string& key, std::string& value) {
    auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = trimmed(line.substr(0, eq));
    // A key that starts with '[' is refused. A line such as "[a=b" has no ']', so it is not a
    // section, and this keeps it from being taken as a key either.
    if (key.empty() || key.front() == '[')
        return false;
    value = trimmed(line.substr(eq + 1));
    return true;
}

} // namespace

std::optional<std::string> IniFile::sectionOf(std::string_view line) {
    std::string name;
    if (!sectionName(line, name))
        return std::nullopt;
    return name;
}

std::optional<std::string> IniFile::headerOf(std::string_view line) {
    const std::string t = trimmed(line);
    // Unlike sectionName, this needs the only ']' to be the line's last character. "[A] x" and
    // "[A]]" both give nothing.
    if (t.size() < 2 || t.front() != '[' || t.back() != ']' || t.find(']') != t.size() - 1)
        return std::nullopt;
    return trimmed(std::string_view(t).substr(1, t.size() - 2));
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string trimmed(std::string_view s) {
    const char* ws = " \t\r\n";
    auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos)
        return {};
    auto e = s.find_last_not_of(ws);
    return std::string(s.substr(b, e - b + 1));
}

IniFile IniFile::fromText(std::string_view text) {
    IniFile ini;
    std::size_t start = 0;
    while (start < text.size()) {
        auto nl = text.find('\n', start);
        // The last line may lack '\n', and npos then takes the rest. A text that ends in '\n'
        // yields no empty final line, because start then equals the size and the loop ends.
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ini.m_lines.emplace_back(line);
        if (nl == std::string_view::npos)
            break;
        start = nl + 1;
    }
    return ini;
}

bool IniFile::load(const std::string& path) {
    std::string text;
    try {
        // False from readFile means the file is missing. The old lines are cleared so the object
        // is empty, as the header says.
        if (!dbf::readFile(path, text)) {
            m_lines.clear();
            return false;
        }
    } catch (const dbf::EngineError& e) {
        throw std::runtime_error(e.what());
    }
    *this = fromText(text);
    return true;
}

std::string IniFile::text() const {
    std::string out;
    for (const auto& line : m_lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

void IniFile::save(const std::string& path, unsigned mode) const {
    try {
        dbf::writeFileAtomically(path, text(), mode);
    } catch (const dbf::EngineError& e) {
        throw std::runtime_error(e.what());
    }
}

std::vector<IniFile::Entry> IniFile::entries(std::string_view section) const {
    std::vector<Entry> out;
    // seen stops a later section of the same name from being read, because only the first match
    // counts. The scan also ends at the header that follows the matched section.
    bool inSection = false, seen = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        std::string name, key, value;
        if (sectionName(m_lines[i], name)) {
            if (inSection)
                break;
            inSection = !seen && equalsNoCase(name, section);
            seen = seen || inSection;
            continue;
        }
        if (inSection && keyLine(m_lines[i], key, value))
            out.push_back(Entry{static_cast<int>(i + 1), key, value});
    }
    return out;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    for (auto& e : entries(section))
        if (equalsNoCase(e.key, key))
            return e.value;
    return std::nullopt;
}

std::string IniFile::value(std::string_view section, std::string_view key, std::string_view fallback) const {
    auto v = value(section, key);
    return v ? *v : std::string(fallback);
}

bool IniFile::hasSection(std::string_view section) const {
    std::string name;
    for (const auto& line : m_lines)
        if (sectionName(line, name) && equalsNoCase(name, section))
            return true;
    return false;
}

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> out;
    std::string name;
    for (const auto& line : m_lines)
        if (sectionName(line, name))
            out.push_back(name);
    return out;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
    std::vector<std::string> out;
    for (auto& e : entries(section))
        out.push_back(e.key);
    return out;
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    // A line break would end the value and start a line of its own (another key, another section).
    for (std::string_view part : {section, key, value})
        if (part.find_first_of("\r\n") != std::string_view::npos)
            throw std::invalid_argument("A value for the INI file holds a line break: [" +
                                        std::string(section.substr(0, section.find_first_of("\r\n"))) + "] " +
                                        std::string(key.substr(0, key.find_first_of("\r\n"))));
    // m_lines.size() marks "section not found" for sectionLine. insertAt starts right after the
    // header and moves past each non-blank line of the section, so a new key lands before the
    // section's trailing blank lines.
    std::size_t sectionLine = m_lines.size();
    std::size_t insertAt = m_lines.size();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        std::string name, k, v;
        if (sectionName(m_lines[i], name)) {
            if (sectionLine != m_lines.size())
                break;
            if (equalsNoCase(name, section)) {
                sectionLine = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (sectionLine == m_lines.size())
            continue;
        if (keyLine(m_lines[i], k, v)) {
            if (equalsNoCase(k, key)) {
                // The line is rebuilt from the trimmed key as it was spelled in the file. Setting
                // "NAME" over "Name=x" gives "Name=" plus the new value.
                m_lines[i] = k + "=" + std::string(value);
                return;
            }
        }
        if (!trimmed(m_lines[i]).empty())
            insertAt = i + 1; // after the section's last non-blank line
    }
    const std::string line = std::string(key) + "=" + std::string(value);
    // A missing section is appended at the end of the file. A blank line goes before it unless the
    // file already ends with one.
    if (sectionLine == m_lines.size()) {
        if (!m_lines.empty() && !trimmed(m_lines.back()).empty())
            m_lines.emplace_back();
        m_lines.push_back("[" + std::string(section) + "]");
        m_lines.push_back(line);
        return;
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), line);
}

} // namespace kelvane
