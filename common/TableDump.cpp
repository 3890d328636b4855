/*
 * Dumps a dbf table as CSV and resolves table names given on the command line. dumpTableCsv opens
 * the table, sets the password and builds the whole text in memory: a header of column names, then
 * one line per record. Each value is formatted by cell according to its column type and quoted by
 * csvField. The text reaches the stream only after the table is closed. Any failure abandons the
 * table and rethrows, so no partial output is written.
 */
#include "TableDump.h"

#include "IniFile.h"
#include "dbf/DbfTable.h"

#include <charconv>
#include <filesystem>
#include <ostream>

namespace kelvane {

namespace fs = std::filesystem;

std::string csvField(const std::string& value) {
    // A value is quoted only when it holds a comma, quote, CR or LF. Quotes inside are doubled, so
    // a"b,c becomes "a""b,c".
    if (value.find_first_of(",\"\r\n") == std::string::npos)
        return value;
    std::string out = "\"";
    for (char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

namespace {

std::string shortest(double value) {
    char buf[64];
    // to_chars without a format gives the shortest text that reads back to the same double, such
    // as "0.1".
    auto res = std::to_chars(buf, buf + sizeof(buf), value);
    return std::string(buf, res.ptr);
}

// A value of a column with decimals, at the column's precision without trailing zeros: as the file holds it.
std::string withDecimals(double value, std::size_t decimals) {
    char buf[400];
    // Fixed form at the column's decimals, then trimmed. With 3 decimals, 2.5 gives "2.500" and
    // then "2.5"; 3.0 gives "3". With 2 decimals, -0.0001 gives "-0.00", which trims to "-0" and
    // is returned as "0".
    auto res = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed, static_cast<int>(decimals));
    if (res.ec != std::errc())
        return shortest(value);
    std::string text(buf, res.ptr);
    // Zeros are trimmed only after a point, so "100" keeps its zeros.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

std::string cell(const dbf::Table& table, const dbf::Field& f) {
    switch (f.type) {
    case 'N':
    case 'F':
        // Columns without decimals are read as integers first. Only a value too wide for that
        // falls back to the double.
        if (f.decimals == 0) {
            try {
                return std::to_string(table.getInteger(f.name));
            } catch (const dbf::EngineError&) {
                return shortest(table.getDouble(f.name)); // wider than a 64-bit integer
            }
        }
        return withDecimals(table.getDouble(f.name), f.decimals);
    case 'L':
        return table.getLogical(f.name) ? "T" : "F";
    case 'M':
        return table.getMemo(f.name);
    default:
        return table.getString(f.name);
    }
}

} // namespace

void dumpTableCsv(const std::string& path, const std::string& password, std::ostream& out) {
    dbf::Table table(path);
    table.open();
    try {
        table.setPassword(password);
        std::string line;
        for (const auto& f : table.fields())
            line += (line.empty() ? "" : ",") + csvField(f.name);
        std::string text = line + "\n";
        for (table.goTop(); !table.eof(); table.skip()) {
            line.clear();
            bool first = true;
            for (const auto& f : table.fields()) {
                if (!first)
                    line += ',';
                first = false;
                std::string value = cell(table, f);
                // Any value beginning "$argon2" is replaced, whatever the column.
                if (value.rfind("$argon2", 0) == 0)
                    value = "(password hash not shown)"; // no password or hash is ever printed
                line += csvField(value);
            }
            text += line + "\n";
        }
        table.close(); // nothing changed: the files stay as they are
        out << text;
    } catch (...) {
        table.abandon();
        throw;
    }
}

std::string resolveTableName(const std::string& appDir, const std::string& name) {
    // Any name holding "/" is taken as a path as it stands.
    if (name.find('/') != std::string::npos)
        return name;
    fs::path dir = fs::path(appDir) / "Database";
    std::string file = name;
    // ".dbf" is added only when the name has no extension.
    if (fs::path(file).extension().empty())
        file += ".dbf";
    // An exact match is tried first, then a case-insensitive scan. With the error_code form, a
    // missing folder yields no entries. With no match, the exact path is returned anyway and
    // opening it reports the error.
    if (fs::exists(dir / file))
        return (dir / file).string();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (equalsNoCase(entry.path().filename().string(), file))
            return entry.path().string();
    return (dir / file).string();
}

} // namespace kelvane
