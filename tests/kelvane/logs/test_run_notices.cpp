// Telling the user of a run that went wrong: the notice of a launch, its one line, the notification
// command, and where the notice goes.
#include "AppFixture.h"
#include "AppPaths.h"
#include "Processes.h"
#include "RunFiles.h"
#include "logs/LaunchResults.h"
#include "logs/RunNotices.h"
#include "store/AppSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <unistd.h>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

// Group run ID of item 7; launch names are built from it plus a suffix such as "_1".
const std::string kId = "7_SRID-2026-12-13_09-00-00";

class RunNoticesTest : public test::AppFolderTest {
protected:
    // Unsets the variables recordNotices sets, so a later test does not send notices to the
    // recorder.
    void TearDown() override {
        ::unsetenv("KELVANE_NOTIFY_COMMAND");
        ::unsetenv("KELVANE_RECORDER_LOG");
        AppFolderTest::TearDown();
    }
    std::string results() const { return runfiles::launchResultsFolder(runfiles::executionLog(m_app, 7)); }
    // Writes the status file of the launch `name` into item 7's results folder, overwriting it if
    // it exists, so one name can take each case in turn.
    void writeStatus(const std::string& name, const std::string& status) {
        fs::create_directories(results());
        test::writeText(results() + "/" + name + kLaunchStatusSuffix, launchStatusText(status, 12));
    }
    // The notification command becomes the recorder, which writes each call into the file returned.
    std::string recordNotices() {
        // Falls back to "tests/tools" after recording the failure, so the test still runs without
        // the variable.
        const char* tools = std::getenv("KELVANE_TEST_TOOLS");
        EXPECT_TRUE(tools) << "the tests run with KELVANE_TEST_TOOLS";
        const std::string log = m_dir.file("notify.log");
        ::setenv("KELVANE_NOTIFY_COMMAND", (std::string(tools ? tools : "tests/tools") + "/record-command").c_str(), 1);
        ::setenv("KELVANE_RECORDER_LOG", log.c_str(), 1);
        return log;
    }
    // What `action` writes to standard error.
    std::string standardError(const std::function<void()>& action) {
        const std::string path = m_dir.file("stderr.txt");
        std::fflush(stderr);
        const int saved = ::dup(2);
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(file, 2);
        ::close(file);
        action();
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        return test::readText(path);
    }
};

} // namespace

// The same launch name takes each status in turn. "exit 0", "stopped" and an unparsable text give
// no notice; each other status gives a summary ending and a text its body must contain.
TEST_F(RunNoticesTest, AFailedLaunchGivesANoticeAndAGoodOrStoppedOneNone) {
    insertItem(makeItem(7, "Nightly backup"));
    struct Case {
        const char* status;
        const char* ending; // of the summary; nullptr: no notice
        const char* inBody;
    };
    const Case cases[] = {
        {"exit 0", nullptr, nullptr},
        {"stopped", nullptr, nullptr},
        {"not a status", nullptr, nullptr},
        {"exit 3", "failed", "exit 3"},
        {"signal 9 (SIGKILL)", "failed", "signal 9 (SIGKILL)"},
        {"unknown", "failed", "unknown"},
        {"timed out", "timed out", "time limit"},
        {"not started", "could not be started", "could not be started"},
    };
    const std::string name = kId + "_1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        writeStatus(name, c.status);
        const std::optional<RunNotice> notice = LaunchProblemNotice(7, name);
        if (!c.ending) {
            EXPECT_FALSE(notice.has_value());
            continue;
        }
        ASSERT_TRUE(notice.has_value());
        EXPECT_EQ(notice->summary, std::string("Kelvane: a run of \"Nightly backup\" (item 7) ") + c.ending);
        EXPECT_NE(notice->body.find(c.inBody), std::string::npos) << notice->body;
    }
    writeStatus(name, "exit 3");
    EXPECT_NE(LaunchProblemNotice(7, name).value().body.find("kelvanectl logs 7"), std::string::npos)
        << "a failure says where its output is";

    // A name with the "_0-2" suffix is reported as a program of the simple list rather than as a
    // run.
    writeStatus(kId + "_0-2", "exit 1");
    const auto listed = LaunchProblemNotice(7, kId + "_0-2");
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->summary, "Kelvane: a program of the simple list of \"Nightly backup\" (item 7) failed");

    // No status file was written for "_2", so there is no notice.
    EXPECT_FALSE(LaunchProblemNotice(7, kId + "_2").has_value()) << "nothing recorded";
    // A name that would lead out of the results folder reads nothing there.
    test::writeText(m_app + "/ExecLogs/escaped.status", launchStatusText("exit 3", 0));
    for (const std::string bad : {"../escaped", "", ".", ".."})
        EXPECT_FALSE(LaunchProblemNotice(7, bad).has_value()) << bad;
}

TEST_F(RunNoticesTest, AStopRequestedByTheUserIsAStatusOfItsOwnAndNoFailure) {
    // The second line "output 5" of the status text gives outputBytes 5.
    const LaunchStatus stopped = ParseLaunchStatus("stopped\noutput 5\n");
    EXPECT_EQ(stopped.kind, LaunchStatus::Kind::Stopped);
    EXPECT_EQ(stopped.text, "stopped");
    EXPECT_EQ(stopped.outputBytes, 5);
    EXPECT_FALSE(IsFailedLaunch(stopped));
    EXPECT_FALSE(IsFailedLaunch(LaunchStatus{})) << "no status is no launch";
    EXPECT_TRUE(IsFailedLaunch(ParseLaunchStatus("exit 1\n")));
    writeStatus(kId + "_1", "stopped");
    EXPECT_EQ(ReadLaunchStatus(runfiles::executionLog(m_app, 7), kId + "_1").kind, LaunchStatus::Kind::Stopped);
}

TEST_F(RunNoticesTest, TheLineIsOneLineWhateverTheTitleHolds) {
    // Each control character becomes one space: "\n" gives one space, and "\r\x7f" gives the two
    // spaces after "lines". The tab in the body becomes a space, and summary and body are joined
    // by ": ".
    const RunNotice notice{"Kelvane: a run of \"Two\nlines\r\x7f\" (item 7) failed", "It ended\twith exit 3."};
    EXPECT_EQ(RunNoticeLine(notice), "Kelvane: a run of \"Two lines  \" (item 7) failed: It ended with exit 3.");
}

TEST_F(RunNoticesTest, TheCommandEndsItsOptionsBeforeTheTextsAndEscapesTheBody) {
    // An unset or empty variable gives notify-send. A configured value is split into words, with
    // quotes keeping "/opt/my tools/notify" whole. The fixed options, "--" and the unescaped
    // summary follow. The body is escaped, and its newline becomes a space.
    const RunNotice notice{"-rf & <b>", "a & b <i>x</i>\nnext"};
    const std::vector<std::string> texts = {"--app-name=Kelvane", "--icon=dialog-error", "--", "-rf & <b>",
                                            "a &amp; b &lt;i&gt;x&lt;/i&gt; next"};
    struct Case {
        const char* configured; // nullptr: not set
        std::vector<std::string> program;
    };
    const Case cases[] = {
        {nullptr, {"notify-send"}},
        {"", {"notify-send"}},
        {"\"/opt/my tools/notify\" --urgency=critical", {"/opt/my tools/notify", "--urgency=critical"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured ? c.configured : "(not set)");
        if (c.configured)
            ::setenv("KELVANE_NOTIFY_COMMAND", c.configured, 1);
        else
            ::unsetenv("KELVANE_NOTIFY_COMMAND");
        std::vector<std::string> expected = c.program;
        expected.insert(expected.end(), texts.begin(), texts.end());
        EXPECT_EQ(RunNoticeCommand(notice), expected);
    }
}

TEST_F(RunNoticesTest, TheNoticeGoesOutOnlyWithTheOptionAndThere) {
    const std::string log = recordNotices();
    const RunNotice off{"Kelvane: off", "not sent"};
    const RunNotice service{"Kelvane: service", "to the journal"};
    const RunNotice desktop{"Kelvane: a run of \"<x>\" (item 7) failed", "It ended with exit 3 & more."};

    // Without the NotifyRunProblems option, neither mode writes to stderr or runs the command.
    EXPECT_EQ(standardError([&] {
                  SendRunNotice(off, false);
                  SendRunNotice(off, true);
              }),
              "")
        << "the option is off by default";

    PutSetting("OPTIONS", "NotifyRunProblems", "Y");
    // In service mode the notice is written as one line to stderr and the command is not run. The
    // desktop notice runs the command.
    EXPECT_EQ(standardError([&] { SendRunNotice(service, true); }), RunNoticeLine(service) + "\n");
    SendRunNotice(desktop, false);
    // The command runs apart from this process: its record appears when it has run.
    ASSERT_TRUE(test::waitUntil(
        [&] { return fs::exists(log) && !test::readText(log).empty() && test::readText(log).back() == '\n'; }, 10000));
    EXPECT_EQ(test::readText(log), "record-command [--app-name=Kelvane] [--icon=dialog-error] [--] [Kelvane: a run "
                                   "of \"<x>\" (item 7) failed] [It ended with exit 3 &amp; more.]\n")
        << "neither the notices without the option nor the one of service mode ran the command";

    ::setenv("KELVANE_NOTIFY_COMMAND", "/no/such/notifier", 1);
    SendRunNotice(desktop, false);
    EXPECT_NE(test::readText(OpLogPath()).find("/no/such/notifier could not be started"), std::string::npos);
}

namespace {

// What a notification server shows of a body: its markup read, entities replaced.
std::string bodyAsShown(std::string body) {
    // Replaces "&amp;" last, so one level of escaping is undone: "&amp;lt;" becomes "&lt;" and not
    // "<". The search goes on from at + 1, past the text just put in.
    for (const auto& [entity, c] : {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&amp;", "&"}})
        for (std::size_t at = body.find(entity); at != std::string::npos; at = body.find(entity, at + 1))
            body.replace(at, std::string(entity).size(), c);
    return body;
}

} // namespace

TEST_F(RunNoticesTest, ATitleIsToldAsTypedThroughTheNotificationCommand) {
    const std::string log = recordNotices();
    PutSetting("OPTIONS", "NotifyRunProblems", "Y");
    const std::string titles[] = {"<b>bold</b>", "<img src=\"file:///etc/passwd\">", "&amp;",
                                  "<a href=\"http://example.org\">click</a>", "Fish & chips > 2 < 3"};
    std::size_t told = 0;
    // Each title is sent in turn. The wait lasts until the recorder log holds told + 1 lines, and
    // then the newest line is checked.
    for (const std::string& title : titles) {
        SCOPED_TRACE(title);
        // The summary is plain text by the notification protocol: it goes as typed, never escaped (a server
        // would show "&lt;b&gt;"). The body is markup: what it shows is what was meant.
        LaunchCheckReport report;
        report.reasons = {"the command " + title + " was not found"};
        const RunNotice notice = AvoidedRunNotice(7, title, report);
        const std::string summary = "Kelvane: a run of \"" + title + "\" (item 7) was avoided";
        EXPECT_EQ(notice.summary, summary);
        SendRunNotice(notice, false);
        ASSERT_TRUE(test::waitUntil(
            [&] {
                const std::string text = test::readTextIfAny(log);
                return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) == told + 1;
            },
            10000));
        ++told;
        const std::string all = test::readText(log);
        // Searching back from size - 2 skips the final newline and finds the end of the line
        // before, or npos when there is just one line.
        const std::size_t previousEnd = all.rfind('\n', all.size() - 2);
        const std::string line = all.substr(previousEnd == std::string::npos ? 0 : previousEnd + 1);
        const std::string head = "record-command [--app-name=Kelvane] [--icon=dialog-error] [--] [" + summary + "] [";
        ASSERT_EQ(line.rfind(head, 0), 0u) << line;
        ASSERT_EQ(line.substr(line.size() - 2), "]\n");
        // The body is what lies between the head and the closing "]\n".
        const std::string body = line.substr(head.size(), line.size() - head.size() - 2);
        EXPECT_EQ(body.find('<'), std::string::npos) << "no markup of the user's reaches the server: " << body;
        EXPECT_EQ(bodyAsShown(body), "It was not started: the command " + title + " was not found.");
    }
}

// Item 7 is admitted at t0 and held at 1 s and 59 s. Item 8 is admitted at 2 s, because each item
// has its own minute. At 61 s item 7 is admitted again and its body counts the 2 held back. At 125
// s nothing was held, so the body is unchanged.
TEST(RunNoticeThrottle, OneNoticeAnItemAMinuteAndTheNextSaysHowManyWereHeldBack) {
    RunNoticeThrottle throttle;
    const auto t0 = RunNoticeThrottle::Clock::now();
    const RunNotice notice{"Kelvane: a run of \"Job\" (item 7) failed", "It ended with exit 3."};
    ASSERT_TRUE(throttle.admit(7, notice, t0));
    EXPECT_FALSE(throttle.admit(7, notice, t0 + std::chrono::seconds(1)));
    EXPECT_FALSE(throttle.admit(7, notice, t0 + std::chrono::seconds(59)));
    EXPECT_TRUE(throttle.admit(8, notice, t0 + std::chrono::seconds(2))) << "each item has its own minute";
    const auto next = throttle.admit(7, notice, t0 + std::chrono::seconds(61));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->body, "It ended with exit 3.  2 more notices of this item in the minute before were not shown.");
    EXPECT_EQ(next->summary, notice.summary);
    const auto after = throttle.admit(7, notice, t0 + std::chrono::seconds(125));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->body, notice.body) << "nothing was held back since";
}
