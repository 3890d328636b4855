/*
 * Reports how large each growing table, log and folder below the application folder is and what
 * keeps it bounded, and compacts them on request. StorageUse opens each delivered table only to
 * count its rows, then abandons it without writing. CompactStorage packs, one table at a time, the
 * tables that hold deleted rows, trims each item's execution log to its MAX_LOG, removes orphaned
 * launch results, rotates the operation log and removes drafts. Both find the items through the
 * names in ExecLogs (loggedItems) and read their limits from the schedule table (maxLogOfItems). A
 * failure on one table is caught and recorded, so the rest are still handled.
 */
#include "StorageUse.h"

#include "AppPaths.h"
#include "LogRotation.h"
#include "MOR002.h"
#include "MORApolloHelpers.h"
#include "RunFiles.h"
#include "RuntimeDir.h"
#include "TableLayouts.h"
#include "dbf/FileIo.h"
#include "engine/ApplicationInfo.h"
#include "logs/LaunchResults.h"
#include "logs/OperationRecords.h"
#include "store/ItemDraft.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <vector>

namespace kelvane {

namespace fs = std::filesystem;

namespace {

// Launch results younger than this may belong to a launch whose log line is not written yet.
constexpr auto kOrphanAge = std::chrono::minutes(10);

constexpr std::string_view kRunLogSuffix = "_runlog.txt";
constexpr std::string_view kResultsSuffix = "_runs";

// Any error, such as a missing file, counts as 0 bytes.
std::uint64_t fileBytes(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

// Everything below a folder, and how many entries it holds directly.
std::uint64_t folderBytes(const std::string& path, long long& entries) {
    std::uint64_t bytes = 0;
    entries = 0;
    std::error_code ec;
    // Two separate walks: direct entries are counted and bytes are summed recursively. An error
    // ends a walk where it stands and leaves partial figures; nothing is thrown.
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        ++entries;
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            bytes += fileBytes(it->path().string());
    return bytes;
}

std::string relative(const std::string& path) {
    const std::string& dir = AppDir();
    // The prefix is stripped only when AppDir is followed by a slash: with AppDir "/srv/k",
    // "/srv/k/Database/X.dbf" gives "Database/X.dbf", while "/srv/kx/a" is returned whole.
    return path.compare(0, dir.size() + 1, dir + "/") == 0 ? path.substr(dir.size() + 1) : path;
}

std::string tableBound(const std::string& file) {
    constexpr const char* kPackedOnce = "; packed once deleted rows outnumber live ones";
    // Built once; each text describes what the writers of that table do.
    static const std::map<std::string, std::string> bounds = {
        {"ScheduleTable.dbf", "one row per item; packed when an item is deleted and when kelvane ends"},
        {"NextRecNum.dbf", "one row"},
        {"DatesToExcludeNextID.dbf", "one row"},
        {"DatesToIncludeNextID.dbf", "one row"},
        {"UserIds.dbf", "one row per user; packed when one is deleted"},
        {"AppSettings.dbf", "one row per setting; packed when one is removed"},
        {"DatesToExcludeLib.dbf", "the saved date lists; packed when one is saved or deleted"},
        {"DatesToExcludeLibInfo.dbf", "the saved date lists; packed when one is saved or deleted"},
        {"DatesToIncludeLib.dbf", "the saved date lists; packed when one is saved or deleted"},
        {"DatesToIncludeLibInfo.dbf", "the saved date lists; packed when one is saved or deleted"},
        {"RunLogs1.dbf", std::string("each item's newest MAX_LOG rows") + kPackedOnce},
        {"SchedOperation.dbf", "the newest " + std::to_string(kOperationRecordsKept) + " runs" + kPackedOnce},
    };
    const auto it = bounds.find(file);
    if (it != bounds.end())
        return it->second;
    // Tables missing from the map are matched by file name against the item side tables; any other
    // file is reported as never written.
    for (const std::string& list : ItemSideTablePaths())
        if (fs::path(list).filename() == file)
            return "the items' lists; packed when a list is saved or its item deleted";
    return "never written by Kelvane";
}

// The item numbers that have an execution log or launch results in ExecLogs, in order.
std::set<std::int32_t> loggedItems() {
    std::set<std::int32_t> items;
    std::error_code ec;
    for (fs::directory_iterator it(ExecLogsDir(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (const std::string_view suffix : {kRunLogSuffix, kResultsSuffix}) {
            // The name must be longer than its suffix, so a bare "_runlog.txt" is skipped. At most
            // nine digits keeps std::stoi within range. "42_runlog.txt" and "42_runs" both give
            // 42, and the set keeps one copy.
            if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string digits = name.substr(0, name.size() - suffix.size());
            if (digits.size() <= 9 && digits.find_first_not_of("0123456789") == std::string::npos)
                items.insert(std::stoi(digits));
        }
    }
    return items;
}

// MAX_LOG of every item, read under the schedule table's lock and released without a write.
std::map<std::int32_t, std::int32_t> maxLogOfItems() {
    std::map<std::int32_t, std::int32_t> maxLog;
    TMOR_Apollo handle(ScheduleTablePath(), 0);
    TableOpen(handle);
    // If two rows share a REC_NO, the later row's MAX_LOG wins. Errors from TableOpen reach the
    // caller.
    for (auto& t = handle.table(); !t.eof(); t.skip())
        maxLog[static_cast<std::int32_t>(t.getInteger("REC_NO"))] = static_cast<std::int32_t>(t.getInteger("MAX_LOG"));
    // Releases the lock without writing the table back.
    handle.table().abandon();
    return maxLog;
}

std::uint64_t tableBytes(const std::string& path) {
    const std::string memo = dbf::Table::memoPathFor(path);
    // The memo file is added only when it exists.
    return fileBytes(path) + (dbf::fileExists(memo) ? fileBytes(memo) : 0);
}

// Removes the results of launches that no line of the item's log names. Only for an item with no run active,
// and only files old enough that no launch can still be about to write its line.
std::size_t removeOrphanedResults(std::int32_t recNo) {
    const std::string log = runfiles::executionLog(AppDir(), recNo);
    const std::string folder = runfiles::launchResultsFolder(log);
    std::error_code ec;
    // Nothing is removed when there is no results folder, or when the item's controller title
    // exists, which is taken here as a run still active.
    if (!fs::is_directory(folder, ec) || titleExists(AppDir(), ControllerTitle(recNo)))
        return 0;
    const LaunchResults results(log);
    // Collects the launch names that the log's lines carry. A file is matched by its name up to
    // the first dot, so "abc.out" and "abc.err" are both kept while a line names "abc".
    std::set<std::string> named;
    for (std::size_t i = 0; i < results.lines().size(); ++i)
        if (!results.name(i).empty())
            named.insert(results.name(i));
    // With kOrphanAge at ten minutes, a file last written nine minutes ago is kept.
    const auto oldest = fs::file_time_type::clock::now() - kOrphanAge;
    std::vector<fs::path> orphans;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code fileError;
        // fileError covers both the type check and the time read, so a file whose time cannot be
        // read is kept.
        if (!named.count(name.substr(0, name.find('.'))) && it->is_regular_file(fileError) &&
            it->last_write_time(fileError) <= oldest && !fileError)
            orphans.push_back(it->path());
    }
    std::size_t removed = 0;
    for (const fs::path& orphan : orphans)
        removed += fs::remove(orphan, ec) ? 1 : 0;
    // Removing the folder fails while it is not empty; that error stays in ec and is ignored.
    if (!dbf::fileExists(log))
        fs::remove(folder, ec); // only when nothing is left in it
    return removed;
}

} // namespace

// Entries come in this order: tables, the operation log and its older file, each logged item's log
// and results folder, then the temp folder.
std::vector<StorageEntry> StorageUse() {
    std::vector<StorageEntry> entries;
    for (const TableLayout& layout : deliveredTables()) {
        StorageEntry e;
        const std::string path = databaseFile(layout.file);
        e.path = relative(path);
        e.bytes = tableBytes(path);
        e.bound = tableBound(layout.file);
        try {
            TMOR_Apollo handle(path, 0);
            TableOpen(handle);
            const dbf::Table& t = handle.table();
            e.deleted = static_cast<long long>(t.deletedCount());
            // Live rows are the physical rows minus those marked deleted.
            e.live = static_cast<long long>(t.physicalCount()) - e.deleted;
            handle.table().abandon(); // only looked at: never rewritten
        } catch (const std::exception& error) {
            // The bytes are still reported; live and deleted stay at -1.
            e.problem = dbf::failureReason(error);
        }
        entries.push_back(std::move(e));
    }

    // Both files are listed even when absent, with 0 bytes.
    for (const std::string& path : {OpLogPath(), olderLogPath(OpLogPath())}) {
        StorageEntry e;
        e.path = relative(path);
        e.bytes = fileBytes(path);
        // The limit is shown in KiB, rounded down: 1,048,576 bytes shows as "1024 KiB".
        e.bound = path == OpLogPath() ? "rotated to " + fs::path(olderLogPath(path)).filename().string() + " at " +
                                            std::to_string(kOperationLogLimit / 1024) + " KiB"
                                      : "the one older operation log; replaced at the next rotation";
        entries.push_back(std::move(e));
    }

    std::map<std::int32_t, std::int32_t> maxLog;
    try {
        // If this fails, maxLog stays empty and every execution log is described as belonging to
        // an item that is gone.
        maxLog = maxLogOfItems();
    } catch (const std::exception&) {
        // without the items' limits the logs are still listed
    }
    for (const std::int32_t recNo : loggedItems()) {
        const std::string log = runfiles::executionLog(AppDir(), recNo);
        std::string text;
        // A log is listed only when it can be read; its line count comes from executionLogLines.
        if (dbf::readFile(log, text)) {
            StorageEntry e;
            e.path = relative(log);
            e.bytes = text.size();
            e.live = static_cast<long long>(executionLogLines(text).size());
            const auto limit = maxLog.find(recNo);
            e.bound = limit == maxLog.end()
                          ? "its item is gone: no longer written"
                          : "MAX_LOG " + std::to_string(limit->second) + " lines, trimmed after each launch";
            entries.push_back(std::move(e));
        }
        const std::string folder = runfiles::launchResultsFolder(log);
        std::error_code ec;
        if (fs::is_directory(folder, ec)) {
            StorageEntry r;
            r.path = relative(folder);
            // For a results folder, live is the number of entries directly in it.
            r.bytes = folderBytes(folder, r.live);
            r.bound = "the results of the log's lines, trimmed with them";
            entries.push_back(std::move(r));
        }
    }

    StorageEntry temp;
    temp.path = relative(DatabaseTempDir());
    temp.bytes = folderBytes(DatabaseTempDir(), temp.live);
    temp.bound = "emptied at start-up; editors' working copies removed when their editor ends";
    entries.push_back(std::move(temp));
    return entries;
}

CompactionReport CompactStorage() {
    CompactionReport report;
    // One table at a time: each is taken, packed and written back as any writer does, so kelvane and its
    // runs only wait for the one table being packed.
    for (const TableLayout& layout : deliveredTables()) {
        const std::string path = databaseFile(layout.file);
        try {
            const std::uint64_t before = tableBytes(path);
            TMOR_Apollo handle(path, 0);
            TableOpen(handle);
            const std::size_t deleted = handle.table().deletedCount();
            // A table with no deleted rows is released unwritten and not reported.
            if (deleted == 0) {
                handle.table().abandon();
                continue;
            }
            TablePack(handle);
            TableClose(handle);
            // Before and after sizes include the memo file, so the line shows the whole saving.
            report.done.push_back(relative(path) + ": packed, " + std::to_string(deleted) + " deleted rows removed (" +
                                  std::to_string(before) + " to " + std::to_string(tableBytes(path)) + " bytes)");
        } catch (const std::exception& e) {
            // Any failure, whether opening, packing or closing, is reported and the loop goes on
            // to the next table.
            report.problems.push_back(relative(path) + ": not packed: " + dbf::failureReason(e));
        }
    }

    std::map<std::int32_t, std::int32_t> maxLog;
    try {
        maxLog = maxLogOfItems();
    } catch (const std::exception& e) {
        // The orphan sweep below still runs for every logged item.
        report.problems.push_back("execution logs not trimmed: " + dbf::failureReason(e));
    }
    for (const std::int32_t recNo : loggedItems()) {
        const std::string log = runfiles::executionLog(AppDir(), recNo);
        const auto limit = maxLog.find(recNo);
        // Only items still in the schedule table and with an existing log are trimmed; a line is
        // reported only when the file actually shrank.
        if (limit != maxLog.end() && dbf::fileExists(log)) {
            const std::uint64_t before = fileBytes(log);
            MORTrimLogLinesToMinimum(log.c_str(), limit->second); // under the log's lock, with its results
            if (fileBytes(log) < before)
                report.done.push_back(relative(log) + ": trimmed to its newest " + std::to_string(limit->second) +
                                      " lines");
        }
        // Runs for every logged item, including those with no MAX_LOG entry.
        if (const std::size_t removed = removeOrphanedResults(recNo))
            report.done.push_back(relative(runfiles::launchResultsFolder(log)) + ": " + std::to_string(removed) +
                                  " files of launches no log line names removed");
    }

    // A line is added only when a rotation actually took place.
    if (rotateLogWhenFull(OpLogPath(), kOperationLogLimit))
        report.done.push_back(relative(OpLogPath()) + ": rotated to " +
                              fs::path(olderLogPath(OpLogPath())).filename().string());
    // A count of zero adds no line.
    if (const std::size_t drafts = RemoveOrphanedDrafts())
        report.done.push_back(relative(DatabaseTempDir()) + ": " + std::to_string(drafts) +
                              " working copies of ended editors removed");
    return report;
}

} // namespace kelvane
