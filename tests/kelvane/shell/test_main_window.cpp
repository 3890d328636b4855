// The main window, driven off-screen: start-up, messages, close requests and the operation records.
#include "AppFolder.h"
#include "AppPaths.h"
#include "AppSecrets.h"
#include "MORApolloHelpers.h"
#include "TestSupport.h"
#include "WindowShots.h"
#include "logs/OperationRecords.h"
#include "logs/ui/OperationInformationDialog.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/MessageBoxes.h"
#include "store/AppSettings.h"

#include <QHeaderView>
#include <QMenuBar>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <filesystem>
#include <memory>

using namespace kelvane;
using kelvane::ui::MainWindow;
using kelvane::ui::MessageBoxes;
namespace fs = std::filesystem;

// Each test installs an application folder, loads its secrets and skips the login screen, so
// startup() reaches the main window.
class TestMainWindow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TempDir> m_dir;
    CommandLine m_line;

    // A fixed size gives the screenshot a known name and shape. Null comes back when startup()
    // reports failure, as in the missing-file test.
    std::unique_ptr<MainWindow> started(bool service = false) {
        m_line.serviceMode = service;
        auto window = std::make_unique<MainWindow>(m_line, nullptr);
        window->resize(1024, 768);
        if (!window->startup())
            return nullptr;
        return window;
    }

private slots:
    void init() {
        m_dir = std::make_unique<test::TempDir>();
        m_line = CommandLine{m_dir->file("app"), false, false};
        installAppFolder(m_line.appDir, m_dir->path());
        setAppDir(m_line.appDir);
        loadAppSecrets(AppDir());
        PutSetting("OPTIONS", "SkipLoginScreenWhenStarted", "Y"); // the login has tests of its own
        MessageBoxes::setTestMode(true);
    }
    void cleanup() {
        // The FixedClock of a test is a local that is already destroyed by now, so the pointer to
        // it is dropped before another test reads the clock.
        setClock(nullptr);
        m_dir.reset();
    }

    void startupShowsTheMainWindow() {
        FixedClock clock(EncodeDateTime({1998, 5, 31, 13, 35, 7}));
        setClock(&clock);
        auto window = started();
        QVERIFY(window);
        QVERIFY(window->windowTitle().startsWith(QStringLiteral("Kelvane  --  ")));
        QStringList menus;
        for (QAction* a : window->menuBar()->actions())
            menus << a->text();
        QCOMPARE(menus, (QStringList{"&File", "&Action", "&Administration", "&System Info", "&Options", "&Tools",
                                     "A&nimated Tutorial", "&Help"}));
        // The fixed clock's 13:35:07 shows as "01:35:07 pm", after a month/day/year date.
        QCOMPARE(window->clockText(), QStringLiteral("05/31/1998 01:35:07 pm"));
        auto* grid = window->findChild<QTableView*>(QStringLiteral("ScheduleGrid"));
        QVERIFY(grid);
        QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Next Run"));
        // Startup alone writes exactly one operation record.
        QCOMPARE(ReadOperationRecords().size(), std::size_t(1));
        QCOMPARE(window->schedulerState(), SchedulerState::Normal);

        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        test::saveScreenshot(*window, "main-window-1024x768");
        // The same message twice toggles the window: first it hides, then it shows again.
        window->handleMessage(QStringLiteral("mor-kelvane"));
        QVERIFY(!window->isVisible());
        window->handleMessage(QStringLiteral("mor-kelvane"));
        QVERIFY(window->isVisible());
        // The clock is moved first, so that after message "2028" the label must show 01:36:00 pm
        // rather than the start time.
        clock.set(EncodeDateTime({1998, 5, 31, 13, 36, 0}));
        window->handleMessage(QStringLiteral("2028"));
        QCOMPARE(window->clockText(), QStringLiteral("05/31/1998 01:36:00 pm"));
        // After message "2025", the title's separator reads "**" and the window reports service
        // mode.
        window->handleMessage(QStringLiteral("2025"));
        QVERIFY(window->windowTitle().startsWith(QStringLiteral("Kelvane  **  ")));
        QVERIFY(window->serviceMode());
    }

    void aMissingFileEndsTheStartup() {
        // Without UserIds.dbf, startup() fails and shows one box naming the missing path.
        fs::remove(databaseFile("UserIds.dbf"));
        QVERIFY(!started());
        QCOMPARE(MessageBoxes::shown(), QStringList{QStringLiteral("Kelvane is unable to start for the following "
                                                                   "reason:\nThe following database file is missing:  "
                                                                   "\n") +
                                                    QString::fromStdString(UserIdsPath())});
    }

    void theExitNoticeDecides() {
        auto window = started();
        QVERIFY(window);
        window->show();
        // The queued No refuses the close. Afterward SchedExitConfirm reads "N", and the next
        // close succeeds without another box.
        MessageBoxes::queueAnswer(MessageBoxes::No, false);
        QVERIFY(!window->close());
        QCOMPARE(MessageBoxes::shown(), QStringList{QStringLiteral("Do You Want To Exit Kelvane Now?")});
        QCOMPARE(GetOptions().SchedExitConfirm, std::string("N"));
        QVERIFY2(window->close(), "the next close asks nothing");
        QCOMPARE(MessageBoxes::shown().size(), 1);
        // The start and the exit share one record, and the exit fills its off text.
        const auto rows = ReadOperationRecords();
        QCOMPARE(rows.size(), std::size_t(1));
        QVERIFY(!rows[0].offText.empty());
    }

    void serviceModeClosesOnlyByMessage() {
        {
            TMOR_Apollo handle(ScheduleTablePath(), 3);
            TableOpen(handle);
            handle.table().replaceInteger("REC_NO", 1);
            handle.table().markDeleted();
            TableClose(handle);
        }
        const auto before = fs::file_size(ScheduleTablePath());
        auto window = started(true);
        QVERIFY(window);
        QVERIFY(!window->showAtStart());
        // In service mode a close request is refused without any box; only message "2026" ends it.
        QVERIFY2(!window->close(), "the user cannot close a service");
        QVERIFY2(MessageBoxes::shown().isEmpty(), "and is not told");
        window->handleMessage(QStringLiteral("2026"));
        QVERIFY2(MessageBoxes::shown().isEmpty(), "closed without a question");
        QVERIFY2(!ReadOperationRecords().at(0).offText.empty(), "the end is recorded");
        QVERIFY2(fs::file_size(ScheduleTablePath()) < before, "and the schedule table packed");
    }

    void operationInformationListsTheRuns() {
        FixedClock clock(EncodeDateTime({2026, 12, 13, 8, 0, 0}));
        setClock(&clock);
        // RecordRunStart returns the start time that RecordRunEnd takes. The second run is never
        // ended, so its row's second column stays empty.
        const TDateTime start = RecordRunStart();
        clock.set(EncodeDateTime({2026, 12, 13, 8, 0, 59}));
        RecordRunEnd(start);
        RecordRunStart();
        ui::OperationInformationDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Kelvane Operation Information"));
        QCOMPARE(dialog.grid()->rowCount(), 2);
        // From 08:00:00 to 08:00:59 the first run shows as "59 sec".
        QCOMPARE(dialog.grid()->item(0, 2)->text(), QStringLiteral("59 sec"));
        QCOMPARE(dialog.grid()->item(1, 1)->text(), QString());
        QVERIFY(dialog.grid()->isColumnHidden(5) && dialog.grid()->isColumnHidden(6));
        const QString report = ui::OperationInformationDialog::reportHtml(ReadOperationRecords());
        QVERIFY(report.contains(QStringLiteral("Dommain Or Computer Name")));
        // The report writes the date as "Dec 13, 2026 08:00:00 am", in month-name form with a
        // 12-hour time.
        QVERIFY(report.contains(QStringLiteral("Dec 13, 2026 08:00:00 am")));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
