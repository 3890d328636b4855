// The item editor is one transaction: its sub-dialogs change only the editor's working copy, Save writes the
// item with every side list together, and Cancel, Escape or the window's close leave every table as it was.
#include "AppPaths.h"
#include "CtlRunner.h"
#include "MainWindowDriver.h"
#include "Processes.h"
#include "TestSupport.h"
#include "WidgetDriver.h"
#include "dbf/DbfTable.h"
#include "editor/DateListBuilder.h"
#include "editor/ItemSave.h"
#include "editor/RequiredFiles.h"
#include "editor/ui/ItemEditor.h"
#include "shell/ui/FilePickers.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/MessageBoxes.h"
#include "store/RestartMarker.h"
#include "store/SchedItemInfo.h"
#include "users/UserRights.h"
#include "utilities/FilesToMonitor.h"

#include <QLabel>
#include <QListView>
#include <QTableWidget>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

using namespace kelvane;
using namespace kelvane::ui;
using test::child;
using test::click;
using test::clickTab;
namespace fs = std::filesystem;

namespace {

// Every table, marker and message of the application folder, byte for byte.
std::map<std::string, std::string> storedFiles() {
    // Keys each file by its full path, so comparing two snapshots catches a file added, removed or
    // changed by even one byte; only kvtx.lock is left out of the comparison.
    std::map<std::string, std::string> files;
    for (const std::string& folder : {DatabaseDir(), InfiniteRestartsDir(), UserMsgFilesDir()}) {
        // The error_code overload of directory_iterator yields no entries for a folder that is
        // missing or unreadable, instead of throwing, so such a folder adds nothing to the
        // snapshot.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.is_regular_file() && entry.path().filename() != "kvtx.lock")
                files[entry.path().string()] = test::readText(entry.path().string());
    }
    return files;
}

// Clicks the centre of the cell's rectangle on the viewport, so the grid selects the cell through
// a real mouse event; a cell scrolled out of view would give an empty rectangle and the click
// would miss.
void clickCell(QTableWidget* grid, int row, int column) {
    const QRect r = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

class TestEditorTransaction : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> m_dir;

    // Prepends "--user" and the administrator name to the arguments; output and error text are
    // joined so that a refusal shows up in a failed comparison.
    std::string ctl(std::vector<std::string> args) {
        args.insert(args.begin(), {"--user", kAdministrator});
        const test::CtlResult result = test::runKelvanectl(m_dir->file("app"), std::move(args));
        return result.out + result.err;
    }
    // Item 1: every day, with a required file, a date to exclude and unlimited restarts.
    void addGuardedItem() {
        const std::string file = m_dir->file("item.ini");
        test::writeText(file, "[ITEM]\nTITLE=Guarded\nCOMMAND=/bin/true\nTYP_SC=1\nO_DAY_TM=21:30\n"
                              "RSTART_EX=Y\nINFINSTART=Y\n[REQUIRED_AND]\n/tmp/must-exist\n"
                              "[EXCLUDE_DATES]\n2027-01-01\tNew year\n");
        // The add command prints the new record number; with an empty folder the first item gets
        // number 1, which every test here then opens.
        QCOMPARE(ctl({"add", file}), std::string("1\n"));
        // INFINSTART=Y in the item file must already have created the restart marker, so the tests
        // that end the restarts start from a marker that is there.
        QVERIFY(RestartMarkerExists(1));
    }
    // The entry is selected first so that ToolView opens item 1; whileModal runs the steps while
    // the editor is modal and takes the second lambda as what opens it.
    void inEditorOf(MainWindow& window, const std::function<void(ItemEditor&)>& steps) {
        window.scheduleWidget().selectEntry(1);
        QVERIFY(test::whileModal(
            [&](QDialog& dialog) {
                auto* editor = qobject_cast<ItemEditor*>(&dialog);
                QVERIFY(editor);
                steps(*editor);
            },
            [&] { QVERIFY(test::clickTool(window, "ToolView")); }));
    }
    // In the sub-dialogs: the required file deleted, the dates to exclude cleared, the restarts ended.
    static void emptyEverySideList(ItemEditor& e) {
        // Row 0 of gridAnd holds the single required file from addGuardedItem; deleting it and
        // saving empties that list in the editor's copy only.
        clickTab(e, QStringLiteral("Pre-Existing Conditions"));
        QVERIFY(test::whileModal(
            [](QDialog& d) {
                clickCell(child<QTableWidget>(d, "gridAnd"), 0, 0);
                click(child(d, "deleteRow"));
                click(child(d, "save"));
                QVERIFY(!d.isVisible());
            },
            [&] { click(child(e, "ButtonFilesMustExist")); }));
        clickTab(e, QStringLiteral("Scheduled Times"));
        QVERIFY(test::whileModal(
            [](QDialog& d) {
                MessageBoxes::queueAnswer(MessageBoxes::Yes); // "Clear all exclusion dates from above list?"
                // The answer is queued before the click because the question appears during
                // ButtonDeleteAll; the list is then saved inside the builder and the builder
                // closed.
                click(child(d, "ButtonDeleteAll"));
                click(child(d, "ButtonSaveList"));
                click(child(d, "ButtonClose"));
                QVERIFY(!d.isVisible());
            },
            [&] { click(child(e, "ButtonExcludeDates")); }));
        // The indicator on the editor is the only sign on screen that the editor took the emptied
        // date list.
        QCOMPARE(child<QLabel>(e, "IndicatorExcludeDates")->text(), QStringLiteral("No Values Exist"));
        clickTab(e, QStringLiteral("After Completion"));
        // Choosing no restart is the third side list: the guarded item started with unlimited
        // restarts.
        chooseRestart(e, "RadioNoRestart");
    }
    // Opens the restart settings over the editor, picks the given radio button and saves; the
    // dialog must be closed afterwards, or the save was refused.
    static void chooseRestart(ItemEditor& e, const char* radio) {
        QVERIFY(test::whileModal(
            [radio](QDialog& d) {
                click(child(d, radio));
                click(child(d, "ButtonSave"));
                QVERIFY(!d.isVisible());
            },
            [&] { click(child(e, "ButtonRestartSettings")); }));
    }

private slots:
    // Each test gets a new temporary application folder; message boxes and file pickers are put in
    // test mode so the tests answer them with queueAnswer and read what was shown.
    void init() {
        m_dir = std::make_unique<test::TempDir>();
        test::prepareAppFolder(m_dir->file("app"), m_dir->path());
        MessageBoxes::setTestMode(true);
        FilePickers::setTestMode(true);
    }
    // Drops the folder object, so the next init starts from a new one.
    void cleanup() { m_dir.reset(); }

    void closingWithoutSavingLeavesEveryTableAsItWas() {
        addGuardedItem();
        auto window = test::startMainWindow(m_dir->file("app"), true);
        QVERIFY(window);
        const auto before = storedFiles(); // once the window has logged its start
        // Cancel button, the Escape key and a direct close() are the three ways of leaving without
        // Save that must all behave alike.
        const std::vector<std::pair<const char*, std::function<void(ItemEditor&)>>> ways = {
            {"Cancel", [](ItemEditor& e) { click(child(e, "ButtonCancel")); }},
            {"Escape", [](ItemEditor& e) { QTest::keyClick(&e, Qt::Key_Escape); }},
            {"the window's close", [](ItemEditor& e) { e.close(); }},
        };
        // Each way reopens the editor on the same item, so every pass starts from the stored item,
        // not from the previous pass's edits.
        for (const auto& [way, close] : ways) {
            qInfo("closing by %s", way);
            // The init-capture copies the structured binding into the lambda as its own variable.
            inEditorOf(*window, [&, close = close](ItemEditor& e) {
                emptyEverySideList(e);
                // Yes answers the unsaved-changes question that each way of closing must raise,
                // since every side list was changed.
                MessageBoxes::queueAnswer(MessageBoxes::Yes);
                close(e);
                QVERIFY(!e.isVisible());
                // The last box shown must be that question, proving the close went through the
                // editor's change check.
                QCOMPARE(MessageBoxes::shown().last(), QString::fromLatin1(kUnsavedQuestion));
            });
            // The way's name is the failure message, so a failing pass names which way of closing
            // wrote to the tables.
            QVERIFY2(storedFiles() == before, way);
        }
    }

    void saveWritesTheItemAndEverySideListTogether() {
        addGuardedItem();
        auto window = test::startMainWindow(m_dir->file("app"), true);
        QVERIFY(window);
        inEditorOf(*window, [&](ItemEditor& e) {
            emptyEverySideList(e);
            // With no question queued, this Save must close the editor by itself.
            click(child(e, "ButtonSave"));
            QVERIFY(!e.isVisible());
        });
        TSchedRecord saved;
        SchedItemGet(1, saved);
        // Both the required-file flags and the exclusion-date and restart flags must be cleared in
        // the record, and each side store must agree with its flag.
        QVERIFY(!saved.FEXIST_AND && !saved.PREC_EXIST);
        QVERIFY(!saved.EXCLDTLIST);
        QVERIFY(!saved.RSTART_EX && !saved.INFINSTART);
        QVERIFY(ReadRequiredFiles(RequiredList::And, 1).empty());
        QVERIFY(LoadItemDates(DateListKind::Exclude, 1).empty());
        // Saving no restart removes the marker that adding the item created.
        QVERIFY(!RestartMarkerExists(1));
    }

    void theLastRestartChoiceIsTheOneSaved() {
        addGuardedItem();
        auto window = test::startMainWindow(m_dir->file("app"), true);
        QVERIFY(window);
        inEditorOf(*window, [&](ItemEditor& e) {
            clickTab(e, QStringLiteral("After Completion"));
            // Two choices in a row: the indicator follows each one, and only the later one may
            // reach the tables.
            chooseRestart(e, "RadioNoRestart");
            QCOMPARE(child<QLabel>(e, "IndicatorRestart")->text(), QStringLiteral("NO"));
            chooseRestart(e, "RadioUnlimitedRestarts");
            QCOMPARE(child<QLabel>(e, "IndicatorRestart")->text(), QStringLiteral("YES"));
            click(child(e, "ButtonSave"));
            QVERIFY(!e.isVisible());
        });
        TSchedRecord saved;
        SchedItemGet(1, saved);
        // Unlimited restarts, the last choice, sets both flags and keeps the marker.
        QVERIFY(saved.RSTART_EX && saved.INFINSTART);
        QVERIFY(RestartMarkerExists(1));
    }

    void aSaveThatCannotWriteEveryListChangesNothing() {
        addGuardedItem();
        auto window = test::startMainWindow(m_dir->file("app"), true);
        QVERIFY(window);
        // Taken before the editor opens, this is the state a refused save must leave untouched.
        const auto before = storedFiles(); // once the window has logged its start
        inEditorOf(*window, [&](ItemEditor& e) {
            QTest::keyClick(child(e, "EditTaskName"), Qt::Key_End); // the title opens selected
            QTest::keyClicks(child(e, "EditTaskName"), QStringLiteral(" changed"));
            emptyEverySideList(e);
            {
                test::LockHolder held(DatesToExcludeForRecNoPath()); // another writer holds one of the lists
                click(child(e, "ButtonSave"));
                // The save is refused while the lock is held: the editor stays open with the
                // message about the record in use.
                QVERIFY(e.isVisible());
                QCOMPARE(MessageBoxes::shown().last(), QStringLiteral("Record already in use!"));
                // Each changed or added path is logged before the whole comparison fails, so a
                // failure names the file that was written.
                const auto after = storedFiles();
                for (const auto& [path, bytes] : after)
                    if (!before.count(path) || before.at(path) != bytes)
                        qWarning("changed: %s", path.c_str());
                QVERIFY(after == before);
            }
            click(child(e, "ButtonSave")); // once the list is free, the same edit saves whole
            // On failure every message shown so far, joined with " | ", says why the second save
            // did not close the editor.
            QVERIFY2(!e.isVisible(), qPrintable(MessageBoxes::shown().join(QStringLiteral(" | "))));
        });
        TSchedRecord saved;
        SchedItemGet(1, saved);
        // The title typed before the refused save is still in the editor and is what the second
        // save stores, along with the emptied lists.
        QCOMPARE(saved.TITLE, std::string("Guarded changed"));
        QVERIFY(!saved.EXCLDTLIST && LoadItemDates(DateListKind::Exclude, 1).empty());
        QVERIFY(!saved.FEXIST_AND && ReadRequiredFiles(RequiredList::And, 1).empty());
    }

    void aDateListSavedInItsBuilderIsAChangeTheEditorAsksAbout() {
        addGuardedItem();
        auto window = test::startMainWindow(m_dir->file("app"), true);
        QVERIFY(window);
        inEditorOf(*window, [&](ItemEditor& e) {
            clickTab(e, QStringLiteral("Scheduled Times"));
            QVERIFY(test::whileModal(
                [](QDialog& d) {
                    // Yes answers the clear-all question; the list is saved inside its builder,
                    // which is not the editor's Save.
                    MessageBoxes::queueAnswer(MessageBoxes::Yes);
                    click(child(d, "ButtonDeleteAll"));
                    click(child(d, "ButtonSaveList"));
                    click(child(d, "ButtonClose"));
                },
                [&] { click(child(e, "ButtonExcludeDates")); }));
            // No to the unsaved-changes question must keep the editor open, so the date list saved
            // in its builder counts as a change.
            MessageBoxes::queueAnswer(MessageBoxes::No);
            click(child(e, "ButtonCancel"));
            QVERIFY(e.isVisible());
            QCOMPARE(MessageBoxes::shown().last(), QString::fromLatin1(kUnsavedQuestion));
            // The editor's own Save is what finally writes the emptied date list.
            click(child(e, "ButtonSave"));
        });
        TSchedRecord saved;
        SchedItemGet(1, saved);
        QVERIFY(!saved.EXCLDTLIST);
        QVERIFY(LoadItemDates(DateListKind::Exclude, 1).empty());
    }

    void aNewItemNeverInheritsWhatAnotherLeftUnderItsNumber() {
        auto window = test::startMainWindow(m_dir->file("app"), true);
        QVERIFY(window);
        // Runs once cancelling the new item, then once saving it; the leftovers are written again
        // before each pass.
        for (const bool save : {false, true}) {
            qInfo(save ? "saved" : "cancelled");
            // Rows a killed writer left under number 1, which the next new item is given.
            const std::vector<std::string> leftover{"/left/over"};
            // Both writers are expected to return a false value here, so the leftover rows are in
            // place before the editor opens.
            QVERIFY(!ReplaceRequiredFiles(1, &leftover, &leftover));
            QVERIFY(!StoreFilesToMonitor(1, {MonitorEntryNow("/left/over")}));
            CreateRestartMarker(1);
            test::writeText(MessageFilePath(1), "{\\rtf1 left over}");
            QVERIFY(test::whileModal(
                [&](QDialog& dialog) {
                    auto& e = *qobject_cast<ItemEditor*>(&dialog);
                    // No item has been saved under number 1 in either pass, so the new item is
                    // given that number and meets the leftovers.
                    QCOMPARE(e.recNo(), 1);
                    QTest::keyClicks(child(e, "EditTaskName"), QStringLiteral("Fresh"));
                    // The monitor editor of the new item starts empty.
                    QVERIFY(test::whileModal(
                        [](QDialog& picker) {
                            QVERIFY(test::whileModal(
                                [](QDialog& files) {
                                    auto* grid = child<QTableWidget>(files, "GridFiles");
                                    QVERIFY(!grid->item(0, 0) || grid->item(0, 0)->text().isEmpty());
                                },
                                [&] {
                                    auto* list = child<QListView>(picker, "utilityList");
                                    // Looks for the first visible row whose text contains
                                    // "Monitor"; a click then a double-click picks it, and the
                                    // loop returns at once.
                                    for (int row = 0; row < list->model()->rowCount(); ++row) {
                                        const QModelIndex index = list->model()->index(row, 0);
                                        if (!list->isRowHidden(row) &&
                                            index.data().toString().contains(QStringLiteral("Monitor"))) {
                                            const QRect r = list->visualRect(index);
                                            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
                                            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
                                            return;
                                        }
                                    }
                                    QFAIL("no monitor utility offered");
                                }));
                        },
                        [&] { click(child(e, "ButtonUtilities")); }));
                    if (save) {
                        // A command is picked through the queued file picker answer, so the save
                        // has a command to store.
                        FilePickers::queueAnswer(QStringLiteral("/bin/true"));
                        click(child(e, "ButtonBrowseCommand"));
                        click(child(e, "ButtonSave"));
                    } else {
                        // Yes answers the unsaved-changes question raised by the typed title.
                        MessageBoxes::queueAnswer(MessageBoxes::Yes);
                        click(child(e, "ButtonCancel"));
                    }
                    QVERIFY(!e.isVisible());
                },
                [&] { QVERIFY(test::clickTool(*window, "ToolAdd")); }));
            // Whether saved or cancelled, none of the leftover required files, monitored files,
            // marker or message file may remain under number 1.
            QVERIFY(ReadRequiredFiles(RequiredList::And, 1).empty());
            QVERIFY(ReadRequiredFiles(RequiredList::Or, 1).empty());
            QVERIFY(LoadFilesToMonitor(1).empty());
            QVERIFY(!RestartMarkerExists(1));
            QVERIFY(!fs::exists(MessageFilePath(1)));
            // The item itself exists only after the saving pass.
            QCOMPARE(SchedItemExists(1), save);
        }
    }
};

QTEST_MAIN(TestEditorTransaction)
#include "test_editor_transaction.moc"
