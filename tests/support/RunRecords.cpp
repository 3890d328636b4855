/*
 * Writes execution profiles and reads execution logs in their CR LF text form.
 */
#include "RunRecords.h"

#include "RunFiles.h"
#include "TestSupport.h"

namespace kelvane::test {

void writeProfile(const std::string& appDir, int recNo, const std::map<std::string, std::string>& keys) {
    std::string text = "[RECORD INFO]\r\n";
    // Keys come out in std::map order, sorted by name.
    for (const auto& [key, value] : keys)
        text += key + "=" + value + "\r\n";
    writeText(runfiles::profile(appDir, recNo), text);
}

std::vector<std::string> executionLogLinesOf(const std::string& logPath, bool unfinished) {
    const std::string text = readTextIfAny(logPath);
    std::vector<std::string> lines;
    // For example "a", CR LF, "b" gives ["a"], or ["a", "b"] with `unfinished`. A final CR LF adds
    // no empty line, and a missing log gives no lines.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            if (unfinished)
                lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

} // namespace kelvane::test
