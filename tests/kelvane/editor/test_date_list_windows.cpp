// The date-list builders and their libraries, driven with clicks and keys.
#include "AppFolder.h"
#include "AppPaths.h"
#include "AppSecrets.h"
#include "MainWindowDriver.h"
#include "ScheduleRows.h"
#include "TestSupport.h"
#include "WidgetDriver.h"
#include "WindowShots.h"
#include "editor/DateListBuilder.h"
#include "editor/ItemSave.h"
#include "editor/ui/DateListBuilderDialog.h"
#include "editor/ui/ItemEditor.h"
#include "shell/ui/MessageBoxes.h"
#include "store/AppSettings.h"
#include "store/SchedItemInfo.h"
#include "users/UserRights.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace kelvane;
using namespace kelvane::ui;

namespace {

using test::child;
using test::choose;
using test::click;
using test::clickTab;
using test::stepDate;
using test::whileOpen;

} // namespace

// Each test runs on a fresh app folder, with the clock fixed at 2026-12-13 10:00, message boxes
// recorded instead of shown, and one schedule item with id 1.
class TestDateListWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> m_dir;
    // init installs this clock through setClock. cleanup clears the global pointer before the
    // folder goes, and the next init replaces the clock.
    std::unique_ptr<FixedClock> m_clock;

private slots:
    void init() {
        m_dir = std::make_unique<test::TempDir>();
        test::prepareAppFolder(m_dir->file("app"), m_dir->path());
        m_clock = std::make_unique<FixedClock>(EncodeDateTime({2026, 12, 13, 10, 0, 0, 0}));
        setClock(m_clock.get());
        MessageBoxes::setTestMode(true);
        test::insertScheduleRow(test::newItem(1, "Daily", Now()));
    }
    void cleanup() {
        setClock(nullptr);
        m_dir.reset();
    }

    // 2027-01-01 to 2029-03-10 is 365 + 366 + 69 = 800 days. The builder keeps 730 of them and
    // shows the limit message once.
    void theExcludeBuilderKeepsItsLimitsAndTheOneYearCheck() {
        DateListBuilderDialog builder(DateListKind::Exclude, 1, EditorMode::Edit);
        builder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&builder));
        // 800 days: 730 are added and the limit is said once.
        stepDate(child<QDateEdit>(builder, "DateFrom"), 2027, 1, 1);
        stepDate(child<QDateEdit>(builder, "DateTo"), 2029, 3, 10);
        click(child(builder, "ButtonAddRange"));
        QCOMPARE(builder.count(), std::size_t(730));
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::shown().last(), QString::fromLatin1(kDateListFullMessage));
        // The answer is queued before the click, so the confirmation that Delete All asks for is
        // answered Yes.
        MessageBoxes::queueAnswer(MessageBoxes::Yes);
        click(child(builder, "ButtonDeleteAll"));
        QCOMPARE(builder.count(), std::size_t(0));

        // Twelve whole months block the whole year.
        clickTab(builder, QStringLiteral("Entire Month"));
        // The combo indexes 0 to 11 add the twelve months in order, so list row 11 is December.
        for (int month = 0; month < 12; ++month) {
            choose(child<QComboBox>(builder, "ComboBoxWholeMonth"), month);
            click(child(builder, "ButtonAddWholeMonth"));
        }
        // The save is refused with the one-year message, and the builder stays open.
        click(child(builder, "ButtonSaveList"));
        QCOMPARE(MessageBoxes::shown().last(), QString::fromLatin1(kOneYearMessage));
        QVERIFY(builder.isVisible());
        test::saveScreenshot(builder, "dates-to-exclude-builder");

        // Without December, and a description on the first line.
        auto* list = child<QListWidget>(builder, "ListDates");
        // Deleting December leaves December free, and the next save passes the check.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(11)).center());
        MessageBoxes::queueAnswer(MessageBoxes::Yes);
        click(child(builder, "ButtonDeleteSelected"));
        QCOMPARE(builder.count(), std::size_t(11));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QTest::keyClicks(child(builder, "EditDescription"), QStringLiteral("Winter break"));
        click(child(builder, "ButtonApplyDescription"));
        // The list row shows the description after "  >  ".
        QVERIFY(list->item(0)->text().endsWith(QStringLiteral("  >  Winter break")));
        click(child(builder, "ButtonSaveList"));
        QVERIFY(!builder.isVisible());
        // The save wrote to item 1's exclude rows, in list order.
        const auto stored = LoadItemDates(DateListKind::Exclude, 1);
        QCOMPARE(stored.size(), std::size_t(11));
        QCOMPARE(stored.front().description, std::string("Winter break"));
    }

    void libraryListsAreSavedReplacedAndLoaded() {
        DateListBuilderDialog builder(DateListKind::Exclude, 1, EditorMode::Edit);
        builder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&builder));
        clickTab(builder, QStringLiteral("Month, Day Only"));
        // Month index 11 with day index 24 adds one entry. Index 1 with day index 28 is refused
        // with kFebruary29Message, and the count stays 1.
        choose(child<QComboBox>(builder, "ComboBoxMonth"), 11);
        choose(child<QComboBox>(builder, "ComboBoxDay"), 24);
        click(child(builder, "ButtonAddMonthDay"));
        choose(child<QComboBox>(builder, "ComboBoxMonth"), 1);
        choose(child<QComboBox>(builder, "ComboBoxDay"), 28);
        click(child(builder, "ButtonAddMonthDay"));
        QCOMPARE(MessageBoxes::shown().last(), QString::fromLatin1(kFebruary29Message));
        QCOMPARE(builder.count(), std::size_t(1));

        clickTab(builder, QStringLiteral("Date Library"));
        std::int32_t firstId = 0;
        // Both rounds save under the same name. The second gets the "already exits." message and
        // answers Yes from the queue, and the library then holds one list.
        for (int round = 0; round < 2; ++round)
            whileOpen(
                [&](QDialog& d) {
                    QTest::keyClicks(child(d, "EditName"), QStringLiteral("Holidays"));
                    if (round == 1) {
                        MessageBoxes::queueAnswer(MessageBoxes::Yes);
                        test::saveScreenshot(d, "dates-library-save");
                    }
                    click(child(d, "ButtonSave"));
                    QVERIFY(!d.isVisible());
                },
                [&] { click(child(builder, "ButtonSaveToLibrary")); });
        QVERIFY(MessageBoxes::shown().last().contains(QStringLiteral("already exits.")));
        const auto lists = LibraryLists(DateListKind::Exclude);
        QCOMPARE(lists.size(), std::size_t(1));
        firstId = lists.front().listId;
        QVERIFY(firstId > 0);

        // The list is emptied, then the library's only title is loaded, which restores the one
        // entry.
        MessageBoxes::queueAnswer(MessageBoxes::Yes);
        click(child(builder, "ButtonDeleteAll"));
        whileOpen(
            [&](QDialog& d) {
                auto* titles = child<QListWidget>(d, "ListTitles");
                QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                                  titles->visualItemRect(titles->item(0)).center());
                test::saveScreenshot(d, "dates-library-load");
                click(child(d, "ButtonLoad"));
            },
            [&] { click(child(builder, "ButtonLoadFromLibrary")); });
        QCOMPARE(builder.count(), std::size_t(1));
    }

    // The exclude builder is opened from the item editor. One single date is added and saved, and
    // the editor's Save then sets EXCLDTLIST on the row.
    void theEditorsExcludeButtonAndTheMainWindowsBrowse() {
        auto window = test::startMainWindow(m_dir->file("app"), true);
        QVERIFY(window);
        window->scheduleWidget().selectEntry(1);
        whileOpen(
            [&](QDialog& editor) {
                clickTab(editor, QStringLiteral("Scheduled Times"));
                whileOpen(
                    [&](QDialog& builder) {
                        click(child(builder, "ButtonAddSingle"));
                        click(child(builder, "ButtonSaveList"));
                        QVERIFY(!builder.isVisible());
                    },
                    [&] { click(child(editor, "ButtonExcludeDates")); });
                QCOMPARE(child<QLabel>(editor, "IndicatorExcludeDates")->text(), QStringLiteral("Values Exist"));
                click(child(editor, "ButtonSave"));
                QVERIFY(!editor.isVisible());
            },
            [&] { QVERIFY(test::clickTool(*window, "ToolView")); });
        TSchedRecord item;
        SchedItemGet(1, item);
        QVERIFY(item.EXCLDTLIST);

        // A custom-date item's dates, as the main window's "Custom Dates List" shows them.
        item.TYP_SC = 66;
        item.INCLDTLIST = true;
        SchedItemDelete(1);
        test::insertScheduleRow(item);
        // One dated entry with a description and one July entry in kWholeMonthYear. false leaves
        // the row flag as just set.
        QVERIFY(!SaveItemDates(DateListKind::Include, 1,
                               {{EncodeDateTime({2027, 1, 4, 8, 30, 0, 0}), "First Monday"},
                                {EncodeDateTime({kWholeMonthYear, 7, 1, 12, 0, 0, 0}), ""}},
                               false));
        window->handleMessage(QStringLiteral("2028"));
        window->scheduleWidget().selectEntry(1);
        whileOpen(
            [&](QDialog& browse) {
                // The browse grid has one row per stored entry, and column 1 shows the
                // description.
                auto* grid = browse.findChild<QTableWidget*>();
                QVERIFY(grid);
                QCOMPARE(grid->rowCount(), 2);
                QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("First Monday"));
                test::saveScreenshot(browse, "custom-dates-browse");
            },
            [&] { click(child(*window, "ButtonCustomDatesList")); });
    }

    void theCustomDatesIndicatorFollowsTheSavedList() {
        auto window = test::startMainWindow(m_dir->file("app"), true);
        QVERIFY(window);
        window->scheduleWidget().selectEntry(1);
        whileOpen(
            [&](QDialog& editor) {
                auto* tabs = child<QTabWidget>(editor, "Tabs");
                // Tab 1 is clicked by its rectangle on the tab bar, and the type combo is set to
                // index 66 before the custom-dates builder is opened.
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
                choose(child<QComboBox>(editor, "ComboBoxTypeOfSchedule"), 66);
                whileOpen(
                    [&](QDialog& builder) {
                        QVERIFY(child(builder, "TimeSingle"));
                        click(child(builder, "ButtonAddSingle"));
                        // Two clicks add the same date and time twice, and both rows stay in the
                        // grid.
                        click(child(builder, "ButtonAddSingle"));
                        QCOMPARE(child<QTableWidget>(builder, "GridDates")->rowCount(), 2);
                        test::saveScreenshot(builder, "custom-dates-builder");
                        clickTab(builder, QStringLiteral("Date Library"));
                        whileOpen(
                            [&](QDialog& d) {
                                QTest::keyClicks(child(d, "EditName"), QStringLiteral("Quarter ends"));
                                test::saveScreenshot(d, "custom-dates-library-save");
                                click(child(d, "ButtonSave"));
                            },
                            [&] { click(child(builder, "ButtonSaveToLibrary")); });
                        // The load dialog lists the one saved title and previews its 2 entries.
                        // Nothing is loaded, so the builder keeps its own rows for the save.
                        whileOpen(
                            [&](QDialog& d) {
                                auto* titles = child<QListWidget>(d, "ListTitles");
                                QCOMPARE(titles->count(), 1);
                                QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                                                  titles->visualItemRect(titles->item(0)).center());
                                QCOMPARE(child<QListWidget>(d, "ListPreview")->count(), 2);
                                test::saveScreenshot(d, "custom-dates-library-load");
                            },
                            [&] { click(child(builder, "ButtonLoadFromLibrary")); });
                        click(child(builder, "ButtonSaveList"));
                        QVERIFY(!builder.isVisible());
                    },
                    [&] { click(child(editor, "ButtonCustomDates")); });
                QCOMPARE(child<QLabel>(editor, "IndicatorCustomDates")->text(), QStringLiteral("Values Exist"));
                // Delete All, then Close without saving: the saved list and its flag stay.
                whileOpen(
                    [&](QDialog& builder) {
                        // The two queued Yes answers are used in order: first by Delete All's
                        // confirmation, then by Close's question about discarding changes.
                        MessageBoxes::queueAnswer(MessageBoxes::Yes); // clear the list
                        click(child(builder, "ButtonDeleteAll"));
                        QCOMPARE(child<QTableWidget>(builder, "GridDates")->rowCount(), 0);
                        MessageBoxes::queueAnswer(MessageBoxes::Yes); // close without saving
                        click(child(builder, "ButtonClose"));
                        QVERIFY(!builder.isVisible());
                    },
                    [&] { click(child(editor, "ButtonCustomDates")); });
                // Closing without a save leaves the stored list and its flag alone, so the
                // indicator still reads "Values Exist".
                QCOMPARE(child<QLabel>(editor, "IndicatorCustomDates")->text(), QStringLiteral("Values Exist"));
            },
            [&] { QVERIFY(test::clickTool(*window, "ToolView")); });
    }
};

QTEST_MAIN(TestDateListWindows)
#include "test_date_list_windows.moc"
