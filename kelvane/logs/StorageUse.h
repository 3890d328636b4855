#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

// What grows in an application folder while Kelvane runs, what keeps each bounded, and a compaction on
// request. The writers keep the bounds themselves; the compaction does at once what they would do next:
//   - tables: a writer that deletes rows packs the table, at once or (RunLogs1, SchedOperation) once its
//     deleted rows outnumber its live ones; RunLogs1 keeps each item's newest MAX_LOG avoided runs,
//     SchedOperation the newest kOperationRecordsKept runs of kelvane;
//   - OpLogs/OpLog1.txt: rotated to OpLog1.txt.1 at kOperationLogLimit;
//   - ExecLogs/<N>_runlog.txt: trimmed to MAX_LOG lines after each launch, with the results of the lines it
//     drops in ExecLogs/<N>_runs;
//   - Database/Temp: emptied at start-up; an editor's working copy goes when its editor closes, or when a
//     later editor, start-up or compaction finds its program gone.

// One table, file or folder that grows with use. Counts are -1 where they mean nothing.
struct StorageEntry {
    std::string path;        // below the application folder
    std::uint64_t bytes = 0; // a table with its memo file; a folder with everything in it
    long long live = -1;     // a table's visible rows, a log's lines, a folder's entries
    long long deleted = -1;  // a table's rows marked deleted, which stay in the file until it is packed
    std::string bound;       // what keeps it small
    std::string problem;     // why it could not be counted (a table another program held too long)
};

// Every table of the Database folder, the operation log and its older file, each item's execution log and
// launch results, and Database/Temp. Tables are read one at a time under their lock and never written.
std::vector<StorageEntry> StorageUse();

struct CompactionReport {
    std::vector<std::string> done;     // one line per change, "<path>: what was done"
    std::vector<std::string> problems; // what could not be done, and why
};

// Packs every table that holds deleted rows, one at a time through the table handle (the lock every writer
// takes, the encryption and the crash-safe rewrite); trims each item's execution log to its MAX_LOG lines
// under the log's lock; removes launch results that no line of the log names (only of items with no run
// active, and older than ten minutes); rotates the operation log when it is full; removes the working
// copies of editors whose program has ended. Safe while kelvane and its runs go on.
CompactionReport CompactStorage();

} // namespace kelvane
