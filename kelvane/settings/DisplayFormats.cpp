/*
 * Maps a chosen index to a date-time format string for next-run times and, with seconds added, for
 * date-clock times, and supplies sample strings for choosing one. An index out of range falls back
 * to the first format. SetDisplayFormats stores both chosen formats in a single process-wide
 * DisplayFormats, which CurrentDisplayFormats returns.
 */
#include "DisplayFormats.h"

namespace kelvane {

namespace {

const char* const kNextRun[] = {
    "ddd, mmm d, yyyy hh:mm am/pm", "mmm d, yyyy hh:mm am/pm", "ddd, mm/dd/yyyy hh:mm am/pm", "mm/dd/yyyy hh:mm am/pm",
    "ddd, mm-dd-yyyy hh:mm am/pm",  "mm-dd-yyyy hh:mm am/pm",  "ddd, yyyy.mm.dd hh:mm am/pm", "yyyy.mm.dd hh:mm am/pm",
    "ddd, dd/mm/yyyy hh:mm am/pm",  "dd/mm/yyyy hh:mm am/pm",  "ddd, dd.mm.yyyy hh:mm am/pm", "dd.mm.yyyy hh:mm am/pm",
    "ddd, dd-mm-yyyy hh:mm am/pm",  "dd-mm-yyyy hh:mm am/pm",
};
// Must equal the number of entries in kNextRun.
constexpr int kFormats = 14;
constexpr const char* kFallback = "ddd, mmm d, yyyy hh:mm am/pm";

} // namespace

std::string NextRunFormat(int index) {
    // For example, index 3 gives "mm/dd/yyyy hh:mm am/pm", while -1 or 14 give kFallback.
    return index >= 0 && index < kFormats ? kNextRun[index] : kFallback;
}

std::string DateClockFormat(int index) {
    if (index < 0 || index >= kFormats)
        return kFallback;
    std::string format = kNextRun[index];
    // Seconds go right after the minutes. For index 0, "hh:mm" starts at position 17, so ":ss"
    // goes in at 22, giving "ddd, mmm d, yyyy hh:mm:ss am/pm". Every entry contains "hh:mm".
    format.insert(format.find("hh:mm") + 5, ":ss");
    return format;
}

const std::vector<std::string>& NextRunFormatSamples() {
    // The samples follow kNextRun's order, so sample i shows format i.
    static const std::vector<std::string> samples = {
        "Sun, May 31, 1998 1:35 PM", "May 31, 1998 1:35 PM", "Sun, 5/31/1998 1:35 PM",  "5/31/1998 1:35 PM",
        "Sun, 05-31-1998 1:35 PM",   "5-31-1998 1:35 PM",    "Sun, 1998.05.31 1:35 PM", "1998.05.31 1:35 PM",
        "Sun, 31/05/1998 1:35 PM",   "31/05/1998 1:35 PM",   "Sun, 31.05.1998 1:35 PM", "31.05.1998 1:35 PM",
        "Sun, 31-05-1998 1:35 PM",   "31-05-1998 1:35 PM"};
    return samples;
}

const std::vector<std::string>& DateClockFormatSamples() {
    static const std::vector<std::string> samples = {
        "Sun, May 31, 1998 1:35:00 PM", "May 31, 1998 1:35:00 PM",    "Sun, 5/31/1998 1:35 :00PM",
        "5/31/1998 1:35:00 PM",         "Sun, 05-31-1998 1:35:00 PM", "5-31-1998 1:35:00 PM",
        "Sun, 1998.05.31 1:35 :00PM",   "1998.05.31 1:35:00 PM",      "Sun, 31/05/1998 1:35:00 PM",
        "31/05/1998 1:35:00 PM",        "Sun, 31.05.1998 1:35:00 PM", "31.05.1998 1:35:00 PM",
        "Sun, 31-05-1998 1:35:00 PM",   "31-05-1998 1:35:00 PM",      ""};
    return samples;
}

DisplayFormats& CurrentDisplayFormats() {
    // A function-local static, created on the first call and shared by every caller for the rest
    // of the run.
    static DisplayFormats formats;
    return formats;
}

void SetDisplayFormats(int nextRunIndex, int dateClockIndex) {
    CurrentDisplayFormats().nextRun = NextRunFormat(nextRunIndex);
    CurrentDisplayFormats().dateClock = DateClockFormat(dateClockIndex);
}

} // namespace kelvane
