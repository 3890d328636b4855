/*
 * Holds the process-wide application folder and builds every data path from it; setAppDir also
 * fixes the order in which table locks are taken. Database files and per-item run files pass
 * through overlaid, so a thread-local redirect map set by a PathOverlayScope can swap one path for
 * another while the scope lasts. Paths built with appPath alone are never redirected. setAppDir
 * has to run before paths are built: with the folder still empty, appPath("Database") gives
 * "/Database".
 */
#include "AppPaths.h"

#include "PathOverlay.h"
#include "RunFiles.h"
#include "dbf/Transaction.h"

#include <filesystem>

namespace kelvane {

namespace {
// Set only by setAppDir and empty until then. Every path function builds on it.
std::string g_appDir;
}

// Resets the lock order on every call, even when the folder is unchanged. weakly_canonical
// resolves symlinks in the part of the path that exists, so two spellings of one folder give the
// same string. If that fails, the folder is kept as given, minus trailing slashes.
void setAppDir(std::string dir) {
    // The one order in which every program takes the locks of the Database tables (after the folder's
    // transaction lock): numbering, the schedule, the run log, an item's lists, the date libraries, the rest.
    std::vector<std::string> order = {"NextRecNum.dbf", "ScheduleTable.dbf", "RunLogs1.dbf"};
    // The per-item tables keep the order itemSideTables lists them in.
    order.insert(order.end(), itemSideTables().begin(), itemSideTables().end());
    order.insert(order.end(), {"DatesToExcludeNextID.dbf", "DatesToExcludeLibInfo.dbf", "DatesToExcludeLib.dbf",
                               "DatesToIncludeNextID.dbf", "DatesToIncludeLibInfo.dbf", "DatesToIncludeLib.dbf",
                               "FilesToMonitorAction.dbf", "AppSettings.dbf", "UserIds.dbf", "PCOperation.dbf",
                               "SchedOperation.dbf"});
    dbf::setLockOrder(std::move(order));
    // One spelling of the folder for every program, so that files named in one program's journal are the
    // files another program opens.
    std::error_code ec;
    if (!dir.empty()) {
        const auto canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(dir, ec), ec);
        if (!ec)
            dir = canonical.string();
    }
    // "/data/app/" becomes "/data/app", while "/" stays "/" because of the size check. An empty
    // folder stays empty.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    g_appDir = std::move(dir);
}

// Returns a reference to the global, so a later setAppDir changes what a caller that kept it sees.
const std::string& AppDir() { return g_appDir; }

// Joins with a single slash and no overlay, so the Temp, ExecProfiles and OpLogs paths below are
// never redirected.
std::string appPath(std::string_view tail) { return g_appDir + "/" + std::string(tail); }

const std::vector<std::string>& itemSideTables() {
    static const std::vector<std::string> tables = {"ReqFilesExistAnd.dbf",
                                                    "ReqFilesExistOR.dbf",
                                                    "DatesToExcludeForRecNo.dbf",
                                                    "DatesToIncludeForRecNo.dbf",
                                                    "FilesToMonitor.dbf",
                                                    "FilesToPrint.dbf",
                                                    "AppsToClose.dbf",
                                                    "SimplePrgmRunList.dbf",
                                                    "MORParmDT.dbf"};
    return tables;
}

// Also lists the .fpt memo files that go with ScheduleTable and the two LibInfo tables.
const std::vector<std::string>& startupDatabaseFiles() {
    static const std::vector<std::string> files = {
        "ScheduleTable.dbf",         "NextRecNum.dbf",           "ScheduleTable.fpt",
        "UserIds.dbf",               "PCOperation.dbf",          "SchedOperation.dbf",
        "RunLogs1.dbf",              "ReqFilesExistAnd.dbf",     "ReqFilesExistOR.dbf",
        "FilesToMonitor.dbf",        "FilesToPrint.dbf",         "AppsToClose.dbf",
        "DatesToExcludeForRecNo.dbf", "DatesToExcludeLib.dbf",   "DatesToExcludeLibInfo.dbf",
        "DatesToExcludeLibInfo.fpt", "DatesToExcludeNextID.dbf", "DatesToIncludeForRecNo.dbf",
        "DatesToIncludeLib.dbf",     "DatesToIncludeLibInfo.dbf", "DatesToIncludeLibInfo.fpt",
        "DatesToIncludeNextID.dbf",  "SimplePrgmRunList.dbf",    "MORParmDT.dbf",
        "EmailAddressesLib.dbf",     "SenderOfEmailInfoLib.dbf", "MailSrvrConnInfoLib.dbf",
        "FilesToMonitorAction.dbf",
    };
    return files;
}

// Every folder listed here also appears in installedFolders, so an installed folder already has
// them.
const std::vector<std::string>& workFolders() {
    static const std::vector<std::string> folders = {"Database/DupArea", "Database/Temp", "ExecProfiles",
                                                     "PreCmdsWorkArea", "Reports"};
    return folders;
}

const std::vector<std::string>& installedFolders() {
    static const std::vector<std::string> folders = {
        "Database",   "Database/DupArea", "Database/Temp",  "Database/EMail", "ExecProfiles", "PreCmdsWorkArea",
        "Reports",    "ExecLogs",         "UserMsgFiles",   "InfiniteRestarts", "OpLogs",     "Help",
        "Temp",
    };
    return folders;
}

std::string DatabaseDir() { return appPath("Database"); }
// Every Database table path is overlaid. The Database/Temp paths further down use appPath and are
// not.
std::string databaseFile(std::string_view fileName) { return overlaid(DatabaseDir() + "/" + std::string(fileName)); }

std::string ScheduleTablePath() { return databaseFile("ScheduleTable.dbf"); }
std::string NextRecNumPath() { return databaseFile("NextRecNum.dbf"); }
std::string UserIdsPath() { return databaseFile("UserIds.dbf"); }
std::string PCOperationPath() { return databaseFile("PCOperation.dbf"); }
std::string SchedOperationPath() { return databaseFile("SchedOperation.dbf"); }
std::string RunLogs1Path() { return databaseFile("RunLogs1.dbf"); }
std::string ReqFilesExistAndPath() { return databaseFile("ReqFilesExistAnd.dbf"); }
std::string ReqFilesExistORPath() { return databaseFile("ReqFilesExistOR.dbf"); }
std::string FilesToMonitorPath() { return databaseFile("FilesToMonitor.dbf"); }
std::string FilesToPrintPath() { return databaseFile("FilesToPrint.dbf"); }
std::string AppsToClosePath() { return databaseFile("AppsToClose.dbf"); }
std::string DatesToExcludeForRecNoPath() { return databaseFile("DatesToExcludeForRecNo.dbf"); }
std::string DatesToExcludeLibPath() { return databaseFile("DatesToExcludeLib.dbf"); }
std::string DatesToExcludeLibInfoPath() { return databaseFile("DatesToExcludeLibInfo.dbf"); }
std::string DatesToExcludeNextIDPath() { return databaseFile("DatesToExcludeNextID.dbf"); }
std::string DatesToIncludeForRecNoPath() { return databaseFile("DatesToIncludeForRecNo.dbf"); }
std::string DatesToIncludeLibPath() { return databaseFile("DatesToIncludeLib.dbf"); }
std::string DatesToIncludeLibInfoPath() { return databaseFile("DatesToIncludeLibInfo.dbf"); }
std::string DatesToIncludeNextIDPath() { return databaseFile("DatesToIncludeNextID.dbf"); }
std::string SimplePrgmRunListPath() { return databaseFile("SimplePrgmRunList.dbf"); }
std::string MORParmDTPath() { return databaseFile("MORParmDT.dbf"); }
std::string EmailAddressesLibPath() { return databaseFile("EmailAddressesLib.dbf"); }
std::string SenderOfEmailInfoLibPath() { return databaseFile("SenderOfEmailInfoLib.dbf"); }
std::string MailSrvrConnInfoLibPath() { return databaseFile("MailSrvrConnInfoLib.dbf"); }
std::string FilesToMonitorActionPath() { return databaseFile("FilesToMonitorAction.dbf"); }
std::string AppSettingsPath() { return databaseFile("AppSettings.dbf"); }

// One overlaid path for each per-item table, in itemSideTables order.
std::vector<std::string> ItemSideTablePaths() {
    std::vector<std::string> paths;
    for (const std::string& table : itemSideTables())
        paths.push_back(databaseFile(table));
    return paths;
}

std::string DupAreaDir() { return appPath("Database/DupArea"); }
std::string DatabaseTempDir() { return appPath("Database/Temp"); }
std::string EmailDir() { return appPath("Database/EMail"); }
std::string TempRunsLogPath() { return appPath("Database/Temp/TempRunsLog.dbf"); }
std::string TempRunsAvoidedLogPath() { return appPath("Database/Temp/TempRunsAvoidedLog.dbf"); }
std::string TempRunLogForDupingPath() { return appPath("Database/Temp/TempRunLogForDuping.dbf"); }
std::string TempRunsAvoidedLogForDupingPath() { return appPath("Database/Temp/TempRunsAvoidedLogForDuping.dbf"); }

std::string ExecProfilesDir() { return appPath("ExecProfiles"); }
std::string PreCmdsWorkAreaDir() { return appPath("PreCmdsWorkArea"); }
std::string ReportsDir() { return appPath("Reports"); }
std::string ExecLogsDir() { return appPath("ExecLogs"); }
std::string UserMsgFilesDir() { return appPath("UserMsgFiles"); }
std::string InfiniteRestartsDir() { return appPath("InfiniteRestarts"); }
std::string OpLogPath() { return appPath("OpLogs/OpLog1.txt"); }
std::string HelpFilePath() { return appPath("Help/kelvane.html"); }
std::string ConfigIniPath() { return appPath("config.ini"); }
std::string InitialIniPath() { return appPath("INITIAL.INI"); }
std::string ExtendedPropertiesPath() { return appPath("Temp/ExtendedProperties.ini"); }

// The message file and restart marker of an item are overlaid like the tables, so a redirect can
// cover them too.
std::string MessageFilePath(std::int32_t recNo) {
    return overlaid(runfiles::messageFile(AppDir(), recNo));
}
std::string RestartMarkerPath(std::int32_t recNo) {
    return overlaid(runfiles::restartMarker(AppDir(), recNo));
}

namespace {
// Each thread has its own pointer, and null means no redirect. The map is not copied: the caller's
// map has to outlive the scope that installed it.
const std::unordered_map<std::string, std::string>*& activeOverlay() {
    thread_local const std::unordered_map<std::string, std::string>* overlay = nullptr;
    return overlay;
}
} // namespace

// Remembers the overlay that was active and installs the new one. Nested scopes therefore restore
// in reverse order, and passing null turns redirects off inside the scope.
PathOverlayScope::PathOverlayScope(const std::unordered_map<std::string, std::string>* redirects)
    : m_previous(activeOverlay()) {
    activeOverlay() = redirects;
}

PathOverlayScope::~PathOverlayScope() {
    activeOverlay() = m_previous;
}

// Matches the exact string only: "Database/../Database/X.dbf" does not match an entry for
// "Database/X.dbf". A path with no entry, or any path when no overlay is set, is returned
// unchanged.
std::string overlaid(std::string path) {
    if (const auto* overlay = activeOverlay())
        if (auto it = overlay->find(path); it != overlay->end())
            return it->second;
    return path;
}

} // namespace kelvane
