// kelvane as a real process: one instance per folder, messages, orderly and abrupt ends.
#include "AppPaths.h"
#include "InstanceChannel.h"
#include "KelvaneRuns.h"
#include "MORApolloHelpers.h"
#include "PrivateMount.h"
#include "RuntimeDir.h"
#include "logs/OperationRecords.h"

#include <csignal>
#include <filesystem>
#include <unistd.h>

using namespace kelvane;
namespace fs = std::filesystem;

// Fixture that starts kelvane as a real process on the prepared programs folder, one child per
// call, all writing their output to the same kelvane.log.
class ShellProcessTest : public test::ProgramsFolderTest {
protected:
    void SetUp() override {
        ProgramsFolderTest::SetUp();
        // Offscreen lets kelvane start without a display, and XDG_RUNTIME_DIR under the test's
        // folder keeps its runtime folder and instance channel inside the test.
        m_env = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + m_dir.path()};
    }
    test::Child start(const std::string& service) {
        // The service flag goes through as given; tests pass "Y" or "N".
        return test::spawn({m_app + "/kelvane", "/D:" + m_app, "/S:" + service}, m_env, m_dir.file("kelvane.log"));
    }
    // True only while a running instance accepts a message on the channel, so tests poll it to
    // learn that a start has finished and, after an end, that nobody answers any more.
    bool listening() { return InstanceChannel::send(m_app, "2028"); }

    // Everything under the folder, to see that nothing was touched: the content of the data files, the size
    // and time of the large program files (reading those whole would only cost memory).
    std::string snapshot() {
        std::string all;
        // Walks the whole folder; anything that is not a regular file adds nothing to the
        // snapshot.
        for (const auto& e : fs::recursive_directory_iterator(m_app)) {
            // The running scheduler's own record of its last check changes every minute, whoever else starts.
            if (!e.is_regular_file() || e.path().filename() == "LastDueCheck.txt")
                continue;
            // Read once and used both in the line and for the cut-off below.
            const auto size = e.file_size();
            all += e.path().string() + " " + std::to_string(size) + " " +
                   std::to_string(e.last_write_time().time_since_epoch().count()) + "\n";
            // 1u << 20 is 1 MiB: files of that size or more are represented by their size and
            // write time only.
            if (size < (1u << 20))
                all += test::readText(e.path().string());
        }
        return all;
    }

    std::vector<std::string> m_env;
};

TEST_F(ShellProcessTest, ASecondStartTouchesNothingAndEnds) {
    test::Child first = start("Y");
    ASSERT_TRUE(test::waitUntil([&] { return listening(); }, 20000)) << test::readText(m_dir.file("kelvane.log"));
    // Taken only once the first instance listens, so its own start-up writes are not counted as
    // changes.
    const std::string before = snapshot();
    test::Child second = start("N");
    // A plain start meeting the running instance ends with status 0.
    EXPECT_EQ(second.wait(10000), 0);
    // A service start meets the running one: it fails, and the running window is left as it is.
    test::Child service = start("Y");
    EXPECT_EQ(service.wait(10000), 1);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(first.running());
    // Ends the first instance so the test does not leave it running.
    ASSERT_TRUE(InstanceChannel::send(m_app, "2026"));
    EXPECT_EQ(first.wait(20000), 0);
}

TEST_F(ShellProcessTest, Message2026EndsAServiceInOrder) {
    {
        // Puts a deleted row with REC_NO 4 in the schedule table; the smaller file checked at the
        // end shows that the orderly end removed it.
        TMOR_Apollo handle(ScheduleTablePath(), 3);
        TableOpen(handle);
        handle.table().replaceInteger("REC_NO", 4);
        handle.table().markDeleted();
        TableClose(handle);
    }
    // Measured before kelvane starts, with the deleted row still in the file.
    const auto sizeBefore = fs::file_size(ScheduleTablePath());
    test::Child kelvane = start("Y");
    ASSERT_TRUE(test::waitUntil([&] { return listening(); }, 20000)) << test::readText(m_dir.file("kelvane.log"));
    ASSERT_TRUE(InstanceChannel::send(m_app, "2026"));
    EXPECT_EQ(kelvane.wait(20000), 0);
    const auto rows = ReadOperationRecords();
    // One start and one orderly end give exactly one operation record, with its end text and
    // elapsed time filled in.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].offText.empty());
    EXPECT_FALSE(rows[0].elapsed.empty());
    EXPECT_LT(fs::file_size(ScheduleTablePath()), sizeBefore);
    EXPECT_FALSE(listening());
}

TEST_F(ShellProcessTest, AKilledRunLeavesItsRecordWithoutAnEnd) {
    {
        // The inner block destroys this child before the second start.
        test::Child kelvane = start("Y");
        ASSERT_TRUE(test::waitUntil([&] { return listening(); }, 20000));
        kelvane.kill(SIGKILL);
        // The status is not checked: a process killed by SIGKILL cannot end in order.
        kelvane.wait(5000);
    }
    test::Child again = start("Y");
    ASSERT_TRUE(test::waitUntil([&] { return listening(); }, 20000)) << "the lock died with the killed process";
    ASSERT_TRUE(InstanceChannel::send(m_app, "2026"));
    EXPECT_EQ(again.wait(20000), 0);
    const auto rows = ReadOperationRecords();
    // The killed run's record comes first and has neither end text nor end value; the orderly
    // run's record comes second and is complete.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].offText, "");
    EXPECT_EQ(rows[0].off, 0);
    EXPECT_FALSE(rows[1].offText.empty());
}

TEST_F(ShellProcessTest, SignalsEndKelvaneAsMessage2026Does) {
    int round = 0;
    // The same folder serves every round, so each orderly end adds one record and the expected
    // count grows with round.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        test::Child kelvane = start("Y");
        ASSERT_TRUE(test::waitUntil([&] { return listening(); }, 20000)) << test::readText(m_dir.file("kelvane.log"));
        kelvane.kill(sig);
        EXPECT_EQ(kelvane.wait(20000), 0) << "an orderly end";
        const auto rows = ReadOperationRecords();
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(++round));
        EXPECT_FALSE(rows.back().offText.empty()) << "the end is recorded";
        EXPECT_FALSE(listening());
    }
}

TEST_F(ShellProcessTest, WithoutADisplayStartUpFailuresAreToldOnStandardErrorAndEndTheProgram) {
    // Removing this database file is what makes start-up fail with the missing-file message.
    fs::remove(databaseFile("AppsToClose.dbf"));
    test::Child kelvane = start("N"); // not even a service: there is no display to show a box on
    EXPECT_EQ(kelvane.wait(20000), 1) << "nobody waits for an answer";
    const std::string err = test::readText(m_dir.file("kelvane.log"));
    EXPECT_NE(err.find("The following database file is missing:"), std::string::npos) << err;
    EXPECT_NE(test::readText(OpLogPath()).find("The following database file is missing:"), std::string::npos);
    // A new acquire succeeds only when the failed start no longer holds the lock.
    EXPECT_TRUE(InstanceChannel(m_app).acquire()) << "the single-instance lock was released";
}

TEST_F(ShellProcessTest, ARuntimeFolderOfAnotherUserEndsTheStartWithAMessage) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    const std::string folder = runtimeDirFor(m_app);
    // Gives the runtime folder to another user id; kelvane must refuse it and end with status 1.
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    test::Child kelvane = start("Y");
    EXPECT_EQ(kelvane.wait(20000), 1);
    const std::string err = test::readText(m_dir.file("kelvane.log"));
    EXPECT_NE(err.find("does not belong to this user"), std::string::npos) << err;
    ::chown(folder.c_str(), 0, 0);
}

TEST_F(ShellProcessTest, FoldersOtherUsersCouldPrepareBeforehandDoNotStopKelvane) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    // The name of the runtime folder once made in /tmp, taken first by another user. The test's own mount
    // namespace keeps the machine's /tmp as it is.
    const std::string oldName = "/tmp/kelvane-runtime-" + std::to_string(::geteuid());
    ::mkdir(oldName.c_str(), 0700);
    // A private tmpfs is mounted over the old folder name so the changes of owner and mode below
    // stay inside the test's mount namespace.
    test::PrivateTmpfs taken(oldName, 64, false);
    if (!taken.ok())
        GTEST_SKIP() << taken.why();
    // The folder now belongs to another user, as if that user had created it before kelvane.
    ASSERT_EQ(::chown(oldName.c_str(), 65534, 65534), 0);
    ::chmod(oldName.c_str(), 0755);
    // A session folder another user holds.
    const std::string held = m_dir.file("held");
    ASSERT_EQ(::mkdir(held.c_str(), 0755), 0);
    ASSERT_EQ(::chown(held.c_str(), 65534, 65534), 0);
    const std::string home = m_dir.file("home");
    fs::create_directories(home);
    test::ScopedVariable homeEnvironment("HOME", home.c_str());
    // Two rounds: the empty string removes XDG_RUNTIME_DIR, and the held folder sets it to a
    // folder of another user; either way the runtime folder must move under HOME.
    for (const std::string& session : {std::string(), held}) {
        SCOPED_TRACE(session.empty() ? "without XDG_RUNTIME_DIR" : "with another user's XDG_RUNTIME_DIR");
        session.empty() ? ::unsetenv("XDG_RUNTIME_DIR") : ::setenv("XDG_RUNTIME_DIR", session.c_str(), 1);
        // rfind at position 0 tests the prefix only.
        EXPECT_EQ(runtimeDirFor(m_app).rfind(home + "/.cache/kelvane/run/kelvane-", 0), 0u);
        // Unlike start(), no XDG_RUNTIME_DIR is passed here; the variable is the one just set or
        // removed in the test's own environment.
        test::Child kelvane = test::spawn({m_app + "/kelvane", "/D:" + m_app, "/S:Y"}, {"QT_QPA_PLATFORM=offscreen"},
                                          m_dir.file("kelvane.log"));
        ASSERT_TRUE(test::waitUntil([&] { return listening(); }, 20000)) << test::readText(m_dir.file("kelvane.log"));
        // Ends kelvane through kelvanectl, which must find the same fallback runtime folder to
        // reach the instance.
        test::Child post = test::spawn({m_app + "/kelvanectl", "--appdir", m_app, "post", "2026"});
        EXPECT_EQ(post.wait(20000), 0);
        EXPECT_EQ(kelvane.wait(20000), 0);
    }
}
