#include "AppSettings.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "MORApolloHelpers.h"
#include "logs/OperationLog.h"

#include <charconv>

namespace kelvane {

namespace {

constexpr const char* kOptions = "OPTIONS";

// A stored list index of the display formats; one that is not a number or not in the list reads as the
// default format, with a warning in the operation log (it is never used as an index).
int displayOption(const std::string& item, const std::string& text, int count) {
    int value = 3;
    const std::string t = trimmed(text);
    auto res = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size() || value < 0 ||
        value >= count) {
        WriteOperationLog("AppSettings^GetOptions^Reading OPTIONS^The value \"" + t + "\" of " + item +
                          " is not a display format of the list; 3 is used");
        return 3;
    }
    return value;
}

} // namespace

void GetSetting(const std::string& section, const std::string& item, std::string& value) {
    TMOR_Apollo handle(AppSettingsPath());
    TableOpen(handle);
    for (auto& t = handle.table(); !t.eof(); t.skip()) {
        if (t.getString("SECTION") == section && t.getString("ITEM") == item) {
            value = t.getString("STRVAL");
            break;
        }
    }
    TableClose(handle);
}

void PutSetting(const std::string& section, const std::string& item, const std::string& value) {
    bool found = false;
    {
        TMOR_Apollo handle(AppSettingsPath());
        TableOpen(handle);
        for (auto& t = handle.table(); !t.eof(); t.skip()) {
            if (t.getString("SECTION") == section && t.getString("ITEM") == item) {
                t.edit();
                t.replaceString("STRVAL", value);
                t.commit();
                found = true;
                break;
            }
        }
        TableClose(handle);
    }
    if (!found)
        AddSetting(section, item, value);
}

void AddSetting(const std::string& section, const std::string& item, const std::string& value) {
    TMOR_Apollo handle(AppSettingsPath(), 0);
    TableOpen(handle);
    auto& t = handle.table();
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
    for (auto& t = handle.table(); !t.eof(); t.skip()) {
        if (t.getString("SECTION") != kOptions)
            continue;
        const std::string item = t.getString("ITEM");
        const std::string value = t.getString("STRVAL");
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
    PutSetting(kOptions, "SchedExitConfirm", o.SchedExitConfirm);
    PutSetting(kOptions, "NextRunDisplayOption", std::to_string(o.NextRunDisplayOption));
    PutSetting(kOptions, "DateAndClockDisplayOption", std::to_string(o.DateAndClockDisplayOption));
    PutSetting(kOptions, "SkipLoginScreenWhenStarted", o.SkipLoginScreenWhenStarted);
    PutSetting(kOptions, "StartSchedInLockedMode", o.StartSchedInLockedMode);
    PutSetting(kOptions, "StartSchedMinimized", o.StartSchedMinimized);
    PutSetting(kOptions, "StartInStealth", o.StartInStealth);
    PutSetting(kOptions, "L234I", o.L234I);
    PutSetting(kOptions, "L234P", o.L234P);
    PutSetting(kOptions, "SchedulerRunAtPCStartup", o.SchedulerRunAtPCStartup);
}

} // namespace kelvane
