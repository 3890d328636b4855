/*
 * Runs the checks that decide whether a scheduled item may start: the command file and working
 * folder, the item's AND and OR lists of required files, free space on the system drive and on a
 * chosen drive, and the count of runs made under pre-conditions. CheckLaunchConditions fills one
 * LaunchCheckReport and runs most checks inside swallow, so a step that throws keeps only what it
 * had set before the throw; every failing check clears ok and adds a reason. The required-file
 * lists are read through walkList. A failed check on an item with LOG_BAD becomes a row of the
 * avoided-runs log, and found files are deleted only later through DeleteRequiredFilesOfRun.
 */
#include "LaunchChecks.h"

#include "AppPaths.h"
#include "CommandPath.h"
#include "IniFile.h"
#include "MOR002.h"
#include "MORApolloHelpers.h"
#include "Workstation.h"
#include "engine/DateTimeRoutines.h"
#include "logs/OperationLog.h"
#include "logs/RunLogReport1.h"
#include "store/SchedItemInfo.h"
#include "utilities/ItemUtilities.h"

#include <charconv>
#include <filesystem>
#include <unistd.h>

namespace kelvane {

namespace fs = std::filesystem;

namespace {

// Only std::exception is caught; anything assigned before the throw stays, so a report field may
// hold a partial result of the step.
template <class Step> void swallow(Step step) {
    try {
        step();
    } catch (const std::exception&) {
        // a failed step keeps the values it had
    }
}

long long megabytesLimit(const std::string& text) {
    const std::string t = trimmed(text);
    // The whole trimmed text must be a number: " 500 " gives 500, while "500MB" or an empty text
    // throws std::invalid_argument.
    long long v = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size())
        throw std::invalid_argument("not a number of megabytes: " + t);
    return v;
}

bool isFile(const std::string& path) {
    std::error_code ec;
    // The error_code overload makes a path that cannot be examined count as missing instead of
    // throwing.
    return std::filesystem::is_regular_file(path, ec);
}

// Walks the item's paths of one list; false when the table failed (after logging it).
template <class Visit>
bool walkList(const std::string& table, std::int32_t recNo, const char* procedure, const char* scanStep,
              const char* freeStep, Visit visit) {
    // Every row of the table is scanned, not only the item's: rows with other record numbers and
    // blank paths are skipped, and a non-blank path is passed to visit untrimmed.
    TMOR_Apollo handle(table);
    try {
        TableOpen(handle);
    } catch (const std::exception& e) {
        // Each failure is logged under the caller's procedure name with the step where it
        // happened, and ends the walk with false.
        WriteOperationLog(procedure, "^DB Setup^", e);
        return false;
    }
    try {
        for (auto& t = handle.table(); !t.eof(); t.skip()) {
            if (t.getInteger("REC_NO") != recNo)
                continue;
            const std::string path = t.getString("FILE_PATH");
            if (!trimmed(path).empty())
                visit(path);
        }
    } catch (const std::exception& e) {
        WriteOperationLog(procedure, scanStep, e);
        return false;
    }
    try {
        TableClose(handle);
    } catch (const std::exception& e) {
        WriteOperationLog(procedure, freeStep, e);
        return false;
    }
    return true;
}

void writeAvoidedRun(const TSchedRecord& r, bool testRun, const LaunchCheckReport& c) {
    const TFileInfoRecord& file = c.file;
    TMOR_Apollo handle(RunLogs1Path(), 3);
    handle.KeepDecrypted = true;
    TableOpen(handle);
    auto& t = handle.table();
    // Blank drive settings are written as "NA" rather than left empty.
    auto orNA = [](const std::string& s) { return trimmed(s).empty() ? std::string("NA") : s; };
    t.replaceInteger("REC_NO", r.REC_NO);
    t.replaceString("TITLE", r.TITLE);
    t.replaceString("COMMAND", r.COMMAND);
    t.replaceString("PARMS", r.PARMS);
    t.replaceString("WRK_DIR", r.WRK_DIR);
    t.replaceDouble("RN_DATETM", c.attempt);
    t.replaceLogical("CMD_FOUND", c.commandFound);
    t.replaceLogical("WD_FOUND", c.workingFolderFound);
    t.replaceLogical("TEST", testRun);
    t.replaceString("F_AND_ME", c.andResult);
    t.replaceString("F_ANDMENT", c.missingAndFile);
    t.replaceString("F_OR_MEN", c.orResult);
    t.replaceDouble("FILE_CRDT", file.created);
    t.replaceDouble("FILE_WRDT", file.lastWrite);
    t.replaceDouble("FILE_SIZE", file.size);
    t.replaceString("FILE_VER", c.version);
    t.replaceString("MN_W_MEGS", r.MN_W_MEGS);
    t.replaceString("W_BYT_FND", c.windowsBytes);
    t.replaceString("W_MG_FND", c.windowsMegabytes);
    t.replaceString("W_KB_FND", c.windowsKilobytes);
    t.replaceString("W_DSK_PF", c.windowsResult);
    t.replaceString("DRIVE1", orNA(r.DRIVE1));
    t.replaceString("DR1_BYTFND", c.driveBytes);
    t.replaceString("MN_MG_DR1", orNA(r.MN_MG_DR1));
    t.replaceString("DR1_MG_FND", c.driveMegabytes);
    t.replaceString("DR1_KB_FND", c.driveKilobytes);
    t.replaceString("DR1_DSK_PF", c.driveResult);
    t.replaceString("ACCOUNT", c.account);
    t.replaceString("COMPUTER", c.computer);
    t.commit();
    TableClose(handle);
}

} // namespace

bool FilesMustExistANDFound(std::int32_t recNo, std::string& missing, std::vector<std::string>* found) {
    bool allThere = true;
    const bool read = walkList(ReqFilesExistAndPath(), recNo, "FilesThatMustExist^FilesMustExistANDFound",
                               "^Checking If File Exists^", "^Freeing Table On Exit^", [&](const std::string& path) {
                                   // Every missing path overwrites missing, so with two missing
                                   // files the later one in table order is reported; an item with
                                   // no rows passes because allThere starts true.
                                   if (!isFile(path)) {
                                       missing = path;
                                       allThere = false;
                                   } else if (found) {
                                       found->push_back(path);
                                   }
                               });
    return read && allThere;
}

bool FilesMustExistORFound(std::int32_t recNo, std::vector<std::string>* found) {
    bool any = false;
    const bool read =
        walkList(ReqFilesExistORPath(), recNo, "FilesThatMustExist^FilesMustExistORFound", "^Checking If Files Exist^",
                 "^Freeing Table before exit^", [&](const std::string& path) {
                     // One existing file is enough to pass, but the walk goes on so that found
                     // receives every existing path; an item with no rows fails.
                     if (isFile(path)) {
                         any = true;
                         if (found)
                             found->push_back(path);
                     }
                 });
    return read && any;
}

bool CheckLaunchConditions(TSchedRecord& r, bool testRun, LaunchCheckReport* out) {
    LaunchCheckReport c;
    TFileInfoRecord& file = c.file;
    const bool checkWindows = !trimmed(r.MN_W_MEGS).empty();
    const bool checkDrive = !trimmed(r.MN_MG_DR1).empty();
    // The free-space texts change from "NA" to empty when that check is asked for, so a query that
    // throws leaves them blank rather than "NA".
    if (checkWindows)
        c.windowsBytes = c.windowsKilobytes = c.windowsMegabytes = "";
    if (checkDrive)
        c.driveBytes = c.driveKilobytes = c.driveMegabytes = "";

    bool predefined = false;
    // If the account lookup throws, IsPredefinedCommand is never reached and predefined stays
    // false, so the command and folder checks still run.
    swallow([&] {
        std::tie(c.account, c.computer) = GetWorkstationAccount();
        predefined = IsPredefinedCommand(r.COMMAND);
    });
    if (!predefined) {
        swallow([&] {
            // The same file the start will run: a relative name counts from the working folder.
            const std::string command = ResolveCommandPath(r.COMMAND, r.WRK_DIR);
            std::error_code ec;
            if (fs::is_regular_file(command, ec)) {
                c.commandFound = true;
                GetFileInfo(command, file);
                // Fixed-size buffers receive the version details; only the version is kept for the
                // report.
                char ver[20], product[255], productVersion[255], company[255];
                MORGetFileVerInfo(command.c_str(), ver, product, productVersion, company);
                c.version = ver;
            } else {
                c.ok = false;
                c.reasons.push_back("the command file " + r.COMMAND + " does not exist");
            }
        });
        swallow([&] {
            std::error_code ec;
            // An empty working folder fails the check without asking the file system.
            if (!r.WRK_DIR.empty() && fs::is_directory(r.WRK_DIR, ec)) {
                c.workingFolderFound = true;
            } else {
                c.ok = false;
                c.reasons.push_back("the working folder \"" + r.WRK_DIR + "\" does not exist");
            }
        });
    }
    if (r.FEXIST_AND)
        swallow([&] {
            std::vector<std::string> found;
            // The found paths are collected only so they can be queued for deletion when DEL_AND_F
            // is set; a failed list queues nothing.
            const bool pass = FilesMustExistANDFound(r.REC_NO, c.missingAndFile, &found);
            c.andResult = pass ? "PASS" : "FAIL";
            if (!pass) {
                c.ok = false;
                c.reasons.push_back("a file that must exist is missing: " + c.missingAndFile);
            } else if (r.DEL_AND_F) {
                c.filesToDelete.insert(c.filesToDelete.end(), found.begin(), found.end());
            }
        });
    if (r.FEXIST_OR)
        swallow([&] {
            std::vector<std::string> found;
            const bool pass = FilesMustExistORFound(r.REC_NO, &found);
            c.orResult = pass ? "PASS" : "FAIL";
            if (!pass) {
                c.ok = false;
                c.reasons.push_back("none of the files of which one must exist is there");
            } else if (r.DEL_OR_F) {
                c.filesToDelete.insert(c.filesToDelete.end(), found.begin(), found.end());
            }
        });
    if (checkWindows)
        swallow([&] {
            long long bytes = 0, kb = 0, mb = 0;
            char tb[70], tk[70], tm[70];
            MORFreeSpaceOnWinDrive(&bytes, &kb, &mb, tb, tk, tm);
            c.windowsBytes = tb, c.windowsKilobytes = tk, c.windowsMegabytes = tm;
            // megabytesLimit throws on a limit that is not a whole number, which ends this step
            // after the found amounts are stored and leaves windowsResult at "PASS". With 300 MB
            // free against a limit of "500", the check fails with the reason "only 300 MB free on
            // the system drive".
            if (mb < megabytesLimit(r.MN_W_MEGS)) {
                c.windowsResult = "FAIL";
                c.ok = false;
                c.reasons.push_back("only " + std::to_string(mb) + " MB free on the system drive");
            }
        });
    if (checkDrive)
        swallow([&] {
            long long bytes = 0, kb = 0, mb = 0;
            char tb[70], tk[70], tm[70];
            MORFreeSpaceOnUserDrive(r.DRIVE1.c_str(), &bytes, &kb, &mb, tb, tk, tm);
            c.driveBytes = tb, c.driveKilobytes = tk, c.driveMegabytes = tm;
            // The same comparison is made for the drive named in DRIVE1, against MN_MG_DR1.
            if (mb < megabytesLimit(r.MN_MG_DR1)) {
                c.driveResult = "FAIL";
                c.ok = false;
                c.reasons.push_back("only " + std::to_string(mb) + " MB free on the drive of " + r.DRIVE1);
            }
        });
    if (r.PREC_EXIST) {
        // Counted whatever the other checks found, until the limit is reached.
        if (!SchedItemCountPreConditionRun(r)) {
            c.ok = false;
            c.runCountExhausted = true;
            c.reasons.push_back("it already ran " + std::to_string(r.TTLPRERUN) +
                                " times while its pre-conditions existed");
        }
    }
    // The attempt time is taken after all the checks, so the logged row carries the moment the
    // decision was made.
    c.attempt = Now();
    if (predefined) {
        // A predefined command has no file to check, so it is reported as found, with zeroed file
        // details and version "NA".
        c.commandFound = c.workingFolderFound = true;
        file.created = file.lastWrite = file.size = 0;
        c.version = "NA";
    }
    if (!c.ok)
        c.filesToDelete.clear();
    if (!c.ok && r.LOG_BAD)
        RecordAvoidedRun(r, testRun, c);
    if (out)
        *out = c;
    return c.ok;
}

void RecordAvoidedRun(const TSchedRecord& r, bool testRun, const LaunchCheckReport& c) {
    // A write that throws skips the trim as well, and neither error reaches the caller.
    swallow([&] {
        writeAvoidedRun(r, testRun, c);
        TrimLogToMaxEntries(r);
    });
}

void DeleteRequiredFilesOfRun(const LaunchCheckReport& report) {
    // The result of unlink is ignored, so a file that cannot be removed is simply left in place.
    for (const auto& path : report.filesToDelete)
        ::unlink(path.c_str());
}

} // namespace kelvane
