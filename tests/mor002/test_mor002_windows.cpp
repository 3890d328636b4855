// Closing other applications' windows on a private X display, and finding kelvane's own window.
#include "InstanceChannel.h"
#include "MOR002.h"
#include "Processes.h"
#include "RunFiles.h"
#include "RuntimeDir.h"
#include "TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

// Builds a close-list record that matches only by title; the task and file patterns stay empty,
// with case-sensitive exact rules, and the force level defaults to 0.
CloseRecord record(const std::string& title, const std::string& caseRule, const std::string& match, int force = 0) {
    CloseRecord r;
    r.title = title;
    r.caseTitle = caseRule;
    r.matchTitle = match;
    r.caseTask = r.caseFile = "Yes";
    r.matchTask = r.matchFile = "Exact";
    r.forceLevel = force;
    return r;
}

} // namespace

// Each case starts a fresh helper showing three windows, applies a close list and compares the
// helper's "closed TITLE" lines with the titles the case expects.
TEST(MOR002Windows, CloseListsCloseExactlyTheWindowsTheirPatternsMatch) {
    test::PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    test::TempDir dir;
    const std::string helper = X_WINDOWS_HELPER;
    struct Case {
        const char* name;
        std::vector<CloseRecord> records;
        std::vector<std::string> closed;
    };
    // The title stays empty and the pattern sits in the task field; its case expects the window
    // titled Calculator to close.
    CloseRecord byTask = record("", "Yes", "Exact");
    byTask.task = "Calculator";
    // Every pattern of this record is empty; its case expects nothing closed even under the
    // any-case partial rule.
    CloseRecord empty = record("", "No", "Partial");
    const Case cases[] = {
        {"case sensitive, exact", {record("Untitled - Notepad", "Yes", "Exact")}, {"Untitled - Notepad"}},
        {"any case, partial", {record("note", "No", "Partial")}, {"Untitled - Notepad", "notes on Übung"}},
        {"case sensitive, partial", {record("note", "Yes", "Partial")}, {"notes on Übung"}},
        {"exact does not match a part", {record("Notepad", "No", "Exact")}, {}},
        {"letters beyond ASCII ignore case too", {record("ÜBUNG", "No", "Partial")}, {"notes on Übung"}},
        {"the task text is compared with the title", {byTask}, {"Calculator"}},
        {"a record without patterns closes nothing", {empty}, {}},
        {"two records",
         {record("Calculator", "Yes", "Exact"), record("UNTITLED", "No", "Partial")},
         {"Calculator", "Untitled - Notepad"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.file("windows.out");
        // The old output is removed, so the "ready" check below can only see this case's helper.
        fs::remove(out);
        test::Child windows = test::spawn({helper, "Untitled - Notepad", "notes on Übung", "Calculator"}, {}, out);
        // The list may be applied only after the helper has written "ready" at the very start of
        // its output, which means all its windows are up; it waits at most ten seconds.
        ASSERT_TRUE(test::waitUntil([&] { return fs::exists(out) && test::readText(out).find("ready") == 0; }, 10000));
        std::string list;
        for (const auto& r : c.records)
            list += closeListRecord(r);
        test::writeText(dir.file("close.txt"), list);
        EXPECT_EQ(MORCloseOtherApps(dir.file("close.txt").c_str()), 0);
        std::string expected = "ready\n";
        for (const auto& title : c.closed)
            expected += "closed " + title + "\n";
        // First waits until the output is at least as long as the expected text, then waits 300 ms
        // more, so that an extra close also gets written.
        test::waitUntil([&] { return test::readText(out).size() >= expected.size(); }, 5000);
        // The predicate is never true, so this is a plain 300 ms pause.
        test::waitUntil([] { return false; }, 300); // time for a wrong close to show
        std::string got = test::readText(out);
        // The order of closing follows the display's window order; compare as sets of lines.
        auto lines = [](const std::string& text) {
            std::vector<std::string> v;
            std::istringstream in(text);
            for (std::string l; std::getline(in, l);)
                v.push_back(l);
            std::sort(v.begin(), v.end());
            return v;
        };
        EXPECT_EQ(lines(got), lines(expected));
        // The helper is killed before the next case, so its remaining windows cannot be matched by
        // the next list.
        windows.kill(SIGKILL);
        windows.wait(5000);
    }
}

// A title the old list misread (a key of its lines, "=", "$") is matched as given in a list of the current form.
TEST(MOR002Windows, ATitleOfAnyTextClosesExactlyItsWindow) {
    test::PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    test::TempDir dir;
    const std::string out = dir.file("windows.out");
    // The title holds "=", "$", "!^" and "%", and it contains the second window's title "Report"
    // as a part.
    const std::string odd = "Report MOR_STR_TITLE=Partial $HOME !^ 100%";
    test::Child windows = test::spawn({X_WINDOWS_HELPER, odd, "Report", "MOR_END_OF_RECORD"}, {}, out);
    ASSERT_TRUE(test::waitUntil([&] { return fs::exists(out) && test::readText(out).find("ready") == 0; }, 10000));
    // Uses the current list form, runListText over closeListEntry, and not the closeListRecord
    // form of the other tests.
    test::writeText(dir.file("close.txt"), runListText(closeListEntry(record(odd, "Yes", "Exact")) +
                                                       closeListEntry(record("MOR_END_OF_RECORD", "Yes", "Exact"))));
    MORCloseOtherApps(dir.file("close.txt").c_str());
    const std::string expected = "ready\nclosed " + odd + "\nclosed MOR_END_OF_RECORD\n";
    test::waitUntil([&] { return test::readText(out).size() >= expected.size(); }, 5000);
    test::waitUntil([] { return false; }, 300); // time for a wrong close to show
    const std::string got = test::readText(out);
    EXPECT_NE(got.find("closed " + odd + "\n"), std::string::npos) << got;
    EXPECT_NE(got.find("closed MOR_END_OF_RECORD\n"), std::string::npos) << got;
    // The exact rule for the long title must not close the window titled only "Report", which is a
    // part of that title.
    EXPECT_EQ(got.find("closed Report\n"), std::string::npos) << got;

    // A damaged list closes nothing.
    test::writeText(dir.file("close.txt"), runListText(closeListEntry(record("Report", "Yes", "Exact"))) + "%zz\r\n");
    MORCloseOtherApps(dir.file("close.txt").c_str());
    test::waitUntil([] { return false; }, 300);
    // This check of output written so far relies on the 300 ms pause before it.
    EXPECT_EQ(test::readText(out).find("closed Report\n"), std::string::npos) << test::readText(out);
    windows.kill(SIGKILL);
    windows.wait(5000);
}

TEST(MOR002Windows, ForceLevelOneAlsoAsksTheProgramToQuit) {
    test::PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    test::TempDir dir;
    const std::string out = dir.file("windows.out");
    // The window ignores nothing, but its program gets SIGTERM as well.
    test::Child windows = test::spawn({X_WINDOWS_HELPER, "Report Viewer", "Other"}, {}, out);
    ASSERT_TRUE(test::waitUntil([&] { return fs::exists(out) && test::readText(out).find("ready") == 0; }, 10000));
    test::writeText(dir.file("close.txt"), closeListRecord(record("Report Viewer", "Yes", "Exact", 1)));
    MORCloseOtherApps(dir.file("close.txt").c_str());
    // The helper reaches status 0 on its own after the SIGTERM and writes "terminated"; with force
    // level 0 only the window would be closed.
    EXPECT_EQ(windows.wait(5000), 0);
    EXPECT_NE(test::readText(out).find("terminated"), std::string::npos) << test::readText(out);
    // A list file that does not exist still gives 0.
    EXPECT_EQ(MORCloseOtherApps(dir.file("none.txt").c_str()), 0) << "a missing list returns at once";
}

TEST(MOR002Windows, WithoutADisplayNothingIsClosed) {
    test::TempDir dir;
    const char* saved = std::getenv("DISPLAY");
    const std::string previous = saved ? saved : "";
    ::setenv("DISPLAY", ":999", 1);
    test::writeText(dir.file("close.txt"), closeListRecord(record("x", "No", "Partial")));
    EXPECT_EQ(MORCloseOtherApps(dir.file("close.txt").c_str()), 0);
    // DISPLAY is restored, or removed when it was unset before, so later tests see the environment
    // unchanged.
    previous.empty() ? ::unsetenv("DISPLAY") : ::setenv("DISPLAY", previous.c_str(), 1);
}

TEST(MOR002Windows, KelvanesWindowIsFoundShownAndHiddenByItsTitle) {
    test::TempDir dir;
    ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    const std::string appDir = test::binDir(); // the library's own folder
    // With no holder of the title, all three calls find nothing and return 0.
    EXPECT_EQ(MORWinTitleExists(0), 0);
    EXPECT_EQ(MORWinTitleExistsSetTop(0), 0);
    EXPECT_EQ(MORHideWindow(0), 0);
    {
        // Holding the title "Kelvane" in the library's folder, with a listening channel, stands
        // for a running kelvane that the calls can find and message.
        TitleHold title(appDir, "Kelvane");
        ASSERT_TRUE(title.held());
        InstanceChannel channel(appDir);
        ASSERT_TRUE(channel.acquire());
        ASSERT_GE(channel.listen(), 0);
        EXPECT_EQ(MORWinTitleExists(0), 1);
        EXPECT_EQ(MORWinTitleExistsSetTop(0), 1);
        EXPECT_EQ(MORHideWindow(0), 1);
        std::vector<std::string> received;
        test::waitUntil(
            [&] {
                for (auto& line : channel.receive())
                    received.push_back(line);
                return received.size() >= 2;
            },
            5000);
        // The three calls leave exactly these two lines on the channel, in this order.
        EXPECT_EQ(received, (std::vector<std::string>{"2024", "2027"}));
    }
    // The TitleHold ended with the block, so the title is no longer found.
    EXPECT_EQ(MORWinTitleExists(0), 0) << "the title is free once its holder ends";
    ::unsetenv("XDG_RUNTIME_DIR");
}
