/*
 * Stores text settings in the AppSettings table as rows of SECTION, ITEM and STRVAL, and maps the
 * OPTIONS section onto the TRecSchedOptions record. Readers scan the table and compare trimmed
 * names. Writers check each value against the STRVAL width first, then go through putSettings,
 * which edits the first matching row, marks later duplicates deleted and packs the table once, or
 * appends a row. AddSetting always appends, so a later put is what collapses the duplicates it
 * creates. The two display options pass through displayOption, which turns unparsable or
 * out-of-range text into 3 and logs it.
 */
#include "AppSettings.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "MORApolloHelpers.h"
#include "logs/OperationLog.h"

#include <charconv>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kelvane {

namespace {

// The options section name; a row matches it after trimming, so a stored "OPTIONS " still counts.
constexpr const char* kOptions = "OPTIONS";

// A stored list index of the display formats; one that is not a number or not in the list reads as the
// default format, with a warning in the operation log (it is never used as an index).
int displayOption(const std::string& item, const std::string& text, int count) {
    int value = 3;
    const std::string t = trimmed(text);
    auto res = std::from_chars(t.data(), t.data() + t.size(), value);
    // Only a whole string of digits inside [0, count) is accepted. With count 14, "12" gives 12,
    // while "14", "-1", "4x" and "" each log a warning and give 3.
    if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size() || value < 0 || value >= count) {
        WriteOperationLog("AppSettings^GetOptions^Reading OPTIONS^The value \"" + t + "\" of " + item +
                          " is not a display format of the list; 3 is used");
        return 3;
    }
    return value;
}

} // namespace

namespace {

// Section and item names compare trimmed on every path, as AddSetting stores them.
bool matches(const dbf::Table& t, const std::string& section, const std::string& item) {
    // Only the row's text is trimmed here; callers pass section and item already trimmed.
    return trimmed(t.getString("SECTION")) == section && trimmed(t.getString("ITEM")) == item;
}

// The column holds the value's UTF-8 bytes; a longer value would be cut.
void checkValueFits(const dbf::Table& t, const std::string& item, const std::string& value) {
    // Sizes are in bytes, so a multi-byte character counts once for each of its bytes; a table
    // without a STRVAL field gets no check.
    for (const auto& f : t.fields())
        if (f.name == "STRVAL" && value.size() > f.length)
            throw std::invalid_argument("The value of the setting " + item + " is longer than the " +
                                        std::to_string(f.length) + " bytes a setting holds.");
}

// Writes each setting into its first row and deletes the rows after it (so that every reader sees the
// value just written), or appends it; all in one open, nothing written when a value does not fit.
void putSettings(const std::string& section, const std::vector<std::pair<std::string, std::string>>& values) {
    const std::string s = trimmed(section);
    TMOR_Apollo handle(AppSettingsPath(), 0);
    TableOpen(handle);
    auto& t = handle.table();
    // Every value is checked before the first write, so one oversized value leaves all rows as
    // they were.
    for (const auto& [item, value] : values)
        checkValueFits(t, item, value);
    bool removed = false;
    for (const auto& [rawItem, value] : values) {
        const std::string item = trimmed(rawItem);
        bool found = false;
        // Each item scans again from the top. Example: with two OPTIONS/StartInStealth rows, the
        // first gets the new value, and the second is marked deleted and sets removed.
        for (t.goTop(); !t.eof(); t.skip()) {
            if (!matches(t, s, item))
                continue;
            if (found) {
                t.markDeleted();
                removed = true;
                continue;
            }
            t.edit();
            t.replaceString("STRVAL", value);
            t.commit();
            found = true;
        }
        if (!found) {
            t.appendBlank();
            t.edit();
            t.replaceString("SECTION", s);
            t.replaceString("ITEM", item);
            t.replaceString("STRVAL", value);
            t.commit();
        }
    }
    // The table is packed once, after all items, and only when a duplicate was marked deleted.
    if (removed)
        TablePack(handle);
    TableClose(handle);
}

} // namespace

void GetSetting(const std::string& section, const std::string& item, std::string& value) {
    const std::string s = trimmed(section), i = trimmed(item);
    TMOR_Apollo handle(AppSettingsPath());
    TableOpen(handle);
    // The first matching row in table order wins; later duplicates are not read.
    for (auto& t = handle.table(); !t.eof(); t.skip()) {
        if (matches(t, s, i)) {
            value = t.getString("STRVAL");
            break;
        }
    }
    TableClose(handle);
}

void PutSetting(const std::string& section, const std::string& item, const std::string& value) {
    putSettings(section, {{item, value}});
}

// There is no lookup here. An existing row of the same section and item stays, and GetSetting
// keeps returning that older row until a put removes the appended one.
void AddSetting(const std::string& section, const std::string& item, const std::string& value) {
    TMOR_Apollo handle(AppSettingsPath(), 0);
    TableOpen(handle);
    auto& t = handle.table();
    checkValueFits(t, item, value);
    t.appendBlank();
    t.edit();
    t.replaceString("SECTION", trimmed(section));
    t.replaceString("ITEM", trimmed(item));
    t.replaceString("STRVAL", value);
    t.commit();
    TableClose(handle);
}

TRecSchedOptions GetOptions() {
    TRecSchedOptions o;
    TMOR_Apollo handle(AppSettingsPath());
    TableOpen(handle);
    // There is no break. Every OPTIONS row is visited and each assignment overwrites the last, so
    // the last row of an item wins; unknown items are ignored.
    for (auto& t = handle.table(); !t.eof(); t.skip()) {
        if (trimmed(t.getString("SECTION")) != kOptions)
            continue;
        const std::string item = trimmed(t.getString("ITEM"));
        const std::string value = t.getString("STRVAL");
        // Item names compare case-sensitively. DateAndClockDisplayOption accepts one more index
        // than NextRunDisplayOption: 0 to 14 against 0 to 13.
        if (item == "SchedExitConfirm")
            o.SchedExitConfirm = value;
        else if (item == "SkipLoginScreenWhenStarted")
            o.SkipLoginScreenWhenStarted = value;
        else if (item == "StartSchedInLockedMode")
            o.StartSchedInLockedMode = value;
        else if (item == "StartSchedMinimized")
            o.StartSchedMinimized = value;
        else if (item == "StartInStealth")
            o.StartInStealth = value;
        else if (item == "SchedulerRunAtPCStartup")
            o.SchedulerRunAtPCStartup = value;
        else if (item == "PCOperationRunAtPCStartup")
            o.PCOperationRunAtPCStartup = value;
        else if (item == "NotifyRunProblems")
            o.NotifyRunProblems = value;
        else if (item == "L234I")
            o.L234I = value;
        else if (item == "L234P")
            o.L234P = value;
        else if (item == "NextRunDisplayOption")
            o.NextRunDisplayOption = displayOption(item, value, kDisplayFormatCount);
        else if (item == "DateAndClockDisplayOption")
            o.DateAndClockDisplayOption = displayOption(item, value, kDisplayFormatCount + 1);
    }
    TableClose(handle);
    return o;
}

void PutOptions(const TRecSchedOptions& o) {
    // Rows missing from the table are appended in this list's order. The display options are
    // stored as decimal text, which displayOption reads back.
    putSettings(kOptions, {{"SchedExitConfirm", o.SchedExitConfirm},
                           {"NextRunDisplayOption", std::to_string(o.NextRunDisplayOption)},
                           {"DateAndClockDisplayOption", std::to_string(o.DateAndClockDisplayOption)},
                           {"SkipLoginScreenWhenStarted", o.SkipLoginScreenWhenStarted},
                           {"StartSchedInLockedMode", o.StartSchedInLockedMode},
                           {"StartSchedMinimized", o.StartSchedMinimized},
                           {"StartInStealth", o.StartInStealth},
                           {"L234I", o.L234I},
                           {"L234P", o.L234P},
                           {"SchedulerRunAtPCStartup", o.SchedulerRunAtPCStartup},
                           {"NotifyRunProblems", o.NotifyRunProblems}});
}

} // namespace kelvane
