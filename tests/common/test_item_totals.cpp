// The totals of an item as each tracked launch counts itself.
#include "AppFixture.h"
#include "AppPaths.h"
#include "Processes.h"
#include "ItemTotals.h"
#include "dbf/DbfTable.h"
#include "store/SchedItemInfo.h"

#include <cstdlib>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelvane;

namespace {

// read fetches the stored row for a record number through SchedItemGet, so each check sees what
// the table now holds.
class ItemTotalsTest : public test::AppFolderTest {
protected:
    TSchedRecord read(std::int32_t recNo) {
        TSchedRecord record;
        SchedItemGet(recNo, record);
        return record;
    }
};

// The largest value a 32-bit total can hold; the saturation test starts its totals here.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

} // namespace

TEST_F(ItemTotalsTest, ALaunchCountsAsGoodOrAsAnErrorAndSetsTheLastRun) {
    // The totals start from nonzero values so each launch is seen to add one rather than reset
    // them, and TTL_MISSED at 9 must come through unchanged.
    TSchedRecord item = makeItem(5, "Counted");
    item.TTL_EXECS = 4;
    item.TTL_GOOD = 2;
    item.TTL_ERRS = 1;
    item.TTL_MISSED = 9;
    item.LST_RUN_DT = EncodeDateTime({2026, 1, 1, 9, 0, 0, 0});
    // The neighbours at record numbers 4 and 6 check that counting writes only record 5.
    insertItem(makeItem(4, "Before"));
    insertItem(item);
    insertItem(makeItem(6, "After"));
    const TSchedRecord before = read(4), after = read(6);

    struct Step {
        bool good;
        TDateTime started;
        std::int32_t execs, goodCount, errors;
    };
    // Each step lists the totals expected after it. The good launch takes execs from 4 to 5 and
    // good from 2 to 3. The failed one then takes execs to 6 and errors from 1 to 2, leaving good
    // at 3.
    const Step steps[] = {
        {true, EncodeDateTime({2026, 12, 13, 9, 0, 0, 0}), 5, 3, 1},
        {false, EncodeDateTime({2026, 12, 13, 9, 0, 5, 0}), 6, 3, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.good ? "good" : "failed");
        CountTrackedLaunch(5, s.good, s.started);
        TSchedRecord counted = read(5);
        // The stored last-run time is compared within 1e-7 rather than exactly.
        EXPECT_NEAR(counted.LST_RUN_DT, s.started, 1e-7);
        item.TTL_EXECS = s.execs;
        item.TTL_GOOD = s.goodCount;
        item.TTL_ERRS = s.errors;
        // Copying the stored time into the expected record lets the whole-record comparison prove
        // no other field moved.
        item.LST_RUN_DT = counted.LST_RUN_DT;
        EXPECT_EQ(counted, item) << "nothing else of the item changes";
    }
    EXPECT_EQ(read(4), before);
    EXPECT_EQ(read(6), after);
}

// Totals saturate instead of wrapping. A total at kMax stays at kMax, and TTL_GOOD at kMax - 1
// reaches kMax after the one good launch.
TEST_F(ItemTotalsTest, ACountAtItsLargestValueStaysThere) {
    TSchedRecord item = makeItem(5, "Busy");
    item.TTL_EXECS = kMax;
    item.TTL_GOOD = kMax - 1;
    item.TTL_ERRS = kMax;
    insertItem(item);
    CountTrackedLaunch(5, true, EncodeDateTime({2026, 12, 13, 9, 0, 0, 0}));
    CountTrackedLaunch(5, false, EncodeDateTime({2026, 12, 13, 9, 0, 5, 0}));
    const TSchedRecord counted = read(5);
    EXPECT_EQ(counted.TTL_EXECS, kMax);
    EXPECT_EQ(counted.TTL_GOOD, kMax);
    EXPECT_EQ(counted.TTL_ERRS, kMax);
}

TEST_F(ItemTotalsTest, AnItemThatIsGoneCountsNothing) {
    insertItem(makeItem(1, "One"));
    // Record number 0 is stored as a row yet is not an item. Counting for 0, or for 9, which has
    // no row, must leave the table byte for byte the same.
    insertItem(makeItem(0, "Not an item"));
    const std::string table = dump(ScheduleTablePath());
    CountTrackedLaunch(9, true, EncodeDateTime({2026, 12, 13, 9, 0, 0, 0}));
    CountTrackedLaunch(0, false, EncodeDateTime({2026, 12, 13, 9, 0, 0, 0}));
    EXPECT_EQ(dump(ScheduleTablePath()), table);
}

TEST_F(ItemTotalsTest, ATableThatCannotBeWrittenThrowsAndStaysAsItWas) {
    insertItem(makeItem(5, "Locked out"));
    const std::string table = dump(ScheduleTablePath());
    {
        test::LockHolder held(ScheduleTablePath()); // another writer holds the table
        // While the lock is held, counting throws, and the unchanged dump afterwards shows it
        // wrote nothing partial.
        EXPECT_ANY_THROW(CountTrackedLaunch(5, true, EncodeDateTime({2026, 12, 13, 9, 0, 0, 0})));
    }
    EXPECT_EQ(dump(ScheduleTablePath()), table);
}

TEST_F(ItemTotalsTest, LaunchesCountedByTwoProcessesAtOnceAreAllCounted) {
    insertItem(makeItem(5, "Shared"));
    constexpr int kEach = 20;
    std::vector<pid_t> children;
    for (int writer = 0; writer < 2; ++writer) {
        // Each writer is a separate process, so no launch is lost only if the table's locking
        // works across processes. Twenty good launches from one child and twenty failed ones from
        // the other must give 40 executions.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A child reports only through its exit status: 1 if counting threw, else 0. _exit
            // ends the forked copy without running the test framework's teardown or atexit
            // handlers inherited from the parent.
            try {
                for (int i = 0; i < kEach; ++i)
                    CountTrackedLaunch(5, writer == 0, EncodeDateTime({2026, 12, 13, 9, 0, i, 0}));
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that threw shows here as an exit status of 1, before the totals are read.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const TSchedRecord counted = read(5);
    EXPECT_EQ(counted.TTL_EXECS, 2 * kEach);
    EXPECT_EQ(counted.TTL_GOOD, kEach);
    EXPECT_EQ(counted.TTL_ERRS, kEach);
}
