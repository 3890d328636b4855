// The Options and Sort dialogs, and the Hints switch, with their effects on the main window.
#include "AppFolder.h"
#include "AppPaths.h"
#include "AppSecrets.h"
#include "MORApolloHelpers.h"
#include "ScheduleRows.h"
#include "TestSupport.h"
#include "WidgetDriver.h"
#include "WindowShots.h"
#include "settings/DisplayFormats.h"
#include "settings/ui/OptionsDialog.h"
#include "settings/ui/SortOptionsDialog.h"
#include "shell/ShellRules.h"
#include "shell/ui/Hints.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/MessageBoxes.h"
#include "store/AppSettings.h"
#include "store/SchedRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolTip>
#include <QtTest>
#include <filesystem>
#include <memory>

using namespace kelvane;
using namespace kelvane::ui;
namespace fs = std::filesystem;

namespace {

// A daily item at that hour.
void insert(std::int32_t recNo, const std::string& title, int hour) {
    // Sets the item's daily time to the hour given; the hours 10, 12 and 9 make the sort by hour
    // differ from both the insertion order and the alphabetical order.
    test::insertItem(recNo, title, [hour](TSchedRecord& r) { r.O_DAY_TM = EncodeTime(hour, 0); });
}

// findChild returns null when no child has that name; the tests use the result without checking
// it.
QCheckBox* box(QWidget& w, const char* name) {
    return w.findChild<QCheckBox*>(name);
}

} // namespace

class TestSettingsWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> m_dir;
    std::unique_ptr<FixedClock> m_clock;

    // Returns null when startup fails, so callers check the window before they use it.
    std::unique_ptr<MainWindow> started() {
        auto window = std::make_unique<MainWindow>(CommandLine{AppDir(), false, false}, nullptr);
        return window->startup() ? std::move(window) : nullptr;
    }
    QStringList titles(MainWindow& w) {
        QStringList list;
        // The schedule list's entries are numbered from 1 up to count().
        for (int i = 1; i <= w.scheduleWidget().scheduleList().count(); ++i)
            list << QString::fromStdString(w.scheduleWidget().scheduleList().entry(i).title);
        return list;
    }

private slots:
    void init() {
        m_dir = std::make_unique<test::TempDir>();
        // Each test gets a fresh app folder and config home, so settings and startup entries from
        // one test never reach another.
        installAppFolder(m_dir->file("app"), m_dir->path());
        setAppDir(m_dir->file("app"));
        loadAppSecrets(AppDir());
        // Startup entries are written under XDG_CONFIG_HOME, so pointing it at the temp folder
        // keeps them out of the real user's config.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(m_dir->file("config")));
        m_clock = std::make_unique<FixedClock>(EncodeDateTime({2026, 12, 13, 8, 0, 0, 0}));
        setClock(m_clock.get());
        // Message boxes are recorded instead of shown, which lets tests read them through
        // MessageBoxes::shown().
        MessageBoxes::setTestMode(true);
        // Skips the login screen so the main window starts without waiting for input.
        PutSetting("OPTIONS", "SkipLoginScreenWhenStarted", "Y");
        PutSetting("OPTIONS", "L234I", "Administrator");
    }
    void cleanup() {
        setClock(nullptr);
        // Display formats are global, so they are reset here after a test changes them.
        SetDisplayFormats(3, 3);
        m_dir.reset();
    }

    void optionsRoundTrip() {
        std::string exitConfirm = "Y";
        OptionsDialog dialog(exitConfirm);
        QCOMPARE(dialog.findChild<QTabWidget*>()->currentIndex(), 1); // "PC Startup Settings"
        QCOMPARE(dialog.form(), OptionsFormFrom(GetOptions()));

        // Checking startInStealth also leaves skipLogin checked, and unchecking skipLogin clears
        // startInStealth: stealth start needs the login screen skipped.
        box(dialog, "startInStealth")->setChecked(true);
        QVERIFY(box(dialog, "skipLogin")->isChecked());
        box(dialog, "skipLogin")->setChecked(false);
        QVERIFY(!box(dialog, "startInStealth")->isChecked());
        box(dialog, "startInStealth")->setChecked(true);
        box(dialog, "startMinimized")->setChecked(true);
        box(dialog, "startLocked")->setChecked(true);
        box(dialog, "exitConfirm")->setChecked(false);
        box(dialog, "runAtStartup")->setChecked(true);
        dialog.findChild<QComboBox*>("nextRunFormat")->setCurrentIndex(9);
        dialog.findChild<QComboBox*>("clockFormat")->setCurrentIndex(11);
        test::saveScreenshot(dialog, "options-dialog");
        dialog.findChild<QPushButton*>("ok")->click();

        // The dialog writes the exit confirmation back through the string it was given, as "N"
        // once the box is unchecked.
        QCOMPARE(exitConfirm, std::string("N"));
        const TRecSchedOptions stored = GetOptions();
        QCOMPARE(stored.StartInStealth, std::string("Y"));
        QCOMPARE(stored.SkipLoginScreenWhenStarted, std::string("Y"));
        QCOMPARE(stored.StartSchedMinimized, std::string("Y"));
        QCOMPARE(stored.StartSchedInLockedMode, std::string("Y"));
        QCOMPARE(stored.SchedExitConfirm, std::string("N"));
        // The startup option is stored as "TRUE" or "FALSE", while the other switches use "Y" or
        // "N".
        QCOMPARE(stored.SchedulerRunAtPCStartup, std::string("TRUE"));
        QCOMPARE(stored.NextRunDisplayOption, 9);
        QCOMPARE(stored.DateAndClockDisplayOption, 11);
        QCOMPARE(stored.L234I, CurrentUser().userId);
        QCOMPARE(CurrentDisplayFormats().nextRun, NextRunFormat(9));
        // OK also creates the real startup entry, not just the stored option.
        QVERIFY(AutostartEntryExists(AppDir()));

        std::string again = "N";
        OptionsDialog reopened(again);
        QCOMPARE(reopened.form(), OptionsFormFrom(stored));
        box(reopened, "runAtStartup")->setChecked(false);
        reopened.findChild<QPushButton*>("ok")->click();
        QVERIFY(!AutostartEntryExists(AppDir()));

        // Cancel saves nothing.
        OptionsDialog cancelled(again);
        box(cancelled, "startLocked")->setChecked(false);
        cancelled.reject();
        QCOMPARE(GetOptions().StartSchedInLockedMode, std::string("Y"));
    }

    void runNoticesAreChosenOnTheirOwnPage() {
        std::string exitConfirm = "Y";
        OptionsDialog dialog(exitConfirm);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        test::clickTab(dialog, QStringLiteral("Run Notices"));
        auto* notify = test::child<QCheckBox>(dialog, "notifyRunProblems");
        // The notice switch is off until the user turns it on.
        QVERIFY(!notify->isChecked()); // off until the user asks for them
        test::click(notify);
        test::saveScreenshot(dialog, "options-run-notices");
        test::click(test::child<QPushButton>(dialog, "ok"));
        QCOMPARE(GetOptions().NotifyRunProblems, std::string("Y"));

        OptionsDialog reopened(exitConfirm);
        reopened.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reopened));
        test::clickTab(reopened, QStringLiteral("Run Notices"));
        QVERIFY(test::child<QCheckBox>(reopened, "notifyRunProblems")->isChecked());
        test::click(test::child<QCheckBox>(reopened, "notifyRunProblems"));
        test::click(test::child<QPushButton>(reopened, "ok"));
        QCOMPARE(GetOptions().NotifyRunProblems, std::string("N"));
    }

    void theEmptyClockEntryFallsBackToTheDefaultFormat() {
        auto window = started();
        QVERIFY(window);
        // The action opens the dialog modally, so this callback runs inside the dialog's loop, and
        // the checks after trigger() run only once OK has closed it.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* clock = dialog->findChild<QComboBox*>("clockFormat");
            // Fifteen clock formats; index 14 is the last one, the empty entry, which maps to the
            // default format checked below.
            QCOMPARE(clock->count(), 15);
            clock->setCurrentIndex(14);
            dialog->findChild<QPushButton*>("ok")->click();
        });
        window->findChild<QAction*>("OptionsAction")->trigger();
        QCOMPARE(GetOptions().DateAndClockDisplayOption, 14);
        QCOMPARE(CurrentDisplayFormats().dateClock, std::string("ddd, mmm d, yyyy hh:mm am/pm"));
        QCOMPARE(window->clockText(), QStringLiteral("Sun, Dec 13, 2026 08:00 am"));
    }

    void aStartUpEntryThatCannotBeWrittenIsReported() {
        // A file where the autostart folder should be makes writing the entry fail.
        fs::create_directories(m_dir->file("config"));
        test::writeText(m_dir->file("config/autostart"), "not a folder");
        std::string exitConfirm = "Y";
        OptionsDialog dialog(exitConfirm);
        box(dialog, "runAtStartup")->setChecked(true);
        dialog.findChild<QPushButton*>("ok")->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QVERIFY(MessageBoxes::shown().first().startsWith("Kelvane could not be set to start when the PC starts up"));
        // The option tells the truth: there is no entry.
        QCOMPARE(GetOptions().SchedulerRunAtPCStartup, std::string("FALSE"));
    }

    void theStartUpOptionFollowsTheRealEntry() {
        // Stored TRUE, but nothing starts Kelvane with the PC: the dialog shows it unchecked.
        PutSetting("OPTIONS", "SchedulerRunAtPCStartup", "TRUE");
        {
            std::string exitConfirm = "Y";
            OptionsDialog dialog(exitConfirm);
            // The box shows whether the entry really exists, and opening the dialog also corrects
            // the stored option to match.
            QVERIFY(!box(dialog, "runAtStartup")->isChecked());
        }
        QCOMPARE(GetOptions().SchedulerRunAtPCStartup, std::string("FALSE"));
        QVERIFY(SetRunAtPCStartup(AppDir(), true)); // as made by an earlier start, say
        std::string exitConfirm = "Y";
        OptionsDialog dialog(exitConfirm);
        QVERIFY(box(dialog, "runAtStartup")->isChecked());
        QCOMPARE(GetOptions().SchedulerRunAtPCStartup, std::string("TRUE"));
    }

    void theSortDialogAppliesAndStaysOpen() {
        insert(1, "charlie", 10);
        insert(2, "alpha", 12);
        insert(3, "bravo", 9);
        auto window = started();
        QCOMPARE(titles(*window), (QStringList{"charlie", "alpha", "bravo"}));

        const std::string config = ConfigIniPath();
        const std::string before = test::readText(config);
        // The dialog starts from the list's current sort, and each Apply passes the new settings
        // to the window.
        SortOptionsDialog dialog(window->scheduleWidget().scheduleList().sort,
                                 [&](const SortSettings& s) { window->scheduleWidget().applySortSettings(s); });
        dialog.show();
        QVERIFY(dialog.findChild<QRadioButton*>("order1")->isChecked());
        dialog.findChild<QPushButton*>("apply")->click();
        // An Apply that changes nothing leaves the config file byte for byte as it was.
        QCOMPARE(test::readText(config), before); // nothing changed, nothing written

        dialog.findChild<QRadioButton*>("order2")->setChecked(true);
        dialog.findChild<QPushButton*>("apply")->click();
        // Apply keeps the dialog open, unlike OK.
        QVERIFY(dialog.isVisible());
        QCOMPARE(titles(*window), (QStringList{"alpha", "bravo", "charlie"}));
        dialog.findChild<QRadioButton*>("order5")->setChecked(true);
        dialog.findChild<QRadioButton*>("direction2")->setChecked(true);
        dialog.findChild<QRadioButton*>("suspended2")->setChecked(true);
        dialog.findChild<QRadioButton*>("willNotRun1")->setChecked(true);
        dialog.findChild<QRadioButton*>("byRequest2")->setChecked(true);
        dialog.findChild<QPushButton*>("apply")->click();
        QCOMPARE(titles(*window), (QStringList{"alpha", "charlie", "bravo"})); // by hour, descending
        const SortSettings stored = LoadSortSettings(config);
        // Order 5, direction 2 stored as false, suspended 2, will-not-run 1 and by-request 2, each
        // matching the button chosen above.
        QCOMPARE(stored, (SortSettings{5, false, 2, 1, 2}));
        test::saveScreenshot(dialog, "sort-dialog");

        // Close without Apply changes nothing.
        dialog.findChild<QRadioButton*>("order3")->setChecked(true);
        dialog.findChild<QPushButton*>("close")->click();
        QCOMPARE(LoadSortSettings(config), stored);
    }

    void hintsSwitchForTheWholeApplication() {
        auto window = started();
        QVERIFY(HintsShown());
        // The action switches hints off for the whole application and tells the user so.
        window->findChild<QAction*>("ToolHints")->trigger();
        QCOMPARE(MessageBoxes::shown().last(), QString::fromLatin1(kHintsOffMessage));
        QVERIFY(!HintsShown());
        QWidget widget;
        widget.setToolTip("tip");
        widget.show();
        (void)QTest::qWaitForWindowExposed(&widget);
        // Sends the widget a tooltip event and reads the text that ends up shown; with hints off
        // it stays empty.
        auto hover = [&] {
            QHelpEvent event(QEvent::ToolTip, QPoint(1, 1), widget.mapToGlobal(QPoint(1, 1)));
            QApplication::sendEvent(&widget, &event);
            return QToolTip::text();
        };
        QCOMPARE(hover(), QString());
        window->findChild<QAction*>("ToolHints")->trigger();
        QCOMPARE(MessageBoxes::shown().last(), QString::fromLatin1(kHintsOnMessage));
        QVERIFY(HintsShown());
        QCOMPARE(hover(), QStringLiteral("tip"));
        // Hides the tooltip so it does not stay up into later tests.
        QToolTip::hideText();
    }
};

QTEST_MAIN(TestSettingsWindows)
#include "test_settings_windows.moc"
