#include "StartupChecks.h"

#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "RuntimeDir.h"
#include "dbf/Transaction.h"
#include "engine/ApplicationInfo.h"
#include "store/ItemDraft.h"

#include <filesystem>
#include <functional>

namespace kelvane {

namespace fs = std::filesystem;

void EmptyFolder(const std::string& path, const std::function<bool(const std::string&)>& keep) {
    std::error_code ec;
    if (!fs::is_directory(path, ec))
        return;
    for (const auto& entry : fs::directory_iterator(path, ec))
        if (!entry.is_directory(ec) && !(keep && keep(entry.path().filename().string())))
            fs::remove(entry.path(), ec);
}

namespace {

// The files of a run belong to it while its controller runs: "<recno>_..." with that run's number.
bool belongsToRunningItem(const std::string& name) {
    std::size_t digits = 0;
    while (digits < name.size() && digits < 10 && name[digits] >= '0' && name[digits] <= '9')
        ++digits;
    if (digits == 0 || digits >= name.size() || name[digits] != '_')
        return false;
    try {
        return titleExists(AppDir(), ControllerTitle(std::stoi(name.substr(0, digits))));
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

void EmptyWorkFolders() {
    for (const auto& folder : workFolders())
        EmptyFolder(appPath(folder), belongsToRunningItem);
    RemoveOrphanedDrafts(); // the editors' working copies are folders, which emptying keeps
    // A save killed after its commit finishes now (a restart marker or message file of it may still be due).
    try {
        dbf::RecoverTransactions(DatabaseDir());
    } catch (const std::exception&) {
        // Another writer holds the tables: it finishes the journal itself before its own transaction.
    }
}

std::optional<std::string> CheckDatabaseFiles() {
    const std::string reason = "Kelvane is unable to start for the following reason:\n";
    for (const auto& file : startupDatabaseFiles())
        if (!fs::exists(databaseFile(file)))
            return reason + "The following database file is missing:  \n" + databaseFile(file);
    if (!fs::exists(HelpFilePath()))
        return reason + "The following help file is missing:  \n" + HelpFilePath();
    if (!fs::exists(ConfigIniPath()))
        return reason + "The following configuration file is missing:  \n" + ConfigIniPath();
    return std::nullopt;
}

std::optional<std::string> CheckScheduleTableFormat() {
    bool ok = true;
    try {
        TMOR_Apollo handle(ScheduleTablePath());
        TableOpen(handle);
        auto& t = handle.table();
        if (!t.hasField("STATUSFILE"))
            ok = false;
        else if (!t.eof())
            (void)t.getLogical("STATUSFILE");
        TableClose(handle);
    } catch (const dbf::LockedError&) {
        // Held by another program for now: its format is not the matter, and the due check waits for it.
        return std::nullopt;
    } catch (const EngineError&) {
        ok = false;
    }
    if (ok)
        return std::nullopt;
    return "Incorrect schedule table format detected.\nOne or more data columns are missing from \nthe "
           "schedule.dbf table.  This is most likely the \nresult of using database files that were \ncreated from "
           "a version of Kelvane prior\nto 2.0.\nEven if you deleted all schedule data\nfrom old database files an "
           "recreated the data with\nthe current version of Kelvane, you would still\nhave a problem.  The only "
           "solution is to uninstall\nKelvane and reinstall to allow for the current\ninstallation program to "
           "deliver the new table formats\nthat Kelvane 2.0 and later requires.  Do not\nattempt to use database "
           "files that were delivered\nfrom an installation program prior to Kelvane 2.0";
}

} // namespace kelvane
