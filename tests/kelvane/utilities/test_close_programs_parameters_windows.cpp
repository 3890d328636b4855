// The editors of applications to close, of the simple list of programs and of the system parameters, driven
// with clicks and keys.
#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "MainWindowDriver.h"
#include "ScheduleRows.h"
#include "TestSupport.h"
#include "WidgetDriver.h"
#include "WindowShots.h"
#include "dbf/DbfTable.h"
#include "editor/EditorRules.h"
#include "editor/ItemSave.h"
#include "settings/ui/SystemParametersDialog.h"
#include "shell/ui/FilePickers.h"
#include "shell/ui/MessageBoxes.h"
#include "store/SchedItemInfo.h"
#include "users/UserRights.h"
#include "utilities/AppsToClose.h"
#include "utilities/SimpleRunList.h"
#include "utilities/ui/AppsToCloseDialog.h"
#include "utilities/ui/SimpleListDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace kelvane;
using namespace kelvane::ui;

namespace {

using test::child;
using test::choose;
using test::click;
using test::clickTab;
using test::whileOpen;

// Record number of the one schedule item that every test in this file edits.
constexpr std::int32_t kItem = 1;

// Rows of an item in a table, those marked deleted left out.
std::size_t rowsOf(const std::string& table, std::int32_t recNo) {
    // Walks the table from its first row with skip until eof. It counts rows whose REC_NO equals
    // recNo and that are not marked deleted.
    TMOR_Apollo handle(table);
    TableOpen(handle);
    std::size_t n = 0;
    for (auto& t = handle.table(); !t.eof(); t.skip())
        n += !t.isDeleted() && t.getInteger("REC_NO") == recNo;
    TableClose(handle);
    return n;
}

// Another writer holding a table for as long as it lives; the engine gives up on it after 200 ms.
class HeldTable {
public:
    // Opens the table through its own dbf::Table, so the dialogs' writes find it in use. Members
    // are built in declared order, so the timeout is set before the table opens. They are
    // destroyed in reverse, so the table closes before the variable reverts.
    explicit HeldTable(const std::string& path) : m_table(path) { m_table.open(); }

private:
    // The variable stays set for the holder's whole life, so each blocked write in its scope fails
    // quickly.
    test::ScopedVariable m_lockTimeout{"KELVANE_LOCK_TIMEOUT_MS", "200"};
    dbf::Table m_table; // its own destructor frees it unwritten
};

// Tab n's page is the widget named PageApplication<n>; tab 3, for example, is PageApplication3.
// The temporary byte array lives until child returns.
QWidget& page(QWidget& dialog, int tab) {
    return *child(dialog, QStringLiteral("PageApplication%1").arg(tab).toLatin1().constData());
}

QString comboText(QWidget& parent, const char* name) {
    return child<QComboBox>(parent, name)->currentText();
}

QString boxText(QWidget& parent, const char* name) {
    return child<QLineEdit>(parent, name)->text();
}

bool checked(QWidget& parent, const char* name) {
    return child<QCheckBox>(parent, name)->isChecked();
}

QString sample(QWidget& dialog) {
    return child<QLabel>(dialog, "LabelSample")->text();
}

// A click on a row of the grid, as a user moves to it.
void clickRow(QTableWidget* grid, int row) {
    // scrollTo brings the row inside the viewport first, so its visual rectangle is on screen and
    // the click lands on it.
    const QModelIndex index = grid->model()->index(row, 0);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

// A double-click opens the cell's editor; the text is typed into it and committed with Enter.
void typeIntoCell(QTableWidget* grid, int row, const QString& text) {
    // The first click selects the row; the double-click then opens the editor on it.
    clickRow(grid, row);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
    QLineEdit* editor = nullptr;
    // The editor is taken as a visible line edit inside the viewport. If several are visible, the
    // last one found is used.
    for (QLineEdit* open : grid->viewport()->findChildren<QLineEdit*>())
        if (open->isVisible())
            editor = open;
    QVERIFY(editor);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(grid->item(row, 0)->text(), text); // the view commits the edit after the key's own handling
}

// Compares the four stored fields one by one, so a failure names the field that differs.
void compareProgram(const SimpleProgram& stored, const SimpleProgram& expected) {
    QCOMPARE(stored.path, expected.path);
    QCOMPARE(stored.title, expected.title);
    QCOMPARE(stored.parameters, expected.parameters);
    QCOMPARE(stored.workingDir, expected.workingDir);
}

} // namespace

class TestCloseProgramsParametersWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> m_dir;

private slots:
    void init() {
        m_dir = std::make_unique<test::TempDir>();
        // Each test gets a fresh app folder and a schedule row for kItem. In test mode, message
        // boxes and file pickers record their texts and return queued answers instead of opening.
        test::prepareAppFolder(m_dir->file("app"), m_dir->path());
        MessageBoxes::setTestMode(true);
        FilePickers::setTestMode(true);
        test::insertScheduleRow(test::newItem(kItem, "Nightly backup", Now()));
    }
    void cleanup() {
        ::unsetenv("KELVANE_LOCK_TIMEOUT_MS");
        m_dir.reset();
    }

    void aNewItemShowsTheDefaultsAndSavesFiveRowsWithTheThirdTabFilled() {
        AppsToCloseDialog dialog(kItem);
        int result = 0;
        // whileOpen gives the first callable the open dialog while the second keeps it shown
        // through exec; result takes exec's return value.
        whileOpen(
            [&](QDialog& d) {
                QCOMPARE(d.windowTitle(), QStringLiteral("Definition Of Applications To Close "));
                // Every tab shows the same defaults, and each tab's file box is hidden.
                for (int tab = 1; tab <= kAppsToCloseCount; ++tab) {
                    clickTab(d, QStringLiteral("Application %1").arg(tab));
                    QWidget& p = page(d, tab);
                    QVERIFY(p.isVisible());
                    QCOMPARE(comboText(p, "ComboBoxTitleCase"), QStringLiteral("Yes"));
                    QCOMPARE(comboText(p, "ComboBoxTitleMatch"), QStringLiteral("Exact"));
                    QCOMPARE(comboText(p, "ComboBoxTaskCase"), QStringLiteral("Yes"));
                    QCOMPARE(comboText(p, "ComboBoxTaskMatch"), QStringLiteral("Exact"));
                    QCOMPARE(comboText(p, "ComboBoxForceLevel"), QStringLiteral("Medium"));
                    QVERIFY(!child(p, "EditAppFile")->isVisibleTo(&d));
                }
                clickTab(d, QStringLiteral("Application 3"));
                QWidget& third = page(d, 3);
                QTest::keyClicks(child(third, "EditTitle"), QStringLiteral("note"));
                // On these combos, index 1 of case and match is "No" and "Partial", and index 0 of
                // force level is "Low", as the reopened dialog below shows.
                choose(child<QComboBox>(third, "ComboBoxTitleCase"), 1);
                choose(child<QComboBox>(third, "ComboBoxTitleMatch"), 1);
                choose(child<QComboBox>(third, "ComboBoxForceLevel"), 0);
                test::saveScreenshot(d, "apps_to_close_window");
                // Save stores the list and closes the dialog with result 1.
                click(child(d, "ButtonSave"));
                QVERIFY(!d.isVisible());
            },
            [&] { result = dialog.exec(); });
        QCOMPARE(result, 1);
        QVERIFY(MessageBoxes::shown().isEmpty());

        // All five tabs are saved as rows, unchanged ones included.
        QCOMPARE(rowsOf(AppsToClosePath(), kItem), std::size_t(5));
        const AppsToCloseList apps = LoadAppsToClose(kItem);
        for (std::size_t i = 0; i < apps.size(); ++i) {
            const AppToClose& app = apps[i];
            const bool third = i == 2;
            QCOMPARE(app.title, std::string(third ? "note" : ""));
            QCOMPARE(app.titleCase, !third);
            QCOMPARE(app.titleExact, !third);
            QCOMPARE(app.task, std::string());
            QVERIFY(app.taskCase);
            QVERIFY(app.taskExact);
            // A force level of "Medium" is stored as 1 and "Low" as 0.
            QCOMPARE(app.forceLevel, third ? 0 : 1);
        }

        // Opened again, the tab shows what was saved.
        AppsToCloseDialog again(kItem);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        clickTab(again, QStringLiteral("Application 3"));
        QWidget& third = page(again, 3);
        QCOMPARE(boxText(third, "EditTitle"), QStringLiteral("note"));
        QCOMPARE(comboText(third, "ComboBoxTitleCase"), QStringLiteral("No"));
        QCOMPARE(comboText(third, "ComboBoxTitleMatch"), QStringLiteral("Partial"));
        QCOMPARE(comboText(third, "ComboBoxForceLevel"), QStringLiteral("Low"));
        click(child(again, "ButtonCancel"));
        // Cancel leaves result 2, the same value Escape gives in the next test.
        QCOMPARE(again.result(), 2);
    }

    void cancelOrEscStoresNothingAndALockedTableKeepsTheEditorOpen() {
        {
            // A list that cannot be read may not be saved over.
            HeldTable held(AppsToClosePath());
            // Built while another writer holds the table, the dialog shows one message and
            // disables Save, so an unread list cannot overwrite the stored one.
            AppsToCloseDialog unreadable(kItem);
            QCOMPARE(MessageBoxes::shown().size(), 1);
            QVERIFY(!child(unreadable, "ButtonSave")->isEnabled());
        }

        AppsToCloseDialog dialog(kItem);
        int result = 0;
        whileOpen(
            [&](QDialog& d) {
                clickTab(d, QStringLiteral("Application 1"));
                QTest::keyClicks(child(page(d, 1), "EditTitle"), QStringLiteral("Calculator"));
                {
                    // The table is held only around the Save click. The failed write reports
                    // "Record already in use!", and the dialog stays open with its edits.
                    HeldTable held(AppsToClosePath());
                    click(child(d, "ButtonSave"));
                }
                // shown() counts from the start of the test, so this second message follows the
                // one from the unreadable dialog.
                QCOMPARE(MessageBoxes::shown().size(), 2);
                QCOMPARE(MessageBoxes::shown().last(), QStringLiteral("Record already in use!"));
                QVERIFY(d.isVisible());
                click(child(d, "ButtonCancel"));
                QVERIFY(!d.isVisible());
            },
            [&] { result = dialog.exec(); });
        QCOMPARE(result, 2);
        // Cancel after the failed save stores nothing for kItem.
        QCOMPARE(rowsOf(AppsToClosePath(), kItem), std::size_t(0));

        AppsToCloseDialog escaped(kItem);
        // Escape closes with the same result as Cancel and stores nothing.
        whileOpen([&](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, [&] { result = escaped.exec(); });
        QCOMPARE(result, 2);
        QCOMPARE(rowsOf(AppsToClosePath(), kItem), std::size_t(0));
    }

    void programsChosenAndTypedAreSavedAndTestRun() {
        // The test program writes the folder it runs in to the file named by its parameter.
        const std::string tools = m_dir->file("tools");
        std::filesystem::create_directories(tools);
        const std::string script = tools + "/where-am-i";
        // The script writes the output of pwd to the file named by its first argument. chmod 0755
        // makes it executable.
        test::writeText(script, "#!/bin/sh\npwd > \"$1\"\n");
        QCOMPARE(::chmod(script.c_str(), 0755), 0);
        const std::string marker = m_dir->file("marker.txt");

        SimpleListDialog dialog(kItem, EditorMode::Edit);
        int result = -1;
        whileOpen(
            [&](QDialog& d) {
                QCOMPARE(d.windowTitle(), QStringLiteral("Simple List Of Programs To Run"));
                auto* grid = child<QTableWidget>(d, "GridPrograms");
                // The grid has a fixed kSimpleListGridRows rows. Test Run stays disabled while the
                // current row has no path.
                QCOMPARE(grid->rowCount(), int(kSimpleListGridRows));
                QWidget* testRun = child(d, "ButtonTestRun");
                QVERIFY(!testRun->isEnabled());

                clickRow(grid, 0);
                // The queued path answers the file picker that the ellipsis button opens. The row
                // takes the path, and the working-directory box takes its folder with a trailing
                // slash.
                FilePickers::queueAnswer(QString::fromStdString(script));
                click(child(d, "ButtonEllipsis"));
                QCOMPARE(grid->item(0, 0)->text(), QString::fromStdString(script));
                QCOMPARE(boxText(d, "EditWorkingDirectory"), QString::fromStdString(tools + "/"));
                QTest::keyClicks(child(d, "EditTitle"), QStringLiteral("Where am I"));
                QTest::keyClicks(child(d, "EditParameters"), QString::fromStdString(marker));
                QVERIFY(testRun->isEnabled());
                // Test Run runs the current row's program with its parameters in its working
                // directory, so the marker ends up holding that folder.
                click(testRun);
                QTRY_VERIFY(std::filesystem::exists(marker));
                // The expected text is the canonical folder followed by the newline that pwd
                // writes.
                const std::string ranIn = std::filesystem::canonical(tools).string() + "\n";
                QTRY_COMPARE(test::readText(marker), ranIn);

                // A typed row gets its own empty title, parameter and folder boxes, and its path
                // enables Test Run.
                typeIntoCell(grid, 1, QStringLiteral("/bin/true"));
                QCOMPARE(grid->currentRow(), 1);
                QCOMPARE(boxText(d, "EditTitle"), QString());
                QVERIFY(testRun->isEnabled());
                QTest::keyClicks(child(d, "EditTitle"), QStringLiteral("Second"));
                QTest::keyClicks(child(d, "EditParameters"), QStringLiteral("-v --quiet"));

                // Each row keeps its own boxes.
                clickRow(grid, 0);
                QCOMPARE(boxText(d, "EditTitle"), QStringLiteral("Where am I"));
                QCOMPARE(boxText(d, "EditParameters"), QString::fromStdString(marker));
                QCOMPARE(boxText(d, "EditWorkingDirectory"), QString::fromStdString(tools + "/"));
                clickRow(grid, 1);
                QCOMPARE(boxText(d, "EditTitle"), QStringLiteral("Second"));
                QCOMPARE(boxText(d, "EditParameters"), QStringLiteral("-v --quiet"));
                QCOMPARE(boxText(d, "EditWorkingDirectory"), QString());
                // Row 2 has no path, so Test Run is disabled there.
                clickRow(grid, 2);
                QVERIFY(!testRun->isEnabled());
                clickRow(grid, 1);
                test::saveScreenshot(d, "simple_list_window");
                // Save keeps only the rows that have a path: two programs, in grid order.
                click(child(d, "ButtonSave"));
                QVERIFY(!d.isVisible());
            },
            [&] { result = dialog.exec(); });
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(MessageBoxes::shown().isEmpty());
        QVERIFY(dialog.hasPrograms());

        const std::vector<SimpleProgram> stored = LoadSimpleRunList(kItem);
        QCOMPARE(stored.size(), std::size_t(2));
        compareProgram(stored[0], {script, "Where am I", marker, tools + "/"});
        compareProgram(stored[1], {"/bin/true", "Second", "-v --quiet", ""});
        TSchedRecord item;
        SchedItemGet(kItem, item);
        QVERIFY(item.SIMPLER_EX); // an existing item takes the flag at once
    }

    void rowsMoveWithTheirBoxesAndUnsavedChangesAreAskedAbout() {
        SimpleListDialog dialog(kItem, EditorMode::Edit);
        int result = -1;
        whileOpen(
            [&](QDialog& d) {
                auto* grid = child<QTableWidget>(d, "GridPrograms");
                typeIntoCell(grid, 0, QStringLiteral("/bin/first"));
                typeIntoCell(grid, 1, QStringLiteral("/bin/second"));
                QTest::keyClicks(child(d, "EditTitle"), QStringLiteral("Two"));

                // Move Up swaps the current row with the one above. Its boxes move with it, and
                // the selection follows.
                click(child(d, "ButtonMoveUp"));
                QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("/bin/second"));
                QCOMPARE(grid->currentRow(), 0);
                QCOMPARE(boxText(d, "EditTitle"), QStringLiteral("Two"));
                click(child(d, "ButtonMoveDown"));
                QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("/bin/second"));
                QCOMPARE(grid->currentRow(), 1);
                click(child(d, "ButtonMoveDown")); // no path below: nothing moves
                QCOMPARE(grid->currentRow(), 1);

                clickRow(grid, 0);
                QCOMPARE(boxText(d, "EditTitle"), QString());
                // Delete removes row 0 and shifts the rows below up. The selection stays on row 0,
                // which now shows the moved row's title.
                click(child(d, "ButtonDelete"));
                QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("/bin/second"));
                QCOMPARE(grid->item(1, 0)->text(), QString());
                QCOMPARE(grid->currentRow(), 0);
                QCOMPARE(boxText(d, "EditTitle"), QStringLiteral("Two"));

                // With unsaved changes, Cancel asks kUnsavedQuestion. The queued No keeps the
                // dialog open; the queued Yes lets Escape close it.
                MessageBoxes::queueAnswer(MessageBoxes::No);
                click(child(d, "ButtonCancel"));
                QCOMPARE(MessageBoxes::shown().size(), 1);
                QCOMPARE(MessageBoxes::shown().last(), QString::fromLatin1(kUnsavedQuestion));
                QVERIFY(d.isVisible());
                MessageBoxes::queueAnswer(MessageBoxes::Yes);
                QTest::keyClick(&d, Qt::Key_Escape);
                QCOMPARE(MessageBoxes::shown().size(), 2);
                QVERIFY(!d.isVisible());
            },
            [&] { result = dialog.exec(); });
        // The dialog was closed through the question, so nothing is stored and SIMPLER_EX stays
        // unset.
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(LoadSimpleRunList(kItem).empty());
        TSchedRecord item;
        SchedItemGet(kItem, item);
        QVERIFY(!item.SIMPLER_EX);
    }

    void aDateOnlyParameterIsSavedShownAgainAndSwitchedOff() {
        // The dialog edits this working record's KVSYSPARMS flag in memory and writes the
        // parameter row to the MORParmDT table.
        TSchedRecord working = NewItemRecord(kItem, kAdministrator, Now());
        {
            SystemParametersDialog dialog(kItem, working);
            int result = -1;
            whileOpen(
                [&](QDialog& d) {
                    QCOMPARE(d.windowTitle(), QStringLiteral("System Parameters For Scheduled Item"));
                    QWidget* panel = child(d, "PanelOptions");
                    // The options panel stays hidden until Pass is checked.
                    QVERIFY(!panel->isVisibleTo(&d));
                    click(child(d, "CheckBoxPass"));
                    QVERIFY(panel->isVisible());
                    // The sample is built from a fixed date and time rather than the item's, so
                    // these strings are the same on every run.
                    QCOMPARE(sample(d), QStringLiteral("MORDT=1998-05-31+01:35_PM"));
                    choose(child<QComboBox>(d, "ComboBoxDate"), 2);
                    // Index 2 of the date combo drops the dashes.
                    QCOMPARE(sample(d), QStringLiteral("MORDT=19980531+01:35_PM"));
                    // Clearing Time also clears Delimiter and drops the time from the sample.
                    click(child(d, "CheckBoxTime"));
                    QVERIFY(!checked(d, "CheckBoxDelimiter"));
                    QCOMPARE(sample(d), QStringLiteral("MORDT=19980531"));
                    // Clicking Prefix clears it, and the sample loses its "MORDT=" part.
                    click(child(d, "CheckBoxPrefix"));
                    QCOMPARE(sample(d), QStringLiteral("19980531"));
                    test::saveScreenshot(d, "system_parameters_window");
                    click(child(d, "ButtonSave"));
                    QVERIFY(!d.isVisible());
                },
                [&] { result = dialog.exec(); });
            QCOMPARE(result, int(QDialog::Accepted));
            QVERIFY(working.KVSYSPARMS);
            // After the save the dialog reports this parameter text, and one row for kItem is
            // stored.
            QCOMPARE(dialog.shownParameter(), std::string("xMORDT=19980531"));
            QCOMPARE(rowsOf(MORParmDTPath(), kItem), std::size_t(1));
        }

        // Reopened on the same working record, the boxes and the sample show what was saved.
        SystemParametersDialog again(kItem, working);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QVERIFY(checked(again, "CheckBoxPass"));
        QVERIFY(child(again, "PanelOptions")->isVisible());
        QVERIFY(checked(again, "CheckBoxDate"));
        QCOMPARE(child<QComboBox>(again, "ComboBoxDate")->currentIndex(), 2);
        QVERIFY(!checked(again, "CheckBoxTime"));
        QVERIFY(!checked(again, "CheckBoxDelimiter"));
        QVERIFY(!checked(again, "CheckBoxPrefix"));
        QCOMPARE(sample(again), QStringLiteral("19980531"));

        // Unchecking Pass and saving removes the item's row, clears the flag and empties the
        // reported parameter.
        click(child(again, "CheckBoxPass"));
        QVERIFY(!child(again, "PanelOptions")->isVisible());
        click(child(again, "ButtonSave"));
        QCOMPARE(again.result(), int(QDialog::Accepted));
        QCOMPARE(rowsOf(MORParmDTPath(), kItem), std::size_t(0));
        QVERIFY(!working.KVSYSPARMS);
        QCOMPARE(again.shownParameter(), std::string());
    }

    void theDelimiterNeedsDateAndTimeAndALockedTableKeepsTheDialogOpen() {
        TSchedRecord working = NewItemRecord(kItem, kAdministrator, Now());
        SystemParametersDialog dialog(kItem, working);
        int result = -1;
        whileOpen(
            [&](QDialog& d) {
                click(child(d, "CheckBoxPass"));
                // With Date cleared, only the time is left in the sample.
                click(child(d, "CheckBoxDate"));
                QVERIFY(!checked(d, "CheckBoxDelimiter"));
                QCOMPARE(sample(d), QStringLiteral("MORDT=01:35_PM"));
                click(child(d, "CheckBoxDelimiter")); // without the date it cannot stay checked
                QVERIFY(!checked(d, "CheckBoxDelimiter"));
                QCOMPARE(sample(d), QStringLiteral("MORDT=01:35_PM"));
                // Index 2 of the time combo gives 24-hour time.
                choose(child<QComboBox>(d, "ComboBoxTime"), 2);
                QCOMPARE(sample(d), QStringLiteral("MORDT=13:35"));
                click(child(d, "CheckBoxTime")); // neither date nor time: the last build stays
                QCOMPARE(sample(d), QStringLiteral("MORDT=13:35"));

                // Defaults checks Pass, Date, Time and Delimiter again and resets the time format
                // to index 0.
                click(child(d, "ButtonDefaults"));
                QVERIFY(checked(d, "CheckBoxPass"));
                QVERIFY(checked(d, "CheckBoxDate"));
                QVERIFY(checked(d, "CheckBoxTime"));
                QVERIFY(checked(d, "CheckBoxDelimiter"));
                QCOMPARE(child<QComboBox>(d, "ComboBoxTime")->currentIndex(), 0);
                QCOMPARE(sample(d), QStringLiteral("MORDT=1998-05-31+01:35_PM"));

                {
                    // With the table held, Save reports "Record already in use!". The dialog stays
                    // open and the flag is untouched.
                    HeldTable held(MORParmDTPath());
                    click(child(d, "ButtonSave"));
                }
                QCOMPARE(MessageBoxes::shown().size(), 1);
                QCOMPARE(MessageBoxes::shown().last(), QStringLiteral("Record already in use!"));
                QVERIFY(d.isVisible());
                QVERIFY(!working.KVSYSPARMS);
                // Close ends the dialog as Rejected, with nothing stored and the reported
                // parameter still empty.
                click(child(d, "ButtonClose"));
                QVERIFY(!d.isVisible());
            },
            [&] { result = dialog.exec(); });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(rowsOf(MORParmDTPath(), kItem), std::size_t(0));
        QVERIFY(!working.KVSYSPARMS);
        QCOMPARE(dialog.shownParameter(), std::string());
    }
};

// QTEST_MAIN runs every private slot, with init and cleanup around each one. The moc include
// supplies the meta-object code for the Q_OBJECT class defined in this file.
QTEST_MAIN(TestCloseProgramsParametersWindows)
#include "test_close_programs_parameters_windows.moc"
