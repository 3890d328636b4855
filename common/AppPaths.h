#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// The application folder of this process, without a trailing "/". Every path of the system is AppDir()
// plus a fixed tail; the tails are spelled once, here, because the file system is case-sensitive.
void setAppDir(std::string dir);
const std::string& AppDir();
std::string appPath(std::string_view tail); // AppDir() + "/" + tail

// The tables whose rows belong to an item by REC_NO besides its ScheduleTable and RunLogs1 rows: its lists
// and utility definitions, in the order their locks are taken. An item's working copy, its duplicate and the
// abandonment of a new item take exactly these.
const std::vector<std::string>& itemSideTables();

// The 28 database files that the start-up checks, in the order they are checked.
const std::vector<std::string>& startupDatabaseFiles();
// Work folders emptied at start-up, in the order they are emptied.
const std::vector<std::string>& workFolders();
// Every folder of an installed application folder.
const std::vector<std::string>& installedFolders();

std::string DatabaseDir();
std::string databaseFile(std::string_view fileName); // DatabaseDir() + "/" + fileName

std::string ScheduleTablePath();
std::string NextRecNumPath();
std::string UserIdsPath();
std::string PCOperationPath();
std::string SchedOperationPath();
std::string RunLogs1Path();
std::string ReqFilesExistAndPath();
std::string ReqFilesExistORPath();
std::string FilesToMonitorPath();
std::string FilesToPrintPath();
std::string AppsToClosePath();
std::string DatesToExcludeForRecNoPath();
std::string DatesToExcludeLibPath();
std::string DatesToExcludeLibInfoPath();
std::string DatesToExcludeNextIDPath();
std::string DatesToIncludeForRecNoPath();
std::string DatesToIncludeLibPath();
std::string DatesToIncludeLibInfoPath();
std::string DatesToIncludeNextIDPath();
std::string SimplePrgmRunListPath();
std::string MORParmDTPath();
std::string EmailAddressesLibPath();
std::string SenderOfEmailInfoLibPath();
std::string MailSrvrConnInfoLibPath();
std::string FilesToMonitorActionPath();
std::string AppSettingsPath();
std::vector<std::string> ItemSideTablePaths(); // the files of itemSideTables(), in their order

std::string DupAreaDir();
std::string DatabaseTempDir();
std::string EmailDir();
std::string TempRunsLogPath();
std::string TempRunsAvoidedLogPath();
std::string TempRunLogForDupingPath();
std::string TempRunsAvoidedLogForDupingPath();

std::string ExecProfilesDir();
std::string PreCmdsWorkAreaDir();
std::string ReportsDir();
std::string ExecLogsDir();
std::string UserMsgFilesDir();
std::string InfiniteRestartsDir();
std::string OpLogPath();
std::string HelpFilePath();
std::string ConfigIniPath();
std::string InitialIniPath();
std::string ExtendedPropertiesPath();

// An item's own files; while an editor's working copy of the item is in place on this thread, its copies.
std::string MessageFilePath(std::int32_t recNo);   // UserMsgFiles/<recno>.rtf, the pop-up message
std::string RestartMarkerPath(std::int32_t recNo); // InfiniteRestarts/<recno>_ContinueRestarts.cont

} // namespace kelvane
