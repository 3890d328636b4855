#pragma once

#include <iosfwd>
#include <string>

namespace kelvane {

// Writes every visible row of a table as CSV (RFC 4180) with a header line of column names: text without
// trailing blanks, whole numbers as integers, other numbers in shortest round-trip form, logicals T or F,
// memo text. Stored password hashes are replaced by a note. Reads plain and encrypted tables and leaves
// the files as they were.
void dumpTableCsv(const std::string& path, const std::string& password, std::ostream& out);

// A table named on the command line: a path, or a file name under `appDir`/Database (".dbf" may be left
// out, letter case is forgiven).
std::string resolveTableName(const std::string& appDir, const std::string& name);

std::string csvField(const std::string& value);

} // namespace kelvane
