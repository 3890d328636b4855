#pragma once

#include <map>
#include <string>
#include <vector>

namespace kelvane::test {

// What a run is handed and what it leaves behind, as the tests write and read it.

// The execution profile of item `recNo` in the application folder, as kelvane writes it: "[RECORD INFO]" and
// one KEY=value line for each of `keys` (CR LF line ends).
void writeProfile(const std::string& appDir, int recNo, const std::map<std::string, std::string>& keys);

// The lines of an execution log, without their CR LF ends; none when there is no log. A launch still running
// has written only the first part of its line, without the end: `unfinished` keeps that part as the last line.
std::vector<std::string> executionLogLinesOf(const std::string& logPath, bool unfinished = false);

} // namespace kelvane::test
