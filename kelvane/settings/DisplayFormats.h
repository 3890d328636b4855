#pragma once

#include <string>
#include <vector>

namespace kelvane {

// The two tables of display formats (indexes 0 to 13) and the two formats in use for this run.

// "ddd, mmm d, yyyy hh:mm am/pm" for an index outside 0 to 13.
std::string NextRunFormat(int index);
std::string DateClockFormat(int index);
// Samples shown in the options dialog: fourteen for next runs, fifteen (the last empty) for the clock.
const std::vector<std::string>& NextRunFormatSamples();
const std::vector<std::string>& DateClockFormatSamples();

struct DisplayFormats {
    std::string nextRun = NextRunFormat(3);
    std::string dateClock = DateClockFormat(3);
};
DisplayFormats& CurrentDisplayFormats();
void SetDisplayFormats(int nextRunIndex, int dateClockIndex);

// The form of operation records and run logs: "mmm dd, yyyy hh:mm:ss am/pm".
constexpr const char* kStampFormat = "mmm dd, yyyy hh:mm:ss am/pm";

} // namespace kelvane
