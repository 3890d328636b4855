/*
 * Sets up an application folder so that running it again only adds what is missing. It makes the
 * folder private, creates missing subfolders, writes the embedded text files and an empty
 * operation log, creates the delivered tables, and copies in program files whose bytes differ.
 * Each thing found already present is counted in alreadyPresent. A failed item is noted in
 * report.problems and the rest still runs; only a path that cannot be resolved, created or used as
 * a folder throws. Order matters: config.ini is written before loadAppSecrets reads it, and the
 * tables are created only after that.
 */
#include "AppFolder.h"

#include "AppPaths.h"
#include "AppSecrets.h"
#include "IniFile.h"
#include "InstallTemplates.h"
#include "MORApolloHelpers.h"
#include "TableLayouts.h"
#include "dbf/FileIo.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane {

namespace fs = std::filesystem;

namespace {

// Drops every CR and puts one before each LF, so LF and CRLF input give the same result. For
// example, "a\r\nb\n" becomes "a\r\nb\r\n". The reserve allows for one added CR per 20 characters.
std::string withCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 20);
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// True only when b exists and has the same size and bytes as a. Comparing sizes first avoids
// reading both files when the lengths differ. A failed read counts as different, so the program
// gets copied.
bool sameContent(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (!fs::exists(b, ec) || fs::file_size(a, ec) != fs::file_size(b, ec))
        return false;
    std::string x, y;
    return dbf::readFile(a, x) && dbf::readFile(b, y) && x == y;
}

// Creates the file with the layout's fields, then appends each seed row and commits it. Every
// value is written as a string by its column name.
void createTable(const std::string& path, const TableLayout& layout) {
    dbf::Table::create(path, layout.fields);
    TMOR_Apollo handle(path, 0);
    TableOpen(handle);
    dbf::Table& table = handle.table();
    for (const auto& row : layout.rows) {
        table.appendBlank();
        for (const auto& value : row)
            table.replaceString(value.column, value.text);
        table.commit();
    }
    TableClose(handle);
}

} // namespace

const std::vector<std::string>& applicationPrograms() {
    static const std::vector<std::string> programs = {
        "kelvane",   "kelvanectl",    "libMOR002.so", "MORSchedulerController",
        "MorGenMsg", "KVSrvrReStart", "KelvaneStart", "dbseed"};
    return programs;
}

// Follows /proc/self/exe to the running binary. If the link cannot be read, it returns ".".
std::string ownProgramDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

InstallReport installAppFolder(const std::string& dirIn, const std::string& programsFrom) {
    InstallReport report;
    std::error_code ec;
    // A path with a trailing slash, such as "/x/y/", still has one after normalizing and so an
    // empty filename. parent_path then gives "/x/y".
    fs::path dir = fs::absolute(dirIn, ec);
    if (ec)
        throw std::runtime_error("Cannot use the folder " + dirIn + ": " + ec.message());
    dir = dir.lexically_normal();
    if (dir.has_filename() == false)
        dir = dir.parent_path();
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec))
        throw std::runtime_error("Not a folder: " + dir.string());
    if (!fs::exists(dir, ec)) {
        fs::create_directories(dir, ec);
        if (ec)
            throw std::runtime_error("Cannot create the folder " + dir.string() + ": " + ec.message());
        // The folder holds the scheduler's settings and the table password: private to the user.
        ::chmod(dir.c_str(), 0700);
        report.created.push_back(".");
    } else if (struct stat st{}; ::stat(dir.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
        // A folder that was there already is made private too: it will hold the settings and the password.
        if (::chmod(dir.c_str(), st.st_mode & 0700) == 0)
            report.madePrivate = true;
        else
            report.problems.push_back("cannot make the folder private to its owner: " +
                                      std::error_code(errno, std::generic_category()).message());
    }

    // create_directories makes any missing parents too, so each listed folder is created whatever
    // its place in the list.
    for (const auto& folder : installedFolders()) {
        fs::path p = dir / folder;
        if (fs::is_directory(p, ec)) {
            ++report.alreadyPresent;
            continue;
        }
        fs::create_directories(p, ec);
        if (ec)
            report.problems.push_back("cannot create " + folder + ": " + ec.message());
        else
            report.created.push_back(folder + "/");
    }

    // mode is the permission given to a newly written file; crlf chooses CRLF line endings for the
    // INI files.
    struct Delivered {
        const char* name;
        unsigned mode;
        bool crlf;
    };
    for (const Delivered& file : {Delivered{"config.ini", 0600, true}, Delivered{"INITIAL.INI", 0644, true},
                                  Delivered{"Help/kelvane.html", 0644, false}}) {
        fs::path p = dir / file.name;
        if (fs::exists(p, ec)) {
            ++report.alreadyPresent;
            continue;
        }
        // The text comes from the templates compiled into the program, so the install needs no
        // source files on disk.
        std::string_view text = templates::embeddedFile(file.name);
        dbf::writeFileAtomically(p.string(), file.crlf ? withCrLf(text) : std::string(text), file.mode);
        report.created.push_back(file.name);
    }
    // Created empty with mode 0600 under OpLogs, which the folder loop above has just ensured. An
    // existing log is left as it is.
    const fs::path opLog = dir / "OpLogs" / "OpLog1.txt";
    if (!fs::exists(opLog, ec)) {
        dbf::writeFileAtomically(opLog.string(), "", 0600);
        report.created.push_back("OpLogs/OpLog1.txt");
    } else {
        ++report.alreadyPresent;
    }

    // New tables are encrypted with the password of this folder's config.ini, which may differ from the default.
    loadAppSecrets(dir.string());
    // A table that fails to create is noted in problems, and the remaining tables are still tried.
    for (const auto& layout : deliveredTables()) {
        const fs::path p = dir / "Database" / layout.file;
        if (fs::exists(p, ec)) {
            ++report.alreadyPresent;
            continue;
        }
        try {
            createTable(p.string(), layout);
            report.created.push_back("Database/" + layout.file);
        } catch (const std::exception& e) {
            report.problems.push_back(std::string("cannot create Database/") + layout.file + ": " + e.what());
        }
    }

    // When programsFrom is the folder itself, as the benchmarks pass it, no programs are copied.
    // Programs missing from the source are skipped without a note.
    const fs::path from = fs::absolute(programsFrom, ec);
    if (!fs::equivalent(from, dir, ec)) {
        for (const auto& program : applicationPrograms()) {
            const fs::path source = from / program;
            if (!fs::is_regular_file(source, ec))
                continue;
            const fs::path target = dir / program;
            if (sameContent(source.string(), target.string()))
                continue;
            // Copy beside the target, then rename: a running program keeps its old file until it ends.
            try {
                // The copy keeps the source's permission bits, so executables stay executable.
                const auto permissions = static_cast<unsigned>(fs::status(source).permissions() & fs::perms::mask);
                dbf::copyFileAtomically(source.string(), target.string(), permissions);
                report.programs.push_back(program);
            } catch (const std::exception& e) {
                report.problems.push_back("cannot install " + program + ": " + dbf::failureReason(e));
            }
        }
    }
    return report;
}

} // namespace kelvane
