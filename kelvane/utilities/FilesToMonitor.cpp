/*
 * Stores and reads the list of files an item monitors, together with the last-write time, creation
 * time and size recorded for each file. SaveFilesToMonitor reads those values from the file system
 * now and passes them to StoreFilesToMonitor, which validates the list and then replaces the
 * item's rows.
 */
#include "FilesToMonitor.h"

#include "AppPaths.h"
#include "FileInfo.h"
#include "IniFile.h"
#include "TableLayouts.h"
#include "Words.h"
#include "utilities/UtilityRows.h"

namespace kelvane {

std::vector<MonitorEntry> LoadFilesToMonitor(std::int32_t recNo) {
    std::vector<MonitorEntry> entries;
    ReadUtilityRows(FilesToMonitorPath(), recNo, [&](const dbf::Table& t) {
        // Only rows of type F are returned; rows of any other type are skipped.
        if (t.getString("FILE_TYPE") == "F")
            entries.push_back({t.getString("FILE_PATH"), t.getDouble("MODIFY_DT"), t.getDouble("CREATE_DT"),
                               t.getDouble("FILE_SIZE")});
    });
    return entries;
}

MonitorEntry MonitorEntryNow(const std::string& path) {
    TFileInfoRecord info;
    // The returned entry carries whatever GetFileInfo put into info.
    GetFileInfo(path, info);
    return {path, info.lastWrite, info.created, info.size};
}

std::string MonitorDateText(TDateTime value) {
    // 0 stands for an unknown time and shows as an empty cell.
    return value == 0 ? std::string() : FormatDateTime("mmm dd, yyyy hh:nn:ss am/pm", value);
}

std::optional<std::string> StoreFilesToMonitor(std::int32_t recNo, const std::vector<MonitorEntry>& entries) {
    std::vector<const MonitorEntry*> rows;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Blank rows are skipped but still counted, so messages name the grid row: a bad path in
        // the third row after two blank ones reads "Row 3".
        if (trimmed(entries[i].path).empty())
            continue;
        if (auto problem = UtilityTextProblem(entries[i].path, widths::Path))
            return "Row " + std::to_string(i + 1) + ": the path " + *problem + ".";
        if (entries[i].size < 0)
            return "Row " + std::to_string(i + 1) + ": a file size is never negative.";
        // Holds pointers into entries, which outlives the write below; the path is stored as
        // typed, untrimmed.
        rows.push_back(&entries[i]);
    }
    return ReplaceUtilityRows(FilesToMonitorPath(), recNo, "FilesToMonitor^SaveFilesToMonitor", "The files to monitor",
                              [&](dbf::Table& t) {
                                  for (const MonitorEntry* e : rows) {
                                      t.appendBlank();
                                      t.replaceInteger("REC_NO", recNo);
                                      t.replaceString("FILE_PATH", e->path);
                                      t.replaceString("FILE_TYPE", "F");
                                      t.replaceDouble("MODIFY_DT", e->modified);
                                      t.replaceDouble("CREATE_DT", e->created);
                                      t.replaceDouble("FILE_SIZE", e->size);
                                      t.commit();
                                  }
                              });
}

std::optional<std::string> SaveFilesToMonitor(std::int32_t recNo, const std::vector<std::string>& paths) {
    std::vector<MonitorEntry> entries;
    for (const std::string& path : paths)
        entries.push_back(trimmed(path).empty() ? MonitorEntry{path} : MonitorEntryNow(path));
    return StoreFilesToMonitor(recNo, entries);
}

} // namespace kelvane
