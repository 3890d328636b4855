/*
 * Prepares application folders and prints tables as CSV. init installs from the program's own
 * folder and reports what it made. When the settings table was newly created, init primes it from
 * the new folder's INITIAL.INI, with the current folder switched to that folder for the duration.
 * dump resolves a table name against the current folder and reads a table of another folder with
 * that folder's password. Every listed problem makes the exit status 1.
 */
#include "AppFolder.h"
#include "AppPaths.h"
#include "AppSecrets.h"
#include "CtlFrame.h"
#include "IniFile.h"
#include "TableDump.h"
#include "store/DatabasePrimer.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace kelvane::ctl {

namespace fs = std::filesystem;

namespace {

int initCommand(const Command& self, Context& ctx, const std::vector<std::string>& args) {
    expectArgs(self, args, 1, 1);
    InstallReport report = installAppFolder(args[0], ownProgramDir());
    // Made absolute and normalised against the working directory, so that the messages name the
    // folder unambiguously.
    const std::string dir = fs::absolute(args[0]).lexically_normal().string();
    for (const auto& p : report.problems)
        ctx.err << "kelvanectl: " << p << "\n";
    if (report.madePrivate)
        ctx.out << "The folder " << dir << " was open to other users; it is now private to you (mode 0700).\n";
    ctx.out << "Application folder " << dir << ": " << report.created.size() << " created, " << report.alreadyPresent
            << " already present, " << report.programs.size() << " program(s) installed\n";
    // A new settings table starts with the options the installation delivers, as dbseed gives them.
    if (std::find(report.created.begin(), report.created.end(), "Database/AppSettings.dbf") != report.created.end()) {
        // Priming works on the current application folder, so the new folder is set for it and the
        // previous one restored afterwards.
        const std::string previous = AppDir();
        setAppDir(dir);
        try {
            const PrimerResult primed = PrimeAppSettings(dir + "/INITIAL.INI");
            if (primed.error) {
                report.problems.push_back(*primed.error);
                ctx.err << "kelvanectl: " << *primed.error << "\n";
            } else
                ctx.out << "Settings primed from INITIAL.INI: " << primed.settings.size() << " values\n";
        } catch (const std::exception& e) {
            // A priming failure is added to the problems, so init still prints its report but
            // exits with 1.
            report.problems.push_back(std::string("The settings could not be primed: ") + e.what());
            ctx.err << "kelvanectl: " << report.problems.back() << "\n";
        }
        setAppDir(previous);
    }
    return report.problems.empty() ? 0 : 1;
}

int dumpCommand(const Command& self, Context& ctx, const std::vector<std::string>& args) {
    expectArgs(self, args, 1, 1);
    const std::string path = resolveTableName(ctx.appDir, args[0]);
    if (!fs::exists(path))
        throw CommandError("no such table: " + path);
    // A table of another application folder is read with that folder's table password.
    std::string password = tablePassword();
    // Two levels up from the table: "/x/Database/Jobs.dbf" gives "/x".
    const fs::path owner = fs::path(path).parent_path().parent_path();
    // The other folder's password is used only for a path that contains a '/', whose folder has a
    // config.ini and is not the current folder; otherwise the current password stays.
    if (path.find('/') != std::string::npos && fs::exists(owner / "config.ini") && !fs::equivalent(owner, ctx.appDir)) {
        IniFile config;
        config.load((owner / "config.ini").string());
        // When config.ini has no such key, the current folder's password is kept.
        password = config.value("DATABASE", "TABLE PASSWORD", password);
    }
    dumpTableCsv(path, password, ctx.out);
    return 0;
}

} // namespace

std::vector<Command> installCommands() {
    return {makeCommand("init", "DIR",
                        "prepare an application folder: programs, tables, work folders, help, config.ini (adds "
                        "what is missing, replaces no data)",
                        initCommand),
            makeCommand("dump", "TABLE",
                        "print the visible rows of a table as CSV (TABLE: a name under Database/ or a path)",
                        dumpCommand)};
}

} // namespace kelvane::ctl
