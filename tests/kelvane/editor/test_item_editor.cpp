// The item editor driven as a user drives it: clicks on tabs, buttons and boxes, keys typed into them.
#include "AppFolder.h"
#include "AppPaths.h"
#include "AppSecrets.h"
#include "CtlRunner.h"
#include "MainWindowDriver.h"
#include "ScheduleRows.h"
#include "SoundCommand.h"
#include "TestSupport.h"
#include "WidgetDriver.h"
#include "WindowShots.h"
#include "editor/ui/ItemEditor.h"
#include "engine/ItemCommands.h"
#include "shell/ui/FilePickers.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/MessageBoxes.h"
#include "store/AppSettings.h"
#include "store/SchedItemInfo.h"
#include "users/UserRights.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

using namespace kelvane;
using namespace kelvane::ui;

namespace {

// Builds a date-time from year, month, day, hour and minute, with seconds and milliseconds zero.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return EncodeDateTime({y, mo, d, h, mi, 0, 0});
}

using test::child;
using test::choose;
using test::click;
using test::clickTab;

void type(QWidget* box, const QString& text) {
    test::typeOver(box, text);
}

void typeTime(QTimeEdit* edit, int hour, int minute) {
    test::stepTime(edit, hour, minute);
}

void typeDate(QDateEdit* edit, int year, int month, int day) {
    test::stepDate(edit, year, month, day);
}

} // namespace

class TestItemEditor : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> m_dir;
    // The fixed clock set in init makes "now" 2026-12-13 10:00 for every check on dates in the
    // past or future.
    std::unique_ptr<FixedClock> m_clock;

    std::unique_ptr<MainWindow> shownWindow() { return test::startMainWindow(m_dir->file("app"), true); }
    void clickTool(MainWindow& w, const char* tool) { QVERIFY(test::clickTool(w, tool)); }
    // kelvanectl in this process, as the Administrator; its standard output.
    std::string ctl(std::vector<std::string> args) {
        args.insert(args.begin(), {"--user", kAdministrator});
        const test::CtlResult result = test::runKelvanectl(m_dir->file("app"), std::move(args));
        return result.out + result.err;
    }
    // An exported item without the lines every save sets anew.
    static std::string stable(const std::string& exported) {
        std::istringstream in(exported);
        std::string line, out;
        while (std::getline(in, line))
            if (line.rfind("REC_NO=", 0) != 0 && line.rfind("REV_NO=", 0) != 0)
                out += line + "\n";
        return out;
    }
    // Runs `steps` in the editor the next command opens; the command is then given by `open`. An editor the
    // steps left open (a refusal, or a question answered No) is closed afterwards.
    void inEditor(const std::function<void(ItemEditor&)>& steps, const std::function<void()>& open) {
        QVERIFY(test::whileModal(
            [&](QDialog& dialog) {
                auto* editor = qobject_cast<ItemEditor*>(&dialog);
                QVERIFY(editor);
                steps(*editor);
            },
            open));
    }
    // Types the title, queues /bin/true for the command picker and browses, then leaves the
    // Scheduled Times tab open for the caller's schedule choices.
    void newItemBasics(ItemEditor& e, const QString& title) {
        QTest::keyClicks(child(e, "EditTaskName"), title);
        FilePickers::queueAnswer(QStringLiteral("/bin/true"));
        click(child(e, "ButtonBrowseCommand"));
        clickTab(e, QStringLiteral("Scheduled Times"));
    }

private slots:
    // The clock is set before any window is started, so every date the editor checks is measured
    // from 2026-12-13 10:00.
    void init() {
        m_dir = std::make_unique<test::TempDir>();
        test::prepareAppFolder(m_dir->file("app"), m_dir->path());
        m_clock = std::make_unique<FixedClock>(at(2026, 12, 13, 10, 0));
        setClock(m_clock.get());
        MessageBoxes::setTestMode(true);
        FilePickers::setTestMode(true);
    }
    // The clock is unset before the folder goes, so no later test sees this test's time.
    void cleanup() {
        setClock(nullptr);
        m_dir.reset();
    }

    void aNewItemOpensWithItsDefaults() {
        auto window = shownWindow();
        QVERIFY(window);
        inEditor(
            [&](ItemEditor& e) {
                QCOMPARE(child<QComboBox>(e, "ComboBoxTypeOfSchedule")->currentText(), QStringLiteral("Every Day"));
                QVERIFY(child<QCheckBox>(e, "CheckBoxNeverEnds")->isChecked());
                // The end date is hidden because a new item opens with "never ends" checked.
                QVERIFY(!child(e, "DateEnd")->isVisibleTo(&e));
                clickTab(e, QStringLiteral("Logs"));
                QCOMPARE(child<QLineEdit>(e, "EditMaxLogs")->text(), QStringLiteral("100"));
                QCOMPARE(child<QLabel>(e, "LabelRecNo")->text(), QStringLiteral("1"));
                QCOMPARE(child<QLabel>(e, "LabelOperation")->text(), QStringLiteral("Add"));
                // Shows each of the nine tabs in turn for a screenshot.
                for (int i = 0; i < 9; ++i) {
                    child<QTabWidget>(e, "Tabs")->setCurrentIndex(i);
                    test::saveScreenshot(e, ("item-editor-tab-" + std::to_string(i + 1)).c_str());
                }
                click(child(e, "ButtonCancel"));
                QVERIFY(!e.isVisible());
            },
            [&] { clickTool(*window, "ToolAdd"); });
        QVERIFY(MessageBoxes::shown().isEmpty()); // nothing typed: no question on cancel
        QCOMPARE(window->scheduleWidget().scheduleList().count(), 0);
    }

    void newItemsOfEveryKindOfScheduleAreSavedAsTyped() {
        auto window = shownWindow();
        QVERIFY(window);
        // Each case gives the schedule type chosen, the fields typed for it and the checks on the
        // stored record.
        struct Case {
            int type;
            std::function<void(ItemEditor&)> fill;
            std::function<void(const TSchedRecord&)> check;
        };
        // The stored values are one more than the combo index chosen: Wednesday at index 3 stores
        // day 4, index 14 stores 15, February at index 1 stores 2, and interval unit index 0
        // stores 1.
        const std::vector<Case> cases = {
            {0,
             [](ItemEditor& e) {
                 typeDate(child<QDateEdit>(e, "DateOnce"), 2026, 12, 24);
                 typeTime(child<QTimeEdit>(e, "TimeOnce"), 18, 30);
             },
             [](const TSchedRecord& r) { QCOMPARE(IsoDateTime(r.O_DT_DT), std::string("2026-12-24 18:30:00")); }},
            {1,
             [](ItemEditor& e) {
                 typeTime(child<QTimeEdit>(e, "TimePeriod"), 21, 15);
                 click(child(e, "CheckBoxExcludeSunday"));
                 click(child(e, "CheckBoxExcludeSaturday"));
             },
             [](const TSchedRecord& r) {
                 QCOMPARE(IsoDateTime(r.O_DAY_TM).substr(11), std::string("21:15:00"));
                 // Excluding Sunday and Saturday stores "17", one digit for each excluded day.
                 QCOMPARE(r.O_DAY_EXCL, std::string("17"));
             }},
            {2,
             [](ItemEditor& e) {
                 choose(child<QComboBox>(e, "ComboBoxDayOrMonth"), 3); // Wednesday
                 typeTime(child<QTimeEdit>(e, "TimePeriod"), 7, 5);
             },
             [](const TSchedRecord& r) {
                 QCOMPARE(r.O_WK_DAY, 4);
                 QCOMPARE(IsoDateTime(r.O_WK_TM).substr(11), std::string("07:05:00"));
             }},
            {3, [](ItemEditor& e) { choose(child<QComboBox>(e, "ComboBoxDayOrMonth"), 14); },
             [](const TSchedRecord& r) { QCOMPARE(r.O_MT_DAY, 15); }},
            {4,
             [](ItemEditor& e) {
                 choose(child<QComboBox>(e, "ComboBoxYearMonth"), 1); // February
                 choose(child<QComboBox>(e, "ComboBoxYearDay"), 27);
             },
             [](const TSchedRecord& r) {
                 QCOMPARE(r.O_YR_MT, 2);
                 QCOMPARE(r.O_YR_DAY, 28);
             }},
            {5,
             [](ItemEditor& e) {
                 choose(child<QComboBox>(e, "ComboBoxIntervalQuantity"), 14);
                 choose(child<QComboBox>(e, "ComboBoxIntervalUnit"), 0);
             },
             [](const TSchedRecord& r) {
                 QCOMPARE(r.TI_QTY, 15);
                 QCOMPARE(r.TI_UNIT, 1);
             }},
            {41, [](ItemEditor& e) { typeTime(child<QTimeEdit>(e, "TimeLastOrFirst"), 23, 0); },
             [](const TSchedRecord& r) { QCOMPARE(IsoDateTime(r.LSTFRST_TM).substr(11), std::string("23:00:00")); }},
            {44, [](ItemEditor& e) { typeTime(child<QTimeEdit>(e, "TimeLastOrFirst"), 6, 45); },
             [](const TSchedRecord& r) { QCOMPARE(IsoDateTime(r.BUSDAY_DT).substr(11), std::string("06:45:00")); }},
            {65, [](ItemEditor&) {}, [](const TSchedRecord& r) { QCOMPARE(r.SC_END_DT, EncodeDate(9999, 12, 1)); }},
            {66, [](ItemEditor& e) { QVERIFY(child(e, "GroupCustomDates")->isVisible()); },
             [](const TSchedRecord& r) { QCOMPARE(r.SC_END_DT, EncodeDate(9999, 12, 1)); }},
        };
        // Every save takes the next number, so the ten cases become records 1 to 10; the record of
        // type 1 is number 2.
        std::int32_t recNo = 0;
        for (const Case& c : cases) {
            ++recNo;
            const QString title = QStringLiteral("Type %1").arg(c.type);
            inEditor(
                [&](ItemEditor& e) {
                    newItemBasics(e, title);
                    choose(child<QComboBox>(e, "ComboBoxTypeOfSchedule"), c.type);
                    c.fill(e);
                    if (c.type == 5)
                        test::saveScreenshot(e, "item-editor-intervals");
                    click(child(e, "ButtonSave"));
                    // On failure the shown messages, joined with '|', say why the save did not
                    // close the editor.
                    QVERIFY2(!e.isVisible(), qPrintable(MessageBoxes::shown().join(QLatin1Char('|'))));
                },
                [&] { clickTool(*window, "ToolAdd"); });
            TSchedRecord r;
            SchedItemGet(recNo, r);
            QCOMPARE(r.TITLE, title.toStdString());
            QCOMPARE(r.COMMAND, std::string("/bin/true"));
            // The working folder is expected to be the command's own folder, although only the
            // command was picked.
            QCOMPARE(r.WRK_DIR, std::string("/bin"));
            QCOMPARE(r.TYP_SC, c.type);
            QCOMPARE(r.AUTHOR, std::string(kAdministrator));
            QCOMPARE(r.REV_NO, 1);
            c.check(r);
            // The saved item must also appear in the main window's schedule list.
            QVERIFY(window->scheduleWidget().scheduleList().FindListEntry(recNo) > 0);
        }
        // What the editor saved is what kelvanectl saves for the same values.
        test::writeText(m_dir->file("daily.ini"), "[ITEM]\nTITLE=Type 1\nCOMMAND=/bin/true\nTYP_SC=1\n"
                                                  "O_DAY_TM=21:15\nO_DAY_EXCL=17\n");
        // With ten items saved, kelvanectl adds the daily item as number 11, and its export must
        // match record 2 once the number lines are dropped.
        QCOMPARE(ctl({"add", m_dir->file("daily.ini")}), std::string("11\n"));
        QCOMPARE(stable(ctl({"export", "11"})), stable(ctl({"export", "2"})));
    }

    void theGraceWindowIsSavedAsTyped() {
        auto window = shownWindow();
        QVERIFY(window);
        inEditor(
            [&](ItemEditor& e) {
                newItemBasics(e, QStringLiteral("Persistent"));
                clickTab(e, QStringLiteral("Process Control"));
                auto* spin = child<QSpinBox>(e, "SpinGraceMinutes");
                // The grace window starts at 5 minutes; Ctrl+A selects the spin box's text so the
                // typed 180 replaces it.
                QCOMPARE(spin->value(), 5);
                click(spin);
                QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(spin, QStringLiteral("180"));
                // The grace box starts checked: the first click turns the grace start off and
                // disables the spin box, the second turns it back on, and the 180 typed before
                // must survive both.
                click(child(e, "CheckBoxGrace"));
                QVERIFY2(!spin->isEnabled(), "no window without the grace start");
                click(child(e, "CheckBoxGrace"));
                click(child(e, "ButtonSave"));
                QVERIFY(!e.isVisible());
            },
            [&] { clickTool(*window, "ToolAdd"); });
        TSchedRecord saved;
        SchedItemGet(1, saved);
        QCOMPARE(int(saved.GDSMINUTES), 180);
        QVERIFY(saved.GDS_USED);
    }

    void everyRefusalOfTheSaveIsShownAndKeepsTheInput() {
        auto window = shownWindow();
        QVERIFY(window);
        inEditor(
            [&](ItemEditor& e) {
                // Each refusal below is met in turn, each fixed before the next, and every one
                // must leave the editor open with the typed input.
                QTest::keyClicks(child(e, "EditTaskName"), QStringLiteral("Refused"));
                click(child(e, "ButtonSave"));
                QVERIFY(MessageBoxes::shown().last().startsWith(
                    QStringLiteral("The file name you specified in the Run Command box can not be found.")));
                QVERIFY(e.isVisible());
                FilePickers::queueAnswer(QStringLiteral("/bin/true"));
                click(child(e, "ButtonBrowseCommand"));
                clickTab(e, QStringLiteral("Basic Information"));
                type(child(e, "EditWorkingDir"), QStringLiteral("/no/such/folder"));
                click(child(e, "ButtonSave"));
                QVERIFY(MessageBoxes::shown().last().startsWith(
                    QStringLiteral("The working directory you specified in the Working Directory box can not be")));
                // The refusal moves the focus to the box that holds the missing folder.
                QVERIFY(child(e, "EditWorkingDir")->hasFocus());
                type(child(e, "EditWorkingDir"), QStringLiteral("/tmp"));
                clickTab(e, QStringLiteral("Scheduled Times"));
                choose(child<QComboBox>(e, "ComboBoxTypeOfSchedule"), 0);
                // A run date of 2026-12-11 lies before the fixed "now" of 2026-12-13 and is
                // refused with the begin-date message.
                typeDate(child<QDateEdit>(e, "DateOnce"), 2026, 12, 11);
                click(child(e, "ButtonSave"));
                QVERIFY(MessageBoxes::shown().last().startsWith(
                    QStringLiteral("The begin datetime you selected for when this schedule begins is after")));
                // Earlier today: once in the past.
                typeDate(child<QDateEdit>(e, "DateOnce"), 2026, 12, 13);
                typeTime(child<QTimeEdit>(e, "TimeOnce"), 9, 0);
                click(child(e, "ButtonSave"));
                QVERIFY(MessageBoxes::shown().last().startsWith(
                    QStringLiteral("The date and time you selected to run your command is before the current")));
                // Every day, ending before it begins.
                choose(child<QComboBox>(e, "ComboBoxTypeOfSchedule"), 1);
                // Unchecking "never ends" shows the end date; 2026-12-01 lies before the
                // schedule's begin and is refused.
                click(child(e, "CheckBoxNeverEnds"));
                typeDate(child<QDateEdit>(e, "DateEnd"), 2026, 12, 1);
                click(child(e, "ButtonSave"));
                QVERIFY(MessageBoxes::shown().last().startsWith(QStringLiteral(
                    "The end datetime you selected for when this schedule ends is before the scheduled")));
                QVERIFY(child(e, "DateEnd")->hasFocus());
                // Never ends is checked again so the end date cannot refuse the next save.
                click(child(e, "CheckBoxNeverEnds"));
                // A sound file that is not there.
                clickTab(e, QStringLiteral("Sound File"));
                QTest::keyClicks(child(e, "EditWavFilePath"), QStringLiteral("/no/such.wav"));
                click(child(e, "ButtonSave"));
                QVERIFY(MessageBoxes::shown().last().startsWith(
                    QStringLiteral("The wav file you specified in the options panel can not be found.")));
                // After five refusals the title is still as typed and nothing was stored.
                QCOMPARE(child<QLineEdit>(e, "EditTaskName")->text(), QStringLiteral("Refused"));
                QVERIFY(e.isVisible());
                QVERIFY(!SchedItemExists(1));
            },
            [&] { clickTool(*window, "ToolAdd"); });
    }

    void theDayBoxesAndTheIntervalRules() {
        auto window = shownWindow();
        QVERIFY(window);
        inEditor(
            [&](ItemEditor& e) {
                newItemBasics(e, QStringLiteral("Rules"));
                // Every day with Sunday excluded, then monthly and back: no day stays excluded.
                click(child(e, "CheckBoxExcludeSunday"));
                // Switching to monthly and back to every day must leave no day excluded.
                choose(child<QComboBox>(e, "ComboBoxTypeOfSchedule"), 3);
                choose(child<QComboBox>(e, "ComboBoxTypeOfSchedule"), 1);
                QVERIFY(!child<QCheckBox>(e, "CheckBoxExcludeSunday")->isChecked());
                // The seventh day box is refused.
                for (const char* day : {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"})
                    click(child(e, (std::string("CheckBoxExclude") + day).c_str()));
                QVERIFY(
                    MessageBoxes::shown().last().startsWith(QStringLiteral("You have selected to exclude every day")));
                QVERIFY(!child<QCheckBox>(e, "CheckBoxExcludeSaturday")->isChecked());
                // Clicking Monday to Friday again unchecks them, leaving only Sunday excluded.
                for (const char* day : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"})
                    click(child(e, (std::string("CheckBoxExclude") + day).c_str()));
                // 14 days from a Monday with Monday excluded: Monday is no longer excluded.
                choose(child<QComboBox>(e, "ComboBoxTypeOfSchedule"), 5);
                child<QCheckBox>(e, "CheckBoxUseNow")->setFocus();
                typeDate(child<QDateEdit>(e, "DateBegin"), 2026, 12, 14);
                choose(child<QComboBox>(e, "ComboBoxIntervalUnit"), 2);
                click(child(e, "CheckBoxExcludeMonday"));
                choose(child<QComboBox>(e, "ComboBoxIntervalQuantity"), 13);
                QCOMPARE(MessageBoxes::shown().last().count(QStringLiteral("Monday")), 3);
                QVERIFY(!child<QCheckBox>(e, "CheckBoxExcludeMonday")->isChecked());
                // Minutes to days clears the time ranges.
                choose(child<QComboBox>(e, "ComboBoxIntervalUnit"), 0);
                QVERIFY(child(e, "ButtonTimeRanges")->isVisible());
                QCOMPARE(child<QLabel>(e, "IndicatorTimeRanges")->text(), QStringLiteral("No Values Exist"));
                // Letters never reach the maximum seconds.
                clickTab(e, QStringLiteral("Process Control"));
                // The letter is refused with a message while the digits are kept, so the box reads
                // "012".
                QTest::keyClicks(child(e, "EditMaxSecondsAllowedToRun"), QStringLiteral("1x2"));
                QCOMPARE(child<QLineEdit>(e, "EditMaxSecondsAllowedToRun")->text(), QStringLiteral("012"));
                QCOMPARE(MessageBoxes::shown().last(),
                         QStringLiteral("Invalid value.  You may only type number values."));
            },
            [&] { clickTool(*window, "ToolAdd"); });
    }

    // Double-clicks the picker's entry of that caption.
    static void pickUtility(QDialog& picker, const QString& caption) {
        auto* list = child<QListView>(picker, "utilityList");
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (list->model()->index(row, 0).data().toString() == caption) {
                const QRect r = list->visualRect(list->model()->index(row, 0));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
                return;
            }
        QFAIL("no such utility");
    }
    // Clicks the centre of the cell on the viewport, so the grid selects it as a user's click
    // would.
    static void clickCell(QTableWidget* grid, int row, int column) {
        const QRect r = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }

    void utilitiesListsAndSystemParametersFromTheEditorsButtons() {
        auto window = shownWindow();
        QVERIFY(window);
        const std::string printed = m_dir->file("report.txt");
        test::writeText(printed, "to print");
        inEditor(
            [&](ItemEditor& e) {
                QTest::keyClicks(child(e, "EditTaskName"), QStringLiteral("Print the report"));
                auto* command = child<QLineEdit>(e, "EditRunCommand");
                auto* folder = child<QLineEdit>(e, "EditWorkingDir");
                // Utility settings stay disabled until a utility is the command.
                QVERIFY(!child(e, "ButtonUtilitySettings")->isEnabled());
                // The message editor closed without saving: no command, but the utilities' working folder.
                QVERIFY(test::whileModal(
                    [&](QDialog& picker) {
                        // Closing the message editor without saving leaves the command empty but
                        // still sets the working folder to the utilities' folder.
                        QVERIFY(
                            test::whileModal([](QDialog& editor) { click(child(editor, "ButtonClose")); },
                                             [&] { pickUtility(picker, QStringLiteral("Create A Popup Message")); }));
                    },
                    [&] { click(child(e, "ButtonUtilities")); }));
                QCOMPARE(command->text(), QString());
                QCOMPARE(folder->text(), QString::fromStdString(PreCmdsWorkAreaDir()));

                // Files to print saved: the command is set and its settings can be edited again.
                QVERIFY(test::whileModal(
                    [&](QDialog& picker) {
                        QVERIFY(test::whileModal(
                            [&](QDialog& files) {
                                // The first cell is selected so the browsed path lands in row 0
                                // before the files dialog is saved.
                                clickCell(child<QTableWidget>(files, "GridFiles"), 0, 0);
                                FilePickers::queueAnswer(QString::fromStdString(printed));
                                click(child(files, "ButtonBrowseFiles"));
                                click(child(files, "ButtonSave"));
                                QVERIFY(!files.isVisible());
                            },
                            [&] { pickUtility(picker, QStringLiteral("Print Documents")); }));
                    },
                    [&] { click(child(e, "ButtonUtilities")); }));
                // Saving the print list makes the utility the command and enables its settings
                // button.
                QCOMPARE(command->text(), QStringLiteral("MOR-PRECMD-PRINT-DOCUMENT"));
                QVERIFY(child(e, "ButtonUtilitySettings")->isEnabled());
                QVERIFY(test::whileModal(
                    [&](QDialog& files) {
                        auto* grid = child<QTableWidget>(files, "GridFiles");
                        QCOMPARE(grid->item(0, 0)->text(), QString::fromStdString(printed));
                        // Reopened through the settings button, the grid shows the saved path in
                        // row 0 with "1" in its second column.
                        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("1"));
                        click(child(files, "ButtonCancel"));
                    },
                    [&] { click(child(e, "ButtonUtilitySettings")); }));

                QVERIFY(test::whileModal(
                    [&](QDialog& d) {
                        // Ticking CheckBoxPass and saving turns the system parameters on, and the
                        // label shows their sample text.
                        click(child(d, "CheckBoxPass"));
                        click(child(d, "ButtonSave"));
                    },
                    [&] { click(child(e, "ButtonSystemParameters")); }));
                QCOMPARE(child<QLabel>(e, "StaticTextSystemParameters")->text(),
                         QStringLiteral("MORDT=1998-05-31+01:35_PM"));

                clickTab(e, QStringLiteral("After Completion"));
                QVERIFY(test::whileModal(
                    [&](QDialog& d) {
                        // One program is set in row 0 of the simple list, turning its indicator to
                        // YES.
                        clickCell(child<QTableWidget>(d, "GridPrograms"), 0, 0);
                        FilePickers::queueAnswer(QStringLiteral("/bin/true"));
                        click(child(d, "ButtonEllipsis"));
                        click(child(d, "ButtonSave"));
                    },
                    [&] { click(child(e, "ButtonSimpleList")); }));
                QCOMPARE(child<QLabel>(e, "IndicatorSimpleList")->text(), QStringLiteral("YES"));
                click(child(e, "ButtonSave"));
                QVERIFY(!e.isVisible());
            },
            [&] { clickTool(*window, "ToolAdd"); });

        // The export of item 1 must carry the system parameters flag, the simple list flag, the
        // print list, the program and the parameter settings.
        const std::string exported = ctl({"export", "1"});
        QVERIFY2(exported.find("KVSYSPARMS=Y\n") != std::string::npos, exported.c_str());
        QVERIFY(exported.find("SIMPLER_EX=Y\n") != std::string::npos);
        QVERIFY(exported.find("[PRINT]\nFILE 1 " + printed + "\n") != std::string::npos);
        QVERIFY(exported.find("[PROGRAMS]\n/bin/true\t") != std::string::npos);
        QVERIFY(exported.find("[SYSTEM_PARAMETERS]\nDATE=Y\nDATE_FORMAT=0\nTIME=Y\n") != std::string::npos);
        // The message editor closed without saving must leave no message file for item 1.
        QVERIFY2(!QFileInfo::exists(QString::fromStdString(MessageFilePath(1))), "nothing of the unsaved message");
    }

    void theSubDialogsFromTheirButtons() {
        auto window = shownWindow();
        QVERIFY(window);
        // Runs `steps` in the dialog that the next click opens over the editor.
        auto inDialog = [](QWidget* button, const std::function<void(QDialog&)>& steps) {
            QVERIFY(test::whileModal(steps, [button] { click(button); }));
        };
        inEditor(
            [&](ItemEditor& e) {
                inDialog(child(e, "ButtonUtilities"), [](QDialog& d) {
                    test::saveScreenshot(d, "utility-picker");
                    auto* list = child<QListView>(d, "utilityList");
                    int row = 0;
                    // Skips hidden rows to double-click the first entry the picker shows.
                    while (list->isRowHidden(row))
                        ++row;
                    const QRect first = list->visualRect(list->model()->index(row, 0));
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
                    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
                    QVERIFY(!d.isVisible());
                });
                auto* command = child<QLineEdit>(e, "EditRunCommand");
                QVERIFY(command->text().startsWith(QStringLiteral("MOR-PRECMD")));
                // A utility command is shown with a stylesheet containing "blue".
                QVERIFY(command->styleSheet().contains(QStringLiteral("blue")));
                clickTab(e, QStringLiteral("Process Control"));
                QCOMPARE(child<QComboBox>(e, "ComboBoxShowOptions")->currentIndex(), 1); // a utility's preset

                clickTab(e, QStringLiteral("Scheduled Times"));
                choose(child<QComboBox>(e, "ComboBoxTypeOfSchedule"), 5);
                choose(child<QComboBox>(e, "ComboBoxIntervalUnit"), 0);
                inDialog(child(e, "ButtonTimeRanges"), [](QDialog& d) {
                    // A range from 14:00 to 13:00 is refused and keeps the dialog open; 14:00 to
                    // 15:00 is then accepted.
                    click(child(d, "CheckEnabled1"));
                    typeTime(child<QTimeEdit>(d, "TimeFrom1"), 14, 0);
                    typeTime(child<QTimeEdit>(d, "TimeTo1"), 13, 0);
                    click(child(d, "ButtonOK"));
                    QCOMPARE(MessageBoxes::shown().last(), QStringLiteral("From time can not be later than To time."));
                    QVERIFY(d.isVisible());
                    test::saveScreenshot(d, "time-range-exclusions");
                    typeTime(child<QTimeEdit>(d, "TimeTo1"), 15, 0);
                    click(child(d, "ButtonOK"));
                    QVERIFY(!d.isVisible());
                });
                QCOMPARE(child<QLabel>(e, "IndicatorTimeRanges")->text(), QStringLiteral("Values Exist"));
                choose(child<QComboBox>(e, "ComboBoxIntervalUnit"), 2); // days: the ranges go
                // The editor's working record shows the first time range as "N" once the unit is
                // days.
                QCOMPARE(e.state().record.TR_EXCLUE1, std::string("N"));

                clickTab(e, QStringLiteral("Pre-Existing Conditions"));
                inDialog(child(e, "ButtonFilesMustExist"),
                         [](QDialog& d) { test::saveScreenshot(d, "files-must-exist"); });
                inDialog(child(e, "ButtonMinDiskSpace"),
                         [](QDialog& d) { test::saveScreenshot(d, "minimum-disk-space"); });
                clickTab(e, QStringLiteral("After Completion"));
                inDialog(child(e, "ButtonRestartSettings"),
                         [](QDialog& d) { test::saveScreenshot(d, "restart-settings"); });
                // Yes answers the unsaved-changes question, and the cancelled item must not be
                // stored.
                MessageBoxes::queueAnswer(MessageBoxes::Yes);
                click(child(e, "ButtonCancel"));
                QVERIFY(!e.isVisible());
            },
            [&] { clickTool(*window, "ToolAdd"); });
        QVERIFY(!SchedItemExists(1));
    }

    void viewAnExistingItemByDoubleClickAndCloseAfterAChange() {
        TSchedRecord r = test::newItem(1, "Nightly backup", at(2026, 12, 1, 9, 0));
        r.WRK_DIR = "/tmp";
        // A stored show option of 4 must survive opening the item, unlike a utility's preset.
        r.SHOWOPTS = "4";
        test::insertScheduleRow(r);
        auto window = shownWindow();
        QVERIFY(window);
        auto* grid = window->findChild<QTableView*>(QStringLiteral("ScheduleGrid"));
        // The double-click on row 0 of the schedule grid is what opens the editor.
        const QRect row = grid->visualRect(grid->model()->index(0, 0));
        inEditor(
            [&](ItemEditor& e) {
                QCOMPARE(e.windowTitle(), QStringLiteral("Scheduled Item Properties - Nightly backup"));
                QCOMPARE(child<QLabel>(e, "LabelOperation")->text(), QStringLiteral("Edit\\View"));
                clickTab(e, QStringLiteral("Process Control"));
                QCOMPARE(child<QComboBox>(e, "ComboBoxShowOptions")->currentIndex(), 4); // stored wins
                clickTab(e, QStringLiteral("Basic Information"));
                QTest::keyClicks(child(e, "EditTaskName"), QStringLiteral(" (old)"));
                // The window title follows the title box as it is typed.
                QCOMPARE(e.windowTitle(), QStringLiteral("Scheduled Item Properties - Nightly backup (old)"));
                MessageBoxes::queueAnswer(MessageBoxes::No);
                e.close();
                QVERIFY(e.isVisible()); // "No" keeps the changes on screen
                QCOMPARE(MessageBoxes::shown().last(),
                         QStringLiteral("Changes have not been saved.\nContinue without saving changes?\n"));
                click(child(e, "ButtonSave"));
                QVERIFY(!e.isVisible());
            },
            [&] { QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row.center()); });
        TSchedRecord saved;
        SchedItemGet(1, saved);
        QCOMPARE(saved.TITLE, std::string("Nightly backup (old)"));
        // Each save of an existing item adds one to its revision number.
        QCOMPARE(saved.REV_NO, r.REV_NO + 1);
        // The main window's list shows the saved title without being reloaded by the test.
        QCOMPARE(window->scheduleWidget().scheduleList().entry(1).title, std::string("Nightly backup (old)"));
    }

    void anIntervalOfFourWeekMonthsKeepsItsUnit() {
        // Units of four weeks come from item files; the editor has no entry for them.
        TSchedRecord r = test::newItem(1, "Every other month", at(2026, 12, 1, 9, 0));
        r.TYP_SC = 5;
        r.TI_QTY = 2;
        // Unit 5 is the four-week unit the editor has no entry for.
        r.TI_UNIT = 5;
        test::insertScheduleRow(r);
        auto window = shownWindow();
        QVERIFY(window);
        window->scheduleWidget().selectEntry(1);
        inEditor(
            [&](ItemEditor& e) {
                QTest::keyClick(child(e, "EditTaskName"), Qt::Key_End); // the title opens selected
                QTest::keyClicks(child(e, "EditTaskName"), QStringLiteral("!"));
                click(child(e, "ButtonSave"));
                QVERIFY(!e.isVisible());
            },
            [&] { clickTool(*window, "ToolView"); });
        TSchedRecord saved;
        SchedItemGet(1, saved);
        QCOMPARE(saved.TITLE, std::string("Every other month!"));
        // Saving after changing only the title must keep unit 5.
        QCOMPARE(saved.TI_UNIT, 5);
    }

    void theSoundTestSaysWhenNothingPlayed_data() {
        QTest::addColumn<QString>("player");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<bool>("problem");
        // Each player records the file it was given, then ends as its row says.
        QTest::newRow("no sound device: the player fails") << "exit 1" << false << true;
        QTest::newRow("played to its end") << "exit 0" << false << false;
        QTest::newRow("stopped by the user") << "exec sleep 60" << true << false;
    }
    void theSoundTestSaysWhenNothingPlayed() {
        QFETCH(QString, player);
        QFETCH(bool, stopped);
        QFETCH(bool, problem);
        const std::string sound = m_dir->file("chimes.wav");
        test::writeText(sound, "RIFF");
        const std::string played = m_dir->file("played.txt");
        const std::string script = m_dir->file("player");
        // The script appends its first argument to played.txt and then runs its row's tail.
        test::writeScript(script, "echo \"$1\" >> '" + played + "'\n" + player.toStdString());
        // The usual player setting is kept so that it can be restored after the editor closes.
        const QByteArray usual = qgetenv("KELVANE_SOUND_COMMAND");
        qputenv("KELVANE_SOUND_COMMAND", QByteArray::fromStdString(script));
        auto window = shownWindow();
        QVERIFY(window);
        // Counting the boxes already shown lets only the boxes from this test be checked.
        const qsizetype boxes = MessageBoxes::shown().size();
        inEditor(
            [&](ItemEditor& e) {
                clickTab(e, QStringLiteral("Sound File"));
                QTest::keyClicks(child(e, "EditWavFilePath"), QString::fromStdString(sound));
                click(child(e, "ButtonPlaySound"));
                // The click has returned while the player may still run: the window waits for its end.
                QVERIFY(!child(e, "ButtonPlaySound")->isEnabled());
                QVERIFY(child(e, "ButtonStopSound")->isEnabled());
                // The shell creates the file before it writes the line: wait for the whole line, so a stop
                // cannot land between the two.
                QTRY_VERIFY(std::filesystem::exists(played) && test::readText(played) == sound + "\n");
                if (stopped)
                    click(child(e, "ButtonStopSound"));
                // QTRY_VERIFY waits until the player has ended, by itself or by the stop, and Play
                // is enabled again.
                QTRY_VERIFY(child(e, "ButtonPlaySound")->isEnabled());
                QVERIFY(!child(e, "ButtonStopSound")->isEnabled());
            },
            [&] { clickTool(*window, "ToolAdd"); });
        qputenv("KELVANE_SOUND_COMMAND", usual);
        QCOMPARE(test::readText(played), sound + "\n");
        const QStringList shown = MessageBoxes::shown().mid(boxes);
        const QString message = QString::fromStdString(SoundProblemMessage(sound));
        // The problem message must appear only when the player failed, never after a normal end or
        // a stop by the user.
        QCOMPARE(shown.contains(message), problem);
        if (problem)
            QCOMPARE(message, QStringLiteral("Problem playing sound ( ") + QString::fromStdString(sound) +
                                  QStringLiteral(") file.  PC is not setup to play sound files or file is missing."));
    }

    void anotherUsersItemIsViewOnlyWithoutTheRightToEdit() {
        test::insertScheduleRow(test::newItem(1, "Bob's report", at(2026, 12, 1, 9, 0), "bob"));
        auto window = shownWindow();
        QVERIFY(window);
        // The current user is switched to ann after the window is up, with every right but
        // LVL_OU_ED, while the item belongs to bob.
        CurrentUser() = TCurrentUser{"ann", "", {}};
        CurrentUser().rights.fill(true);
        CurrentUser().rights[LVL_OU_ED] = false;
        window->scheduleWidget().selectEntry(1);
        inEditor(
            [&](ItemEditor& e) {
                QCOMPARE(child<QLabel>(e, "LabelNotice")->text(),
                         QStringLiteral("Your Access Rights Only Permit Viewing Of This Scheduled Item"));
                // With view-only access the Save button and the title box are disabled.
                QVERIFY(!child(e, "ButtonSave")->isEnabled());
                QVERIFY(!child(e, "EditTaskName")->isEnabled());
                // Not even the restart settings, which their dialog would write at once.
                QVERIFY(!child(e, "ButtonRestartSettings")->isEnabled());
                test::saveScreenshot(e, "item-editor-view-only");
            },
            [&] { clickTool(*window, "ToolView"); });
    }
};

QTEST_MAIN(TestItemEditor)
#include "test_item_editor.moc"
