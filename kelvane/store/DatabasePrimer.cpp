#include "DatabasePrimer.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "MORApolloHelpers.h"

#include <exception>

namespace kelvane {

namespace {

// Rows compare trimmed, as the settings store reads them, so the row written here is the row every reader
// finds.
bool matches(const dbf::Table& t, const std::string& section, const std::string& item) {
    return trimmed(t.getString("SECTION")) == section && trimmed(t.getString("ITEM")) == item;
}

// The column holds the value's UTF-8 bytes; a longer value would be cut. Without the column the engine
// raises its missing-column error at the first write.
std::optional<std::size_t> valueWidth(const dbf::Table& t) {
    for (const auto& f : t.fields())
        if (f.name == "STRVAL")
            return f.length;
    return std::nullopt;
}

} // namespace

const std::vector<PrimerSetting>& primerSettings() {
    // "NextRunDisplayFormat" is copied under its own name, which the options record does not read: the
    // main program's NextRunDisplayOption keeps its own default (3, the value the delivered file holds).
    static const std::vector<PrimerSetting> settings = {
        {"OPTIONS", "SchedExitConfirm", ""},
        {"OPTIONS", "NextRunDisplayFormat", ""},
        {"OPTIONS", "DateAndClockDisplayOption", ""},
        {"OPTIONS", "SkipLoginScreenWhenStarted", ""},
        {"OPTIONS", "StartSchedInLockedMode", ""},
        {"OPTIONS", "StartSchedMinimized", ""},
        {"OPTIONS", "StartInStealth", ""},
        {"OPTIONS", "L234I", "Administrator"},
        {"OPTIONS", "SchedulerRunAtPCStartup", ""},
        {"MAIN WINDOW SORT", "SortOrder", ""},
        {"MAIN WINDOW SORT", "SuspendedItems", ""},
        {"MAIN WINDOW SORT", "WillNotRunItems", ""},
        {"MAIN WINDOW SORT", "RunOpenByUserReqOnly", ""},
        {"INSTALL OPTIONS", "HelpFiles", ""},
        {"INSTALL OPTIONS", "AnimatedTutorial", ""},
        {"INSTALL OPTIONS", "UsersGuideWord97", ""},
        {"PC SHUTDOWN", "DateTime", ""},
        {"PC STARTUP", "DateTime", ""},
        {"APPLICATION", "Version", ""},
        {"APPLICATION", "Path", ""},
        {"OPERATING SYSTEM", "OS_FOUND", ""},
    };
    return settings;
}

PrimerResult PrimeAppSettings(const std::string& iniPath, MissingIni missing) {
    PrimerResult result;
    IniFile ini;
    try {
        result.iniFound = ini.load(iniPath);
    } catch (const std::exception& e) {
        // An unreadable file is a damaged installation, not an empty one: resetting every setting would hide it.
        result.error = std::string(e.what()) + "; no setting was changed.";
        return result;
    }
    if (!result.iniFound && missing == MissingIni::Refuse) {
        result.error = "There is no file " + iniPath + "; no setting was changed.";
        return result;
    }

    std::vector<PrimedSetting> values;
    for (const auto& s : primerSettings()) {
        const auto v = ini.value(s.section, s.item);
        values.push_back({s.section, s.item, v ? *v : s.fallback, v.has_value(), 0});
    }

    // One open from the first read to the last write: a failure part-way drops every change with the handle.
    TMOR_Apollo handle(AppSettingsPath(), 0);
    TableOpen(handle);
    auto& t = handle.table();
    if (const auto width = valueWidth(t)) {
        for (const auto& v : values) {
            if (v.value.size() > *width) {
                result.error = iniPath + ": the value of the setting " + v.section + "/" + v.item +
                               " is longer than the " + std::to_string(*width) +
                               " bytes a setting holds; no setting was changed.";
                return result; // the handle releases the table unwritten
            }
        }
    }
    for (auto& v : values) {
        for (t.goTop(); !t.eof(); t.skip()) {
            if (!matches(t, v.section, v.item))
                continue;
            t.edit();
            t.replaceString("STRVAL", v.value);
            t.commit();
            ++v.rowsChanged;
        }
        if (v.rowsChanged == 0) {
            t.appendBlank();
            t.edit();
            t.replaceString("SECTION", v.section);
            t.replaceString("ITEM", v.item);
            t.replaceString("STRVAL", v.value);
            t.commit();
        }
    }
    TableClose(handle);
    result.settings = std::move(values);
    return result;
}

} // namespace kelvane
