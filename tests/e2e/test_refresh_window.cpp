// A running main window learns at once of what kelvanectl changes.
#include "AppFolder.h"
#include "AppPaths.h"
#include "AppSecrets.h"
#include "InstanceChannel.h"
#include "Processes.h"
#include "TestSupport.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/MessageBoxes.h"
#include "store/AppSettings.h"

#include <QTableView>
#include <QtTest>
#include <memory>

using namespace kelvane;

class TestRefreshWindow : public QObject {
    Q_OBJECT

private slots:
    // The window is started on a new application folder with an empty schedule. kelvanectl then
    // adds an item and suspends it in separate processes, and each change must show in the window
    // within 1000 ms, with no action in the window.
    void anItemAddedByKelvanectlAppearsWithinASecond() {
        test::TempDir dir;
        const std::string app = dir.file("app");
        installAppFolder(app, test::binDir());
        setAppDir(app);
        loadAppSecrets(app);
        PutSetting("OPTIONS", "SkipLoginScreenWhenStarted", "Y"); // the login has tests of its own
        ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
        ui::MessageBoxes::setTestMode(true);
        // The instance channel must be acquired before the window is built, and the window is
        // given it.
        InstanceChannel channel(app);
        QVERIFY(channel.acquire());
        ui::MainWindow window(CommandLine{app, false, false}, &channel);
        QVERIFY(window.startup());
        QCOMPARE(window.scheduleWidget().scheduleList().count(), 0);

        // The item is due daily at 23:59, so the grid's time column can be checked in 12-hour
        // form.
        test::writeText(dir.file("item.ini"), "[ITEM]\nTITLE=Added from the command line\nCOMMAND=/bin/true\n"
                                              "O_DAY_TM=23:59\n");
        test::Child ctl = test::spawn({app + "/kelvanectl", "--user", "Administrator", "add", dir.file("item.ini")},
                                      {"XDG_RUNTIME_DIR=" + dir.path()});
        QCOMPARE(ctl.wait(10000), 0);
        // QTRY_COMPARE_WITH_TIMEOUT polls until the list holds one item or 1000 ms pass.
        QTRY_COMPARE_WITH_TIMEOUT(window.scheduleWidget().scheduleList().count(), 1, 1000);
        auto* grid = window.findChild<QTableView*>(QStringLiteral("ScheduleGrid"));
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("Added from the command line"));
        QVERIFY(grid->model()->index(0, 2).data().toString().endsWith(QStringLiteral("11:59 pm")));

        test::Child suspend = test::spawn({app + "/kelvanectl", "--user", "Administrator", "suspend", "1"},
                                          {"XDG_RUNTIME_DIR=" + dir.path()});
        QCOMPARE(suspend.wait(10000), 0);
        // After the suspend, column 2 changes from the next run time to SUSPENDED.
        QTRY_COMPARE_WITH_TIMEOUT(grid->model()->index(0, 2).data().toString(), QStringLiteral("SUSPENDED"), 1000);
        ::unsetenv("XDG_RUNTIME_DIR");
    }
};

// QTEST_MAIN provides main. The included moc file is needed because the Q_OBJECT class is declared
// in this source file.
QTEST_MAIN(TestRefreshWindow)
#include "test_refresh_window.moc"
