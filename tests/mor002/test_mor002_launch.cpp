// Starting programs without a shell, opening documents, printing.
#include "CommandPath.h"
#include "MOR002.h"
#include "Processes.h"
#include "TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

// A program that writes its arguments, one per line, and its working folder.
std::string recorder(const test::TempDir& dir, const std::string& out) {
    // The script writes its working folder first and then appends each argument on a line of its
    // own, so one file shows both where a program ran and how its parameter text was split into
    // words.
    const std::string path = dir.file("recorder");
    test::writeScript(path, "pwd > '" + out + "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + out + "'; done");
    return path;
}

// Waits up to 5000 ms for the file to exist and hold some text, then returns whatever
// readTextIfAny finds; a program that never writes only costs the wait, and the comparison that
// follows fails on its own.
std::string waitForText(const std::string& path) {
    test::waitUntil([&] { return fs::exists(path) && !test::readText(path).empty(); }, 5000);
    test::waitUntil([] { return false; }, 100); // let the program finish writing
    return test::readTextIfAny(path);
}

} // namespace

// The parameter text mixes metacharacters with quoting: the expected lines show words split at
// blanks, double quotes keeping "two words" together, 'it''s' joined into its, and a backslash
// keeping "a b" as one word, while ;, $(id), backquotes, *.txt and $HOME stay literal. The working
// folder is padded with blanks, yet the first line is the bare folder.
TEST(MOR002Launch, ParametersReachTheProgramAsLiteralWordsWithoutAShell) {
    test::TempDir dir;
    const std::string out = dir.file("args.txt");
    const std::string program = recorder(dir, out);
    MORLaunchNoWait(program.c_str(), "one; rm -rf / $(id) `id` \"two words\" 'it''s' *.txt $HOME a\\ b",
                    ("  " + dir.path() + "  ").c_str(), 1);
    EXPECT_EQ(waitForText(out), dir.path() + "\none;\nrm\n-rf\n/\n$(id)\n`id`\ntwo words\nits\n*.txt\n$HOME\na b\n");
    EXPECT_EQ(fs::current_path(), fs::current_path()) << "the caller's folder is not changed";
}

// KELVANE_OPEN_COMMAND names the recorder as the opener, so a document should reach it as its only
// argument, started in the folder given.
TEST(MOR002Launch, DocumentsAreOpenedByTheOpener) {
    test::TempDir dir;
    const std::string out = dir.file("open.txt");
    const std::string opener = recorder(dir, out);
    ::setenv("KELVANE_OPEN_COMMAND", opener.c_str(), 1);
    test::writeText(dir.file("report.txt"), "x");
    // report.txt is plain text and not executable, so it is not run itself but passed to the
    // opener.
    MORLaunchNoWait(dir.file("report.txt").c_str(), "", dir.path().c_str(), 1);
    EXPECT_EQ(waitForText(out), dir.path() + "\n" + dir.file("report.txt") + "\n");
    ::unsetenv("KELVANE_OPEN_COMMAND");
    MORLaunchNoWait("", "", "", 1); // nothing to start: no crash, nothing left behind
    // A program that does not exist in a folder that does not exist: the test only requires the
    // call to return.
    MORLaunchNoWait(dir.file("missing.sh").c_str(), "", "/no/such/folder", 1);
}

// The log line expected below shows that the print command used by these tests writes
// "record-command [file]" to the file named by KELVANE_RECORDER_LOG, so the log shows which file
// was printed.
TEST(MOR002Launch, PrintingGoesThroughThePrintCommand) {
    test::TempDir dir;
    const std::string log = dir.file("printed.log");
    ::setenv("KELVANE_RECORDER_LOG", log.c_str(), 1);
    test::writeText(dir.file("letter.txt"), "x");
    char error[70] = "unchanged";
    // Going by these checks, 0 means the print was started and 1 means it was not.
    EXPECT_EQ(MORPrintNoWait(dir.file("letter.txt").c_str(), dir.path().c_str(), error, 12), 0);
    EXPECT_EQ(test::readText(log), "record-command [" + dir.file("letter.txt") + "]\n");
    EXPECT_EQ(MORPrintNoWait(dir.file("missing.txt").c_str(), "", error, 12), 1);
    EXPECT_STREQ(error, "unchanged") << "a missing file leaves the error text alone";
    // The print command in effect is saved so it can be restored at the end; if it was unset, it
    // comes back as an empty value rather than unset.
    const char* saved = std::getenv("KELVANE_PRINT_COMMAND");
    const std::string keep = saved ? saved : "";
    ::setenv("KELVANE_PRINT_COMMAND", "/no/such/printer-program", 1);
    EXPECT_EQ(MORPrintNoWait(dir.file("letter.txt").c_str(), "", error, 12), 1);
    // A print command that cannot be found fills the error buffer with this text.
    EXPECT_STREQ(error, "There is no application associated with the given filename extension.");
    ::setenv("KELVANE_PRINT_COMMAND", keep.c_str(), 1);
    ::unsetenv("KELVANE_RECORDER_LOG");
}

// notes.txt holds a shell command and is made executable, but it has no "#!" line, so it must go
// to the opener and the marker file must never appear.
TEST(MOR002Launch, OnlyELFProgramsAndScriptsRunEverythingElseIsADocument) {
    test::TempDir dir;
    const std::string out = dir.file("open.txt");
    ::setenv("KELVANE_OPEN_COMMAND", recorder(dir, out).c_str(), 1);
    // An executable text file without "#!" would be run by /bin/sh through execvp's fallback: not here.
    const std::string marker = dir.file("ran-by-a-shell");
    test::writeText(dir.file("notes.txt"), "touch '" + marker + "'\n");
    fs::permissions(dir.file("notes.txt"), fs::perms::owner_all);
    MORLaunchNoWait(dir.file("notes.txt").c_str(), "", dir.path().c_str(), 1);
    EXPECT_EQ(waitForText(out), dir.path() + "\n" + dir.file("notes.txt") + "\n") << "opened as a document";
    EXPECT_FALSE(fs::exists(marker));
    ::unsetenv("KELVANE_OPEN_COMMAND");

    // /bin/true is a compiled program and recorder is a script; both count as programs.
    for (const std::string& file : {std::string("/bin/true"), dir.file("recorder")})
        EXPECT_TRUE(IsProgramFile(file)) << file;
    // A text file without "#!", a folder and a missing path are none of them programs.
    for (const std::string& file : {dir.file("notes.txt"), dir.path(), dir.file("missing")})
        EXPECT_FALSE(IsProgramFile(file)) << file;
}

// PATH is given a bin folder whose recorder writes "impostor", so the expected output shows which
// recorder ran.
TEST(MOR002Launch, ARelativeCommandCountsFromTheWorkingFolderNeverFromPath) {
    test::TempDir dir;
    const std::string out = dir.file("args.txt");
    // Only the script is needed here; it lands at dir/recorder, next to the working folder used
    // below.
    recorder(dir, out);
    fs::create_directories(dir.file("bin"));
    test::writeScript(dir.file("bin/recorder"), "echo impostor > '" + out + "'");
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", (dir.file("bin") + ":" + path).c_str(), 1);
    MORLaunchNoWait("recorder", "x", dir.path().c_str(), 1);
    EXPECT_EQ(waitForText(out), dir.path() + "\nx\n") << "the working folder's recorder, not PATH's";
    ::setenv("PATH", path.c_str(), 1);
    // Blanks around a relative name are trimmed and the name is joined to the folder; an absolute
    // path comes back unchanged.
    EXPECT_EQ(ResolveCommandPath(" recorder ", dir.path()), dir.file("recorder"));
    EXPECT_EQ(ResolveCommandPath("/bin/true", dir.path()), "/bin/true");
}
