// The schedule list in the main window: colours, the information panel and the item commands.
#include "AppFolder.h"
#include "AppPaths.h"
#include "AppSecrets.h"
#include "MORApolloHelpers.h"
#include "MainWindowDriver.h"
#include "RunFiles.h"
#include "RunStops.h"
#include "RuntimeDir.h"
#include "ScheduleRows.h"
#include "TestSupport.h"
#include "WindowShots.h"
#include "engine/ItemCommands.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/MessageBoxes.h"
#include "store/AppSettings.h"
#include "store/RestartMarker.h"
#include "store/SchedItemInfo.h"
#include "users/UserRights.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QtTest>
#include <filesystem>
#include <memory>

using namespace kelvane;
using kelvane::ui::MainWindow;
using kelvane::ui::MessageBoxes;
namespace fs = std::filesystem;

namespace {
// Seconds and milliseconds are always zero, and the hour and minute default to midnight.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return EncodeDateTime({y, mo, d, h, mi, 0, 0});
}

// An item of the list, with a description of its own.
void insert(std::int32_t recNo, const std::string& title, void (*adjust)(TSchedRecord&) = nullptr) {
    // Every item gets the description "What item N does" before adjust runs, so adjust may still
    // override it. The duplicate test checks that the copy keeps this text.
    test::insertItem(recNo, title, [&](TSchedRecord& r) {
        r.DESC = "What item " + std::to_string(recNo) + " does";
        if (adjust)
            adjust(r);
    });
}
} // namespace

// Qt Test runs each private slot between init and cleanup, so every test starts with a fresh
// folder and the same five items at 2026-12-13 10:00. Message boxes are in test mode: answers come
// from queueAnswer and the texts shown collect in MessageBoxes::shown().
class TestListWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> m_dir;
    // The clock is owned here so the pointer given to setClock stays valid while the window reads
    // it.
    std::unique_ptr<FixedClock> m_clock;

    // The window is built but not shown. Tests that select with selectEntry and trigger actions
    // directly use this. shown() puts the window on screen for mouse and keyboard tests.
    std::unique_ptr<MainWindow> started() { return test::startMainWindow(m_dir->file("app"), false); }
    // Reads the display text straight from the model. Column 0 holds the title, 1 the schedule and
    // 2 the next run or a state such as SUSPENDED.
    QString cell(MainWindow& w, int row, int column) {
        auto* grid = w.findChild<QTableView*>(QStringLiteral("ScheduleGrid"));
        return grid->model()->index(row, column).data().toString();
    }
    // Only column 0 is read; the row colour is taken to be the background brush of that cell.
    QColor colour(MainWindow& w, int row) {
        auto* grid = w.findChild<QTableView*>(QStringLiteral("ScheduleGrid"));
        return grid->model()->index(row, 0).data(Qt::BackgroundRole).value<QBrush>().color();
    }
    void trigger(MainWindow& w, const char* action) { w.findChild<QAction*>(QString::fromLatin1(action))->trigger(); }

    // As a user: the window on screen, a click on the row of an item, a click on a tool button.
    std::unique_ptr<MainWindow> shown() { return test::startMainWindow(m_dir->file("app"), true); }
    QTableView* grid(MainWindow& w) { return w.findChild<QTableView*>(QStringLiteral("ScheduleGrid")); }
    // List positions count from 1 while model rows count from 0, so entry 1 is row 0.
    int rowOf(MainWindow& w, std::int32_t recNo) { return w.scheduleWidget().scheduleList().FindListEntry(recNo) - 1; }
    // The click lands on the centre of the item's first cell in the viewport, so selection goes
    // through the same mouse path as a user's click.
    void clickItem(MainWindow& w, std::int32_t recNo) {
        QTableView* g = grid(w);
        const QRect cellRect = g->visualRect(g->model()->index(rowOf(w, recNo), 0));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellRect.center());
    }
    // A failed QVERIFY here records the failure and returns from this helper only.
    void clickTool(MainWindow& w, const char* tool) { QVERIFY(test::clickTool(w, tool)); }
    QString panelRecNo(MainWindow& w) { return w.findChild<QLabel*>(QStringLiteral("LabelRecNo"))->text(); }
    bool enabled(MainWindow& w, const char* action) {
        return w.findChild<QAction*>(QString::fromLatin1(action))->isEnabled();
    }

private slots:
    // Items 1 to 5 take rows 0 to 4 in this order, as the checks in showsTheItemsInTheirColours
    // show.
    void init() {
        m_dir = std::make_unique<test::TempDir>();
        test::prepareAppFolder(m_dir->file("app"), m_dir->path());
        m_clock = std::make_unique<FixedClock>(at(2026, 12, 13, 10, 0));
        setClock(m_clock.get());
        MessageBoxes::setTestMode(true);
        insert(1, "Nightly backup");
        // An inactive item is shown yellow with the state SUSPENDED.
        insert(2, "Suspended report", [](TSchedRecord& r) { r.ACTIVE = false; });
        insert(3, "On request", [](TSchedRecord& r) { r.TYP_SC = 65; });
        // Its single date lies before the clock, so the list shows WILL NOT RUN in aqua.
        insert(4, "Old reminder", [](TSchedRecord& r) {
            r.TYP_SC = 0;
            r.O_DT_DT = at(2026, 12, 1, 9);
        });
        // Restarts and a document are what enable End Restarts and Documentation when this item is
        // selected.
        insert(5, "Restarting job", [](TSchedRecord& r) {
            r.RESTARTS = 3;
            r.INCLDTLIST = true;
            r.DOCUMENT = "/usr/share/doc/readme.txt";
        });
    }
    // The global clock is cleared before the folder goes, so nothing still holds a pointer to a
    // clock about to be replaced in the next init.
    void cleanup() {
        setClock(nullptr);
        m_dir.reset();
    }

    // Item 1 runs daily. At 10:00 on the 13th its next run is 09:00 the next day, shown as
    // 12/14/2026 09:00 am.
    void showsTheItemsInTheirColours() {
        auto window = started();
        QVERIFY(window);
        QCOMPARE(cell(*window, 0, 0), QStringLiteral("Nightly backup"));
        QCOMPARE(cell(*window, 0, 1), QStringLiteral("Run Once Every Day"));
        QCOMPARE(cell(*window, 0, 2), QStringLiteral("12/14/2026 09:00 am"));
        QCOMPARE(colour(*window, 0), QColor(Qt::white));
        QCOMPARE(colour(*window, 1), QColor(255, 255, 0));
        QCOMPARE(colour(*window, 2), QColor(0, 255, 0));
        QCOMPARE(colour(*window, 3), QColor(0, 255, 255));
        QCOMPARE(cell(*window, 3, 2), QStringLiteral("WILL NOT RUN"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Positions are counted from 1, so 5 selects the last item before the screenshot is saved.
        window->scheduleWidget().selectEntry(5);
        test::saveScreenshot(*window, "main-window-list");
    }

    // Entry 0 clears the selection, which disables Delete. Item 5 enables End Restarts and
    // Documentation; item 1 has neither restarts nor a document.
    void thePanelFollowsTheSelection() {
        auto window = started();
        window->scheduleWidget().selectEntry(0);
        QVERIFY(!window->findChild<QAction*>(QStringLiteral("DeleteAction"))->isEnabled());
        window->scheduleWidget().selectEntry(5);
        QVERIFY(window->findChild<QAction*>(QStringLiteral("DeleteAction"))->isEnabled());
        QVERIFY(window->findChild<QAction*>(QStringLiteral("EndRestartsAction"))->isEnabled());
        QVERIFY(window->findChild<QAction*>(QStringLiteral("DocumentationAction"))->isEnabled());
        window->scheduleWidget().selectEntry(1);
        QVERIFY(!window->findChild<QAction*>(QStringLiteral("EndRestartsAction"))->isEnabled());
        QVERIFY(!window->findChild<QAction*>(QStringLiteral("DocumentationAction"))->isEnabled());

        // A user with no rights can see another user's item in the list but not its command in any
        // label.
        CurrentUser() = TCurrentUser{"bob", "", {}};
        window->scheduleWidget().selectEntry(1);
        bool shown = false;
        for (auto* label : window->findChildren<QLabel*>())
            shown = shown || label->text() == QStringLiteral("/bin/true");
        QVERIFY2(!shown, "another user's item without the right to view summaries shows no command");
    }

    // SuspendAction works as a toggle: the first trigger clears ACTIVE and shows SUSPENDED in
    // yellow, the second restores the next run and white.
    void suspendAndResume() {
        auto window = started();
        window->scheduleWidget().selectEntry(1);
        trigger(*window, "SuspendAction");
        QCOMPARE(cell(*window, 0, 2), QStringLiteral("SUSPENDED"));
        QCOMPARE(colour(*window, 0), QColor(255, 255, 0));
        TSchedRecord r;
        SchedItemGet(1, r);
        QVERIFY(!r.ACTIVE);
        trigger(*window, "SuspendAction");
        QCOMPARE(cell(*window, 0, 2), QStringLiteral("12/14/2026 09:00 am"));
        QCOMPARE(colour(*window, 0), QColor(Qt::white));
    }

    // With no selection the action is disabled and shows nothing, so deleteSelected is called
    // directly to reach NoSelectionMessage.
    void deleteAsksAndChecksRights() {
        auto window = started();
        window->scheduleWidget().selectEntry(0);
        trigger(*window, "DeleteAction");
        QCOMPARE(MessageBoxes::shown().size(), 0); // disabled without a selection
        window->scheduleWidget().deleteSelected();
        QCOMPARE(MessageBoxes::shown().last(), QString::fromStdString(NoSelectionMessage(ItemCommand::Delete)));

        CurrentUser().rights[LVL_AI_D] = false;
        window->scheduleWidget().selectEntry(3);
        trigger(*window, "DeleteAction");
        QCOMPARE(MessageBoxes::shown().last(),
                 QStringLiteral("Your current access rights do not permit you to delete scheduled items you created"));
        CurrentUser().rights[LVL_AI_D] = true;

        // No keeps the item. Yes deletes it, and item 4 moves up into row 2, leaving four entries.
        MessageBoxes::queueAnswer(MessageBoxes::No);
        trigger(*window, "DeleteAction");
        QVERIFY(SchedItemExists(3));
        MessageBoxes::queueAnswer(MessageBoxes::Yes);
        trigger(*window, "DeleteAction");
        QVERIFY(MessageBoxes::shown().last().startsWith(QStringLiteral("You have requested to delete the currently "
                                                                       "selected scheduled item")));
        QVERIFY(!SchedItemExists(3));
        QCOMPARE(window->scheduleWidget().scheduleList().count(), 4);
        QCOMPARE(cell(*window, 2, 0), QStringLiteral("Old reminder"));
    }

    // The duplicate takes number 6, the next free one, and copies the description.
    void duplicateAndChangesMadeElsewhere() {
        auto window = started();
        window->scheduleWidget().selectEntry(1);
        trigger(*window, "DuplicateAction");
        QCOMPARE(MessageBoxes::shown().last(),
                 QStringLiteral(
                     "Record now duplicated.\n\nOriginal record ID number is 1\nDuplicate Record ID number is 6"));
        QCOMPARE(window->scheduleWidget().scheduleList().count(), 6);
        TSchedRecord copy;
        SchedItemGet(6, copy);
        QCOMPARE(copy.DESC, std::string("What item 1 does"));

        insert(7, "Added by kelvanectl");
        // Changes made by another program reach the window only through these messages: the
        // refresh adds item 7, and the delete notice drops item 2 so FindListEntry returns -1.
        window->handleMessage(QString::fromStdString(RefreshMessage(108, 7)));
        QCOMPARE(window->scheduleWidget().scheduleList().count(), 7);
        SchedItemDelete(2);
        window->handleMessage(QString::fromStdString(DeletedMessage(2)));
        QCOMPARE(window->scheduleWidget().scheduleList().FindListEntry(2), -1);
    }

    void thePanelAndTheCommandsFollowTheClickedRow() {
        auto window = shown();
        QVERIFY(window);
        clickItem(*window, 5);
        QCOMPARE(panelRecNo(*window), QStringLiteral("5"));
        QVERIFY(enabled(*window, "EndRestartsAction"));
        QVERIFY(enabled(*window, "DocumentationAction"));
        clickItem(*window, 1);
        // Keyboard moves update the panel too: Down goes from item 1 to item 2, Ctrl+End to the
        // last row, item 5.
        QCOMPARE(panelRecNo(*window), QStringLiteral("1")); // at once, not the row selected before
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("LabelCommand"))->text(), QStringLiteral("/bin/true"));
        QVERIFY(!enabled(*window, "EndRestartsAction"));
        QVERIFY(!enabled(*window, "DocumentationAction"));
        QTest::keyClick(grid(*window), Qt::Key_Down);
        QCOMPARE(panelRecNo(*window), QStringLiteral("2"));
        QTest::keyClick(grid(*window), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(panelRecNo(*window), QStringLiteral("5"));
        QVERIFY(enabled(*window, "EndRestartsAction"));

        // The command acts on the clicked row.
        clickItem(*window, 2);
        // Item 2 was inactive, so the toggle resumes it. Item 5, selected just before, stays
        // active, which shows the command used the clicked row.
        clickTool(*window, "ToolSuspend");
        TSchedRecord r;
        SchedItemGet(2, r);
        QVERIFY(r.ACTIVE);
        SchedItemGet(5, r);
        QVERIFY(r.ACTIVE);
    }

    // While the question is open, item 1 goes and item 6 is added, so item 3 moves from row 2 to
    // row 1. A delete going by row index would then hit row 2, now item 4, so it must use the
    // record number confirmed. Exactly items 2, 4, 5 and 6 must remain.
    void deleteActsOnTheItemConfirmedWhileTheListChanged() {
        auto window = shown();
        QVERIFY(window);
        clickItem(*window, 3);
        // While the question is open, kelvanectl deletes item 1 and adds item 6: item 3 moves up a row.
        MessageBoxes::whileNextBoxIsOpen([&] {
            SchedItemDelete(1);
            window->handleMessage(QString::fromStdString(DeletedMessage(1)));
            insert(6, "Added meanwhile");
            window->handleMessage(QString::fromStdString(RefreshMessage(108, 6)));
        });
        MessageBoxes::queueAnswer(MessageBoxes::Yes);
        clickTool(*window, "ToolDelete");
        QVERIFY(!SchedItemExists(3));
        for (std::int32_t kept : {2, 4, 5, 6})
            QVERIFY(SchedItemExists(kept));
        QCOMPARE(window->scheduleWidget().scheduleList().FindListEntry(3), -1);
        QCOMPARE(window->scheduleWidget().scheduleList().count(), 4);
    }

    void endRestartsActsOnTheItemConfirmed() {
        auto window = shown();
        QVERIFY(window);
        // The marker gives End Restarts something to remove. The list change during the question
        // must not move the command off item 5.
        CreateRestartMarker(5);
        clickItem(*window, 5);
        MessageBoxes::whileNextBoxIsOpen([&] {
            SchedItemDelete(1);
            window->handleMessage(QString::fromStdString(DeletedMessage(1)));
        });
        clickTool(*window, "ToolEndRestarts");
        QCOMPARE(MessageBoxes::shown().last(), QString::fromLatin1(kRestartsEnded));
        QVERIFY(!RestartMarkerExists(5));
    }

    // The fixtures build item 1's last result. The execution log and status file give "exit 3" at
    // the start time, and TTL_EXECS 4 with TTL_GOOD 3 give "(3 of 4 runs good)".
    void stopRunEndsTheProgramOfTheClickedItemAndThePanelShowsItsLastResult() {
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(m_dir->path()));
        // Item 1 ran four times, the last one failing, and is running again: a process holds its run the way
        // a controller does, and ends when asked to stop.
        TSchedRecord r;
        SchedItemGet(1, r);
        const std::string log = runfiles::executionLog(AppDir(), 1);
        std::array<std::string, 24> start{};
        start[1] = "1_SRID-2026-12-13_09-00-00";
        start[2] = "Dec 13, 2026 09:00:00 am";
        start[9] = "1";
        test::writeText(log, executionLogStartPart(start) +
                                 executionLogEndPart({"Dec 13, 2026 09:00:02 am", "FALSE", "FALSE", "0", "2"}));
        fs::create_directories(runfiles::launchResultsFolder(log));
        test::writeText(runfiles::launchResultsFolder(log) + "/1_SRID-2026-12-13_09-00-00_1.status",
                        launchStatusText("exit 3", 0));
        // The totals are written straight into the schedule table with an edit, replace and commit
        // sequence on the item's row.
        TMOR_Apollo handle(ScheduleTablePath(), 0);
        TableOpen(handle);
        SeekItemRow(handle.table(), 1);
        handle.table().edit();
        handle.table().replaceInteger("TTL_EXECS", 4);
        handle.table().replaceInteger("TTL_GOOD", 3);
        handle.table().replaceLogical("TRACK_ITEM", true);
        handle.table().commit();
        TableClose(handle);

        const QString runs = QString::fromStdString(runtimeDirFor(AppDir()) + "/runs");
        QVERIFY(QDir().mkpath(runs));
        const QString held = runs + QStringLiteral("/1-424242");
        QProcess controller;
        // flock holds the file runs/1-424242 while the shell loops. The loop ends only once
        // "<held>.stop" exists ($0 is the held path) or the process is killed.
        controller.start(QStringLiteral("flock"),
                         {held, QStringLiteral("sh"), QStringLiteral("-c"),
                          QStringLiteral("while [ ! -e \"$0.stop\" ]; do sleep 0.05; done"), held});
        QVERIFY(controller.waitForStarted());
        // QTRY_COMPARE retries because flock may not hold the file yet when the process reports it
        // has started.
        QTRY_COMPARE(ActiveRunCount(AppDir(), 1), 1);

        auto window = shown();
        QVERIFY(window);
        clickItem(*window, 2);
        QVERIFY(!enabled(*window, "StopRunAction")); // item 2 is not running
        clickItem(*window, 1);
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("LabelLastResult"))->text(),
                 QStringLiteral("exit 3 at Dec 13, 2026 09:00:00 am (3 of 4 runs good)"));
        QVERIFY(enabled(*window, "StopRunAction"));
        test::saveScreenshot(*window, "main_window_running_item");
        // Locking the window disables both the Stop Run action and the panel's button; unlocking
        // restores them.
        window->setMainWindowLocked(true);
        QVERIFY(!enabled(*window, "StopRunAction")); // a locked window stops nothing
        QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("ButtonStopRun"))->isEnabled());
        window->setMainWindowLocked(false);
        QVERIFY(enabled(*window, "StopRunAction"));

        // A No leaves the process running. A Yes must end it within 5000 ms, report the stop,
        // disable the action and write the request to the operations log.
        MessageBoxes::queueAnswer(MessageBoxes::No);
        clickTool(*window, "ToolStopRun");
        QCOMPARE(controller.state(), QProcess::Running); // not stopped without a Yes
        MessageBoxes::queueAnswer(MessageBoxes::Yes);
        clickTool(*window, "ToolStopRun");
        QVERIFY(controller.waitForFinished(5000));
        QCOMPARE(MessageBoxes::shown().last(), QStringLiteral("The run of item 1 was stopped."));
        QVERIFY(!enabled(*window, "StopRunAction"));
        QVERIFY(test::readText(OpLogPath()).find("Item 1: 1 run asked to stop by user Administrator") !=
                std::string::npos);
        qunsetenv("XDG_RUNTIME_DIR");
    }

    // KELVANE_LOCK_TIMEOUT_MS of 200 ms keeps each command's wait for the locked table short.
    void commandsOnALockedTableSayWhyAndKeepTheList() {
        qputenv("KELVANE_LOCK_TIMEOUT_MS", "200");
        auto window = shown();
        QVERIFY(window);
        clickItem(*window, 1);
        // Another program holds the table of schedules for as long as the commands run.
        QProcess holder;
        // -o: the lock stays with flock itself, so that killing it frees the table.
        holder.start(QStringLiteral("flock"), {QStringLiteral("-o"), QString::fromStdString(ScheduleTablePath()),
                                               QStringLiteral("-c"), QStringLiteral("echo held; exec sleep 60")});
        // The "held" line is printed only after flock has the lock, so the commands below cannot
        // run before the table is locked.
        QVERIFY(holder.waitForReadyRead(5000));
        const QString before = cell(*window, 0, 2);

        // A failed suspend shows one message and leaves the row's text and colour as they were.
        clickTool(*window, "ToolSuspend");
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QVERIFY2(MessageBoxes::shown().last().startsWith(
                     QStringLiteral("The scheduled item could not be suspended: Table is locked by another program")),
                 qPrintable(MessageBoxes::shown().last()));
        QCOMPARE(cell(*window, 0, 2), before);
        QCOMPARE(colour(*window, 0), QColor(Qt::white));

        MessageBoxes::queueAnswer(MessageBoxes::Yes);
        clickTool(*window, "ToolDelete");
        // Three messages: the failed suspend, the delete question, and the failed delete.
        QCOMPARE(MessageBoxes::shown().size(), 3); // the question, then one message
        QVERIFY(MessageBoxes::shown().last().startsWith(QStringLiteral("The scheduled item could not be deleted: ")));
        QCOMPARE(window->scheduleWidget().scheduleList().count(), 5);
        QCOMPARE(cell(*window, 0, 0), QStringLiteral("Nightly backup")); // the row stays where it was

        clickTool(*window, "ToolDup");
        QVERIFY(
            MessageBoxes::shown().last().startsWith(QStringLiteral("The scheduled item could not be duplicated: ")));
        QCOMPARE(window->scheduleWidget().scheduleList().count(), 5);
        holder.kill();
        holder.waitForFinished();
        qunsetenv("KELVANE_LOCK_TIMEOUT_MS");

        // With the holder killed and the short timeout gone, the same command succeeds. rowOf
        // finds item 1's current row.
        clickTool(*window, "ToolSuspend");
        QCOMPARE(cell(*window, rowOf(*window, 1), 2), QStringLiteral("SUSPENDED"));
    }

    // Resuming recomputes the colour from the item's state. Item 4 has no run left, so it returns
    // to aqua and WILL NOT RUN.
    void aResumedRowTakesTheColourOfItsState() {
        auto window = shown();
        QVERIFY(window);
        clickItem(*window, 4); // a reminder whose one run has passed: WILL NOT RUN, aqua
        QCOMPARE(colour(*window, rowOf(*window, 4)), QColor(0, 255, 255));
        clickTool(*window, "ToolSuspend");
        QCOMPARE(colour(*window, rowOf(*window, 4)), QColor(255, 255, 0));
        clickTool(*window, "ToolSuspend");
        QCOMPARE(cell(*window, rowOf(*window, 4), 2), QStringLiteral("WILL NOT RUN"));
        QCOMPARE(colour(*window, rowOf(*window, 4)), QColor(0, 255, 255)); // not a forced white
    }

    // Items 6 up to kMaxItems fill the list exactly, so no warning shows yet.
    void aDuplicateBeyondTheLastPlaceWarnsAtOnce() {
        for (std::int32_t n = 6; n <= ScheduleList::kMaxItems; ++n)
            insert(n, "Item " + std::to_string(n));
        auto window = shown();
        QVERIFY(window);
        QCOMPARE(window->scheduleWidget().scheduleList().count(), ScheduleList::kMaxItems);
        QVERIFY(!window->findChild<QWidget*>(QStringLiteral("WarningPanel"))->isVisible());
        clickItem(*window, 1);
        clickTool(*window, "ToolDup");
        // The duplicate is stored as number kMaxItems + 1, but the list keeps its first kMaxItems
        // entries and the warning panel counts the one left out.
        QVERIFY(SchedItemExists(ScheduleList::kMaxItems + 1));
        QCOMPARE(window->scheduleWidget().scheduleList().count(), ScheduleList::kMaxItems);
        // The first items by the order stay.
        QCOMPARE(window->scheduleWidget().scheduleList().entry(ScheduleList::kMaxItems).recNo, ScheduleList::kMaxItems);
        QVERIFY(window->findChild<QWidget*>(QStringLiteral("WarningPanel"))->isVisible());
        QVERIFY(window->findChild<QLabel*>(QStringLiteral("WarningText"))
                    ->text()
                    .contains(QStringLiteral("1 further item(s) are not shown")));
    }

    // Each stored sort value lies outside its range, so the whole sort reads as SortSettings{},
    // and the list still loads all five items in their default order.
    void storedSortSettingsOutOfRangeAreReadAsTheirDefaults() {
        test::writeText(ConfigIniPath(), "[MAIN SCREEN SORT]\r\nDISPLAY OF PROPERTIES SORTED=99\r\n"
                                         "SUSPENDED POSITION=7\r\nRUN OPEN BY USER POSITION=-1\r\n");
        auto window = shown();
        QVERIFY(window);
        QCOMPARE(window->scheduleWidget().scheduleList().sort, SortSettings{});
        QCOMPARE(window->scheduleWidget().scheduleList().count(), 5);
        QCOMPARE(cell(*window, 0, 0), QStringLiteral("Nightly backup"));
    }

    // Without a restart marker End Restarts reports kRestartsNotEnded; with one it removes the
    // marker and reports kRestartsEnded.
    void endRestarts() {
        auto window = started();
        window->scheduleWidget().selectEntry(5);
        trigger(*window, "EndRestartsAction");
        QCOMPARE(MessageBoxes::shown().last(), QString::fromLatin1(kRestartsNotEnded));
        CreateRestartMarker(5);
        trigger(*window, "EndRestartsAction");
        QCOMPARE(MessageBoxes::shown().last(), QString::fromLatin1(kRestartsEnded));
        QVERIFY(!RestartMarkerExists(5));
    }
};

// QTEST_MAIN supplies main, creating the application object and running every private slot. The
// .moc include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestListWindow)
#include "test_list_window.moc"
