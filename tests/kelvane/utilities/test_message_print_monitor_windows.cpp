// The pop-up message editor and the files-to-print and files-to-monitor editors, driven with clicks and keys.
#include "AppPaths.h"
#include "AppSecrets.h"
#include "DateTime.h"
#include "MainWindowDriver.h"
#include "TableDump.h"
#include "TestSupport.h"
#include "WidgetDriver.h"
#include "WindowShots.h"
#include "shell/ui/FilePickers.h"
#include "shell/ui/MessageBoxes.h"
#include "utilities/FilesToMonitor.h"
#include "utilities/FilesToPrint.h"
#include "utilities/ui/FilesToMonitorDialog.h"
#include "utilities/ui/FilesToPrintDialog.h"
#include "utilities/ui/FontPicker.h"
#include "utilities/ui/MessageEditorDialog.h"
#include "utilities/ui/MessageWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

using namespace kelvane;
using namespace kelvane::ui;

namespace {

using test::child;
using test::click;
using test::clickTab;
using test::whileOpen;

// The exact wording the editor must show when it is closed with unsaved edits; tests compare it
// against MessageBoxes::shown().last(), so a change to the dialog's text has to be made here as
// well.
const QString kNotSavedQuestion = QStringLiteral("Edited message was not saved.  Do you wish to close without saving?");

// Converts std::string paths and texts from the app helpers into QString, so they can be compared
// with cell texts and queued as picker answers.
QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// A click on a cell, as a user picks a row.
void clickCell(QTableWidget* grid, int row, int column) {
    // Builds the index through the model so the cell's on-screen rectangle can be found even for a
    // row that is currently scrolled out of view.
    const QModelIndex index = grid->model()->index(row, column);
    // Scrolling first matters because visualRect gives no usable rectangle for a row outside the
    // viewport, and the click below would then miss the intended cell.
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

// Types over a cell's text: F2 opens its editor, Enter commits it.
void typeIntoCell(QTableWidget* grid, int row, int column, const QString& text) {
    clickCell(grid, row, column);
    QTest::keyClick(grid, Qt::Key_F2);
    // The editor that F2 opens is found among the viewport's children; only a visible QLineEdit is
    // taken, so any hidden one there is skipped.
    QLineEdit* editor = nullptr;
    for (QLineEdit* open : grid->viewport()->findChildren<QLineEdit*>())
        if (open->isVisible())
            editor = open;
    // QVERIFY in a void helper only returns from this helper, so when no editor opened the failure
    // is recorded and the calling test goes on with its next step.
    QVERIFY(editor);
    test::typeOver(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // QTRY_COMPARE polls until the committed text reaches the item or the default timeout runs
    // out, rather than checking once right after the key press.
    QTRY_COMPARE(grid->item(row, column)->text(), text);
}

// Reads the first `rows` cells of one column, top to bottom; item() is dereferenced, so each cell
// in that range must hold an item, and blank rows are expected to read as an empty QString.
QStringList column(QTableWidget* grid, int col, int rows) {
    QStringList texts;
    for (int row = 0; row < rows; ++row)
        texts << grid->item(row, col)->text();
    return texts;
}

// Whether the character at `position` is bold.
bool boldAt(const QTextDocument* document, int position) {
    // QTextCursor's constructor takes a non-const document; the cursor here only reads a format
    // and makes no change.
    QTextCursor cursor(const_cast<QTextDocument*>(document));
    cursor.setPosition(position + 1); // a cursor reports the format of the character before it
    // Any weight at or above QFont::Bold counts, so heavier weights also report true.
    return cursor.charFormat().fontWeight() >= QFont::Bold;
}

// Dumps the stored table as CSV using the table password, so a test can check the order in which
// rows were written without going through the loader.
std::string tableCsv(const std::string& path) {
    std::ostringstream out;
    dumpTableCsv(path, tablePassword(), out);
    return out.str();
}

} // namespace

// QtTest calls init before and cleanup after every private slot, so each test gets its own
// temporary app folder and empty message-box, picker and font queues.
class TestMessagePrintMonitorWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> m_dir;

    // Where the message editor stores record recNo; for recNo 1 this is UserMsgFilesDir() followed
    // by "/1.rtf".
    std::string messageFile(int recNo) const { return UserMsgFilesDir() + "/" + std::to_string(recNo) + ".rtf"; }

private slots:
    // A new TempDir per test keeps files written by one test from being seen by the next.
    void init() {
        m_dir = std::make_unique<test::TempDir>();
        test::prepareAppFolder(m_dir->file("app"), m_dir->path());
        // With test mode on, tests queue answers through queueAnswer and read back what was shown
        // or asked through shown() and asked().
        MessageBoxes::setTestMode(true);
        FilePickers::setTestMode(true);
        FontPicker::setTestMode(true);
    }
    // Dropping the TempDir before the next init keeps each test's files apart.
    void cleanup() { m_dir.reset(); }

    void aSavedMessageKeepsItsFormatsWhenReopened() {
        int result = -1;
        // whileOpen runs the first lambda against the dialog that the second lambda opens with
        // exec(), so the checks on d happen while that dialog is open and the exec result lands in
        // result.
        whileOpen(
            [&](QDialog& d) {
                auto* edit = child<QTextEdit>(d, "EditMessage");
                // A click near the top-left gives the editor focus with the cursor at the start of
                // the empty text.
                QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
                QTest::keyClicks(edit, QStringLiteral("Meeting at noon"));
                // The last word selected with the keyboard and made bold through the font chooser.
                QTest::keyClick(edit, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
                QCOMPARE(edit->textCursor().selectedText(), QStringLiteral("noon"));
                QFont bold = edit->currentFont();
                bold.setBold(true);
                // The queued font is the picker's answer when ButtonFont asks; asked() having one
                // entry shows the button asked exactly once.
                FontPicker::queueAnswer(bold);
                click(child(d, "ButtonFont"));
                QCOMPARE(FontPicker::asked().size(), 1);
                // "Meeting at " is eleven characters, so position 11 is the "n" of "noon"; boldAt
                // places the cursor at 12 to read that character, while position 0, "M", must stay
                // normal.
                QVERIFY(boldAt(edit->document(), 11));
                QVERIFY(!boldAt(edit->document(), 0));
                // A second paragraph, centred.
                QTest::keyClick(edit, Qt::Key_End);
                QTest::keyClick(edit, Qt::Key_Return);
                QTest::keyClicks(edit, QStringLiteral("Bring the slides"));
                click(child(d, "ButtonCenter"));
                QCOMPARE(edit->document()->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                         Qt::Alignment(Qt::AlignHCenter));
                test::saveScreenshot(d, "message_editor_window");
                click(child(d, "ButtonSave"));
                // A successful save both writes the file and closes the dialog, which ends exec()
                // with Accepted.
                QVERIFY(!d.isVisible());
            },
            [&] {
                MessageEditorDialog dialog(1);
                result = dialog.exec();
            });
        QCOMPARE(result, int(QDialog::Accepted));
        // No message box was shown, so the save raised no error or question.
        QVERIFY(MessageBoxes::shown().isEmpty());
        QVERIFY(QFileInfo::exists(q(messageFile(1))));

        // A second editor for record 1 has to load the .rtf just written, so its text and formats
        // show what reached the file.
        MessageEditorDialog again(1);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        const QTextDocument* document = child<QTextEdit>(again, "EditMessage")->document();
        QCOMPARE(document->toPlainText(), QStringLiteral("Meeting at noon\nBring the slides"));
        QVERIFY(boldAt(document, 11));
        QVERIFY(!boldAt(document, 0));
        // The first paragraph must keep no centre flag; only the paragraph edited after Return was
        // centred.
        QCOMPARE(document->findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHCenter, Qt::Alignment());
        QCOMPARE(document->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::Alignment(Qt::AlignHCenter));
        // Loading is no change: Close asks nothing.
        click(child(again, "ButtonClose"));
        // The dialog closes straight away, and the empty shown() list below proves no question was
        // asked.
        QVERIFY(!again.isVisible());
        QVERIFY(MessageBoxes::shown().isEmpty());

        // MorGenMsg's window shows the message as saved.
        MessageWindow shown(QString::fromStdString(AppDir()), 1);
        QVERIFY(shown.loaded());
        QCOMPARE(shown.messageText(), QStringLiteral("Meeting at noon\nBring the slides"));
    }

    void anUnsavedMessageIsKeptUntilTheUserLetsItGo() {
        // A folder that cannot be written to: UserMsgFiles is a file.
        std::filesystem::remove_all(UserMsgFilesDir());
        test::writeText(UserMsgFilesDir(), "not a folder");
        int result = -1;
        whileOpen(
            [&](QDialog& d) {
                auto* edit = child<QTextEdit>(d, "EditMessage");
                QTest::keyClicks(edit, QStringLiteral("Draft"));
                click(child(d, "ButtonSave"));
                QVERIFY(d.isVisible());
                // The failed save leaves the editor open and shows exactly one message box about
                // it.
                QCOMPARE(MessageBoxes::shown().size(), 1);

                // Close, Escape and the window's close box all ask; No keeps the editor.
                MessageBoxes::queueAnswer(MessageBoxes::No);
                // Each No below must keep the dialog open and the typed draft in place.
                click(child(d, "ButtonClose"));
                QVERIFY(d.isVisible());
                QCOMPARE(MessageBoxes::shown().last(), kNotSavedQuestion);
                MessageBoxes::queueAnswer(MessageBoxes::No);
                QTest::keyClick(edit, Qt::Key_Escape);
                QVERIFY(d.isVisible());
                MessageBoxes::queueAnswer(MessageBoxes::No);
                d.close(); // what the window manager does for the close box
                QVERIFY(d.isVisible());
                // Four boxes in all: the save failure plus one question for each of Close, Escape
                // and the close box.
                QCOMPARE(MessageBoxes::shown().size(), 4);
                QCOMPARE(MessageBoxes::shown().last(), kNotSavedQuestion);
                QCOMPARE(edit->toPlainText(), QStringLiteral("Draft"));

                // Yes lets the draft go, so the dialog closes without saving and exec() returns
                // Rejected.
                MessageBoxes::queueAnswer(MessageBoxes::Yes);
                click(child(d, "ButtonClose"));
                QVERIFY(!d.isVisible());
            },
            [&] {
                MessageEditorDialog dialog(2);
                result = dialog.exec();
            });
        QCOMPARE(result, int(QDialog::Rejected));
        // The path is still a plain file, so nothing was created or written there.
        QVERIFY(QFileInfo(q(UserMsgFilesDir())).isFile());
    }

    void printListsAreSavedFilesFirstWithTheirCopies() {
        const std::string first = m_dir->file("first.txt"), second = m_dir->file("second.txt");
        const std::string chosenFolder = m_dir->file("reports"), typedFolder = m_dir->file("letters");
        test::writeText(first, "1");
        test::writeText(second, "2");
        std::filesystem::create_directories(chosenFolder);
        int result = -1;
        whileOpen(
            [&](QDialog& d) {
                auto* files = child<QTableWidget>(d, "GridFiles");
                // The grid always has kPrintGridRows rows, filled or not, so blank rows sit below
                // the chosen files.
                QCOMPARE(files->rowCount(), int(kPrintGridRows));
                QCOMPARE(files->horizontalHeaderItem(0)->text(), QStringLiteral("Full Path Of Files To Print"));
                QCOMPARE(files->horizontalHeaderItem(1)->text(), QStringLiteral("Qty"));
                // Browse fills the row that is current, so the target cell is clicked before each
                // browse.
                clickCell(files, 0, 0);
                FilePickers::queueAnswer(q(first));
                click(child(d, "ButtonBrowseFiles"));
                clickCell(files, 1, 0);
                FilePickers::queueAnswer(q(second));
                click(child(d, "ButtonBrowseFiles"));
                QCOMPARE(column(files, 0, 3), QStringList({q(first), q(second), QString()}));
                // A browsed file starts with quantity "1"; the zero typed next for the second file
                // is what brings up the caution on save.
                QCOMPARE(column(files, 1, 3), QStringList({"1", "1", QString()}));
                typeIntoCell(files, 1, 1, QStringLiteral("0"));

                clickTab(d, QStringLiteral("Directories To Print"));
                auto* folders = child<QTableWidget>(d, "GridFolders");
                QVERIFY(folders->isVisible());
                clickCell(folders, 0, 0);
                FilePickers::queueAnswer(q(chosenFolder));
                click(child(d, "ButtonBrowseFolders"));
                // A browsed folder gets the same default quantity of "1" as a browsed file.
                QCOMPARE(folders->item(0, 1)->text(), QStringLiteral("1"));
                typeIntoCell(folders, 1, 0, q(typedFolder));
                typeIntoCell(folders, 1, 1, QStringLiteral("3"));
                test::saveScreenshot(d, "files_to_print_window");

                // Answering Yes to the zero-quantity caution lets the save go ahead and close the
                // dialog.
                MessageBoxes::queueAnswer(MessageBoxes::Yes);
                click(child(d, "ButtonSave"));
                QCOMPARE(MessageBoxes::shown().last(), QString::fromLatin1(kZeroQuantityCaution));
                QVERIFY(!d.isVisible());
            },
            [&] {
                FilesToPrintDialog dialog(1);
                result = dialog.exec();
            });
        QCOMPARE(result, int(QDialog::Accepted));
        // The caution was the only box shown, so nothing failed during the save.
        QCOMPARE(MessageBoxes::shown().size(), 1);

        const PrintLists stored = LoadFilesToPrint(1);
        QCOMPARE(stored.files.size(), std::size_t(2));
        QCOMPARE(stored.files[0].path, first);
        QCOMPARE(stored.files[0].quantity, std::string("1"));
        QCOMPARE(stored.files[1].path, second);
        QCOMPARE(stored.files[1].quantity, std::string("0"));
        QCOMPARE(stored.folders.size(), std::size_t(2));
        QCOMPARE(stored.folders[0].path, chosenFolder);
        QCOMPARE(stored.folders[0].quantity, std::string("1"));
        QCOMPARE(stored.folders[1].path, typedFolder);
        QCOMPARE(stored.folders[1].quantity, std::string("3"));
        // In the table the files come first, then the folders, each in grid order.
        const std::string csv = tableCsv(FilesToPrintPath());
        // npos is the largest size_t, so if the second file or the chosen folder were missing from
        // the dump, the ordering check would fail as well.
        const std::size_t a = csv.find(first), b = csv.find(second), c = csv.find(chosenFolder),
                          e = csv.find(typedFolder);
        QVERIFY(a != std::string::npos && e != std::string::npos);
        QVERIFY(a < b && b < c && c < e);
    }

    void printRowsMoveAndARefusedSaveKeepsTheTable() {
        const std::string x = m_dir->file("x.txt"), y = m_dir->file("y.txt"), z = m_dir->file("z.txt");
        PrintLists lists;
        lists.files = {{x, "1"}, {y, "2"}, {z, "3"}};
        // Seeds the table with three files; the save must report no message.
        QVERIFY(!SaveFilesToPrint(1, lists).message);
        int result = -1;
        whileOpen(
            [&](QDialog& d) {
                auto* files = child<QTableWidget>(d, "GridFiles");
                QCOMPARE(column(files, 0, 4), QStringList({q(x), q(y), q(z), QString()}));
                // The last filled row does not move down into the blank rows.
                clickCell(files, 2, 0);
                click(child(d, "ButtonMoveDown"));
                QCOMPARE(column(files, 0, 4), QStringList({q(x), q(y), q(z), QString()}));
                QCOMPARE(files->currentRow(), 2);
                // Move Up swaps rows 2 and 1 together with their quantities, and the selection
                // moves up with the row.
                click(child(d, "ButtonMoveUp"));
                QCOMPARE(column(files, 0, 4), QStringList({q(x), q(z), q(y), QString()}));
                QCOMPARE(column(files, 1, 3), QStringList({"1", "3", "2"}));
                QCOMPARE(files->currentRow(), 1);
                // Delete closes the gap; the grid keeps its rows.
                clickCell(files, 0, 0);
                // Deleting row 0 shifts the rows below up by one; the grid keeps the same number
                // of rows, with one more blank row at the end.
                click(child(d, "ButtonDelete"));
                QCOMPARE(column(files, 0, 3), QStringList({q(z), q(y), QString()}));
                QCOMPARE(files->rowCount(), int(kPrintGridRows));

                // A quantity that is no number is refused; the table stays as it was.
                typeIntoCell(files, 0, 1, QStringLiteral("two"));
                click(child(d, "ButtonSave"));
                QVERIFY(d.isVisible());
                QCOMPARE(MessageBoxes::shown().size(), 1);
                QVERIFY(MessageBoxes::shown().last().contains(QStringLiteral("two")));
                // The stored table still holds the three rows seeded before the dialog opened.
                QCOMPARE(LoadFilesToPrint(1).files.size(), std::size_t(3));

                // The caution answered No keeps the editor open, with the rows saved.
                typeIntoCell(files, 0, 1, QStringLiteral("0"));
                // Answering No to the caution still writes the rows, as the load below shows, but
                // keeps the editor open.
                MessageBoxes::queueAnswer(MessageBoxes::No);
                click(child(d, "ButtonSave"));
                QCOMPARE(MessageBoxes::shown().last(), QString::fromLatin1(kZeroQuantityCaution));
                QVERIFY(d.isVisible());
                const PrintLists saved = LoadFilesToPrint(1);
                QCOMPARE(saved.files.size(), std::size_t(2));
                QCOMPARE(saved.files[0].path, z);
                QCOMPARE(saved.files[0].quantity, std::string("0"));
                QCOMPARE(saved.files[1].path, y);
                // Cancel after that save ends with Rejected even though the table was already
                // changed.
                click(child(d, "ButtonCancel"));
                QVERIFY(!d.isVisible());
            },
            [&] {
                FilesToPrintDialog dialog(1);
                result = dialog.exec();
            });
        QCOMPARE(result, int(QDialog::Rejected));
    }

    void unreadableTablesCannotBeSavedOver() {
        // Both tables hold text that cannot be read as a table, so each dialog fails to load its
        // table.
        test::writeText(FilesToPrintPath(), "not a table");
        test::writeText(FilesToMonitorPath(), "not a table");
        FilesToPrintDialog print(1);
        // Building each dialog shows one error box, and its Save button is disabled, so the unread
        // table cannot be written over.
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QVERIFY(!child(print, "ButtonSave")->isEnabled());
        FilesToMonitorDialog monitor(1);
        QCOMPARE(MessageBoxes::shown().size(), 2);
        QVERIFY(!child(monitor, "ButtonSave")->isEnabled());
    }

    void aMonitoredFileIsRecordedAsItIsWhenSaved() {
        const std::string chosen = m_dir->file("report.txt"), typed = m_dir->file("typed.log");
        test::writeText(chosen, "hello");
        test::writeText(typed, "0123456789");
        int result = -1;
        whileOpen(
            [&](QDialog& d) {
                auto* grid = child<QTableWidget>(d, "GridFiles");
                QCOMPARE(grid->rowCount(), int(kMonitorGridRows));
                QStringList headers;
                for (int col = 0; col < grid->columnCount(); ++col)
                    headers << grid->horizontalHeaderItem(col)->text();
                QCOMPARE(headers,
                         QStringList({"Files To Monitor For Changes", "Modified Datetime At Time Of Scheduling",
                                      "Create Datetime At Time Of Scheduling", "File Size At Time Of Scheduling"}));
                // The ellipsis fills the times and the size at once.
                clickCell(grid, 0, 0);
                FilePickers::queueAnswer(q(chosen));
                // Browse fills the path, both times and the size from the file as it is at that
                // moment.
                click(child(d, "ButtonBrowse"));
                // MonitorEntryNow reads the file's current details; the times are compared through
                // MonitorDateText, the same formatter the grid uses.
                const MonitorEntry now = MonitorEntryNow(chosen);
                QCOMPARE(grid->item(0, 0)->text(), q(chosen));
                QVERIFY(!grid->item(0, 1)->text().isEmpty());
                QCOMPARE(grid->item(0, 1)->text(), q(MonitorDateText(now.modified)));
                QCOMPARE(grid->item(0, 2)->text(), q(MonitorDateText(now.created)));
                // "hello" is five bytes, so the size column reads "5".
                QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("5"));
                // Typing a path, not only browsing, fills the size: "0123456789" is ten bytes, so
                // the size column reads "10".
                typeIntoCell(grid, 1, 0, q(typed));
                QCOMPARE(grid->item(1, 3)->text(), QStringLiteral("10"));
                test::saveScreenshot(d, "files_to_monitor_window");
                click(child(d, "ButtonSave"));
                QVERIFY(!d.isVisible());
            },
            [&] {
                FilesToMonitorDialog dialog(1);
                result = dialog.exec();
            });
        // A successful save ends exec() with the dialog's own Saved code.
        QCOMPARE(result, FilesToMonitorDialog::Saved);
        const std::vector<MonitorEntry> stored = LoadFilesToMonitor(1);
        QCOMPARE(stored.size(), std::size_t(2));
        QCOMPARE(stored[0].path, chosen);
        QCOMPARE(q(MonitorDateText(stored[0].modified)), q(MonitorDateText(MonitorEntryNow(chosen).modified)));
        // Sizes are stored as doubles, so 5 bytes comes back as 5.0.
        QCOMPARE(stored[0].size, 5.0);
        QCOMPARE(stored[1].path, typed);
        QCOMPARE(stored[1].size, 10.0);
    }

    void cancelAndEscapeLeaveTheMonitorListAlone() {
        const std::string old = m_dir->file("old.txt"), other = m_dir->file("other.txt");
        test::writeText(other, "x");
        const TDateTime modified = EncodeDateTime({2026, 3, 4, 15, 6, 8, 0});
        const TDateTime created = EncodeDateTime({2025, 1, 2, 9, 0, 0, 0});
        // old.txt is never created, so the values shown for it can only come from this stored
        // entry; a false return means the store succeeded.
        QVERIFY(!StoreFilesToMonitor(1, {{old, modified, created, 42}}));
        int result = -1;
        whileOpen(
            [&](QDialog& d) {
                // A stored row shows what was recorded, not what the file is now.
                auto* grid = child<QTableWidget>(d, "GridFiles");
                QCOMPARE(grid->item(0, 0)->text(), q(old));
                QCOMPARE(grid->item(0, 1)->text(), q(MonitorDateText(modified)));
                QCOMPARE(grid->item(0, 2)->text(), q(MonitorDateText(created)));
                QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("42"));
                // Browsing into row 1 changes only the grid; nothing is written until Save.
                clickCell(grid, 1, 0);
                FilePickers::queueAnswer(q(other));
                click(child(d, "ButtonBrowse"));
                QCOMPARE(grid->item(1, 0)->text(), q(other));
                click(child(d, "ButtonCancel"));
                QVERIFY(!d.isVisible());
            },
            [&] {
                FilesToMonitorDialog dialog(1);
                result = dialog.exec();
            });
        // Cancel ends exec() with the dialog's Cancelled code.
        QCOMPARE(result, FilesToMonitorDialog::Cancelled);
        whileOpen(
            [&](QDialog& d) {
                // Escape closes the dialog, and exec() then returns 0, the value of
                // QDialog::Rejected.
                QTest::keyClick(&d, Qt::Key_Escape);
                QVERIFY(!d.isVisible());
            },
            [&] {
                FilesToMonitorDialog dialog(1);
                result = dialog.exec();
            });
        QCOMPARE(result, 0);
        // After both Cancel and Escape the stored list still holds just the one original entry,
        // with its recorded size.
        const std::vector<MonitorEntry> stored = LoadFilesToMonitor(1);
        QCOMPARE(stored.size(), std::size_t(1));
        QCOMPARE(stored[0].path, old);
        QCOMPARE(stored[0].size, 42.0);
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot in turn, with init and cleanup
// around each.
QTEST_MAIN(TestMessagePrintMonitorWindows)
#include "test_message_print_monitor_windows.moc"
