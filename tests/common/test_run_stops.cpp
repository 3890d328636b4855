// Stopping a run from outside its controller: the held run files and the stop files put beside them.
#include "RunStops.h"
#include "RuntimeDir.h"
#include "TestSupport.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

// Each test gets fresh "app" and "runtime" folders inside its own temp folder, with
// XDG_RUNTIME_DIR pointed at the runtime one. The first test's empty-folder check depends on that
// redirect. m_foreign keeps the descriptors of foreign run files so TearDown can release any that
// are still locked.
class RunStopsTest : public ::testing::Test {
protected:
    // The last argument 1 to setenv overwrites any value the environment already had, so every
    // test sees its own runtime folder.
    void SetUp() override {
        m_app = m_dir.file("app");
        m_runtime = m_dir.file("runtime");
        fs::create_directories(m_app);
        fs::create_directories(m_runtime);
        ::setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    }
    // Slots set to -1 by closeForeign were already closed and are skipped. Unsetting the variable
    // keeps later code from following a temp folder that is about to be removed.
    void TearDown() override {
        for (const int fd : m_foreign)
            if (fd >= 0)
                ::close(fd);
        ::unsetenv("XDG_RUNTIME_DIR");
    }

    // As the tests use it, the false form only names the app's runtime folder. makeRunsFolder
    // calls the true form before it creates "runs".
    std::string runs() const { return runtimeDirFor(m_app, false) + "/runs"; }
    // Run files are named "<item>-<process number>", so item 7 in process 1234 is "7-1234". This
    // is how the tests tell this process's runs from others.
    static std::string ownName(int recNo) { return std::to_string(recNo) + "-" + std::to_string(::getpid()); }
    // A missing runs folder gives an empty set, not an iterator error. This lets the "nothing is
    // created" checks compare against {}.
    std::set<std::string> runFiles() const {
        std::set<std::string> names;
        if (fs::exists(runs()))
            for (const auto& entry : fs::directory_iterator(runs()))
                names.insert(entry.path().filename().string());
        return names;
    }
    // The mkdir result is ignored, so calling this when the folder already exists (EEXIST) is
    // harmless.
    void makeRunsFolder() {
        runtimeDirFor(m_app, true);
        ::mkdir(runs().c_str(), 0700);
    }
    // A run file of another controller; its lock is held until closeForeign, as if that controller died.
    int holdForeign(const std::string& name) {
        // O_CREAT with 0600 makes the file if needed. LOCK_NB makes the lock check fail at once,
        // with no wait, if anything else already holds it.
        makeRunsFolder();
        const int fd = ::open((runs() + "/" + name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        m_foreign.push_back(fd);
        // Returns the slot index rather than the descriptor, so closeForeign can mark exactly that
        // slot as closed.
        return static_cast<int>(m_foreign.size() - 1);
    }
    // Closing the only descriptor drops its flock. The shown tests expect a run file to stop
    // counting as a run once that happens.
    void closeForeign(int which) {
        ::close(m_foreign[which]);
        m_foreign[which] = -1;
    }

    test::TempDir m_dir;
    std::string m_app, m_runtime;
    std::vector<int> m_foreign;
};

} // namespace

// With no run and no folders, asking to stop reaches nobody, and nothing may be created as a side
// effect.
TEST_F(RunStopsTest, WithoutARunNothingIsAskedAndNothingIsCreated) {
    EXPECT_EQ(RequestRunStop(m_app, 7), 0);
    EXPECT_EQ(ActiveRunCount(m_app, 7), 0);
    EXPECT_FALSE(RunStopRequested(m_app, 7));
    EXPECT_TRUE(fs::is_empty(m_runtime)) << "asking leaves no folder behind";
}

TEST_F(RunStopsTest, AHeldRunIsAskedToStopAndLeavesNothingWhenItEnds) {
    {
        // Both holds live only inside this block. Their destructors are what the checks after it
        // rely on.
        ActiveRunHold hold(m_app, 7);
        // A second item in the same process shows that a stop request for item 7 leaves item 17
        // alone.
        ActiveRunHold otherItem(m_app, 17);
        ASSERT_TRUE(hold.held());
        EXPECT_EQ(ActiveRunCount(m_app, 7), 1);
        EXPECT_FALSE(RunStopRequested(m_app, 7));

        EXPECT_EQ(RequestRunStop(m_app, 7), 1);
        EXPECT_TRUE(RunStopRequested(m_app, 7));
        EXPECT_FALSE(RunStopRequested(m_app, 17)) << "only the item asked for";
        // The request adds "<run>.stop" beside the asked run only. Item 17 gets none.
        EXPECT_EQ(runFiles(), (std::set<std::string>{ownName(7), ownName(7) + ".stop", ownName(17)}));
        EXPECT_EQ(RequestRunStop(m_app, 7), 1) << "asking again is harmless";

        // Only moved should own the run now. At the block's end both objects are destroyed, and
        // the folder must still come out empty.
        ActiveRunHold moved = std::move(hold);
        EXPECT_TRUE(moved.held());
        EXPECT_EQ(ActiveRunCount(m_app, 7), 1) << "a moved hold keeps the run";
        EXPECT_TRUE(RunStopRequested(m_app, 7));
    }
    EXPECT_EQ(ActiveRunCount(m_app, 7), 0);
    EXPECT_FALSE(RunStopRequested(m_app, 7));
    EXPECT_EQ(runFiles(), std::set<std::string>{}) << "the run and stop files go with their holds";
    EXPECT_EQ(RequestRunStop(m_app, 7), 0);
    EXPECT_EQ(runFiles(), std::set<std::string>{});
}

// Three candidate files for item 7. One is locked by a foreign descriptor, one is unlocked, and
// one has a non-numeric process part. Only the locked one counts, so the count is 1.
TEST_F(RunStopsTest, OnlyRunFilesWhoseLockIsHeldAreRuns) {
    const int foreign = holdForeign("7-424242");
    test::writeText(runs() + "/7-424243", ""); // left by a controller that died: nobody holds it
    test::writeText(runs() + "/7-x", "");
    EXPECT_EQ(ActiveRunCount(m_app, 7), 1);
    EXPECT_EQ(RequestRunStop(m_app, 7), 1);
    // The stop file is added only beside the locked run. The unlocked and malformed files get
    // none, and none of them is deleted.
    EXPECT_EQ(runFiles(), (std::set<std::string>{"7-424242", "7-424242.stop", "7-424243", "7-x"}));
    // This process looks only for its own stop file, ownName(7) + ".stop", which no request has
    // made.
    EXPECT_FALSE(RunStopRequested(m_app, 7)) << "the request was for another process's run";

    {
        ActiveRunHold own(m_app, 7);
        // This process's own locked run makes two runs, and one request now reaches both.
        EXPECT_EQ(ActiveRunCount(m_app, 7), 2);
        EXPECT_EQ(RequestRunStop(m_app, 7), 2) << "every run of the item is asked";
        EXPECT_TRUE(RunStopRequested(m_app, 7));
    }

    // Closing drops the foreign lock. No controller remains to remove the stop file, so the test
    // removes it by hand.
    closeForeign(foreign); // its controller died
    fs::remove(runs() + "/7-424242.stop");
    EXPECT_EQ(ActiveRunCount(m_app, 7), 0);
    EXPECT_EQ(RequestRunStop(m_app, 7), 0);
    // Once nothing holds a lock, item 7 has no run: nothing counts, nothing is asked, and no new
    // stop file appears.
    EXPECT_EQ(runFiles(), (std::set<std::string>{"7-424242", "7-424243", "7-x"})) << "no stop file for a dead run";
}

// A stop file left under this process's own name, for example by an earlier process with the same
// number, is stale. Making the hold removes it.
TEST_F(RunStopsTest, AStopFileLeftForThisProcessNumberIsRemovedByTheNextHold) {
    makeRunsFolder();
    test::writeText(runs() + "/" + ownName(7) + ".stop", "");
    ASSERT_TRUE(RunStopRequested(m_app, 7));
    ActiveRunHold hold(m_app, 7);
    EXPECT_FALSE(RunStopRequested(m_app, 7)) << "it was never meant for this run";
    EXPECT_EQ(runFiles(), std::set<std::string>{ownName(7)});
}

TEST_F(RunStopsTest, AnUnusableRuntimeFolderRefusesTheHold) {
    // A plain file sits where the runtime folder must go, so the folder cannot be made. The hold's
    // constructor throws, and no stop reads as requested.
    test::writeText(runtimeDirFor(m_app, false), "not a folder");
    EXPECT_THROW({ ActiveRunHold hold(m_app, 7); }, std::runtime_error);
    EXPECT_FALSE(RunStopRequested(m_app, 7));
}
