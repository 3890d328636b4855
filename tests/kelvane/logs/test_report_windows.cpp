// The general report window and the export definition dialog, driven as a user drives them.
#include "AppFolder.h"
#include "AppPaths.h"
#include "AppSecrets.h"
#include "ScheduleRows.h"
#include "TestSupport.h"
#include "WidgetDriver.h"
#include "WindowShots.h"
#include "logs/GeneralReport.h"
#include "logs/ui/ExportDefinitionDialog.h"
#include "logs/ui/GeneralReportWindow.h"
#include "logs/ui/ReportTextView.h"
#include "shell/ui/FilePickers.h"
#include "shell/ui/MessageBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QPrinter>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>
#include <filesystem>
#include <memory>

using namespace kelvane;
using namespace kelvane::ui;
using test::child;
namespace fs = std::filesystem;

namespace {

TDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return EncodeDateTime({y, mo, d, h, mi, 0, 0});
}

// QVERIFY fails the running test and returns from this helper when the widget lookup found
// nothing, so a renamed control gives a test failure instead of a click on a null pointer.
void leftClick(QWidget* widget) {
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Converts the std::string paths and texts used by the application layer into QString, so they can
// be compared with what the Qt widgets show.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Two list rows given to the export in this order. The text export is expected to keep that order
// and to write the four cells of each row as they stand, with no heading line.
const std::vector<ListExportRow> kRows = {
    {12, "Backup", "Run Once Every Day", "Dec 14, 2026 09:00 am"},
    {3, "Report", "Every 15 minute(s)", "Dec 13, 2026 10:15 am"},
};

} // namespace

// Each slot below opens a real window or dialog and drives it through its named child widgets.
// Message boxes and file pickers run in test mode, so what they showed or asked can be read back
// after the modal loop ends.
class TestReportWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> m_dir;
    // Kept in a member because setClock only receives a raw pointer; the clock has to outlive
    // every call that reads the time during the test.
    std::unique_ptr<FixedClock> m_clock;

    // Entries of the export folder besides the application folder.
    int exportFiles() const {
        // Counts with a bool added to an int, so every directory entry except the application
        // folder adds one. Zero means no export wrote a file next to it.
        int n = 0;
        for (const auto& entry : fs::directory_iterator(m_dir->path()))
            n += entry.path().filename() != "app";
        return n;
    }

private slots:
    // Runs before every test: a fresh temporary folder holds the application folder "app", and
    // export files land in the folder's root. Each test therefore starts with no items, no reports
    // and no earlier exports.
    void init() {
        m_dir = std::make_unique<test::TempDir>();
        installAppFolder(m_dir->file("app"), m_dir->path());
        setAppDir(m_dir->file("app"));
        loadAppSecrets(AppDir());
        // The fixed time of Dec 13, 2026 10:05 keeps anything the windows stamp with the current
        // time the same on every run.
        m_clock = std::make_unique<FixedClock>(at(2026, 12, 13, 10, 5));
        setClock(m_clock.get());
        // In test mode, message boxes record their text in MessageBoxes::shown() and file pickers
        // answer from a queue and count their requests. Nothing blocks waiting for a person.
        MessageBoxes::setTestMode(true);
        FilePickers::setTestMode(true);
    }

    void cleanup() {
        // The printer handed over in the print test is a local of that test and is destroyed when
        // it returns. The hook is cleared here before another test can reach it.
        ReportTextView::setPrinterForTests(nullptr);
        // Detaches the clock before the next init replaces m_clock. Resetting m_dir then deletes
        // the whole temporary folder, logs and exports included.
        setClock(nullptr);
        m_dir.reset();
    }

    void theReportWindowShowsCopiesAndPrintsTheReport() {
        test::insertItem(12, "Backup");
        test::insertItem(3, "Report");
        QPrinter printer;
        // Printing to a PDF file lets the Print button run without a real printer. The file size
        // check further down proves that something was printed.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(q(m_dir->file("report.pdf")));
        ReportTextView::setPrinterForTests(&printer);

        QString title, shown, copied;
        bool readOnly = false, closed = false;
        QString family;
        // whileModal runs the first lambda while the window opened by the second lambda is modal.
        // All checks happen after it returns, from values captured by reference; its result must
        // be true for those values to mean anything.
        const bool ran = test::whileModal(
            [&](QDialog& window) {
                test::saveScreenshot(window, "general_report_window");
                title = window.windowTitle();
                auto* text = child<QTextEdit>(window, "ReportText");
                QVERIFY(text);
                shown = text->toPlainText();
                readOnly = text->isReadOnly();
                family = text->font().family();
                // The clipboard is emptied first, so the text read after the click can only have
                // come from the Copy button.
                QApplication::clipboard()->clear();
                leftClick(child<QPushButton>(window, "ButtonCopy"));
                copied = QApplication::clipboard()->text();
                leftClick(child<QPushButton>(window, "ButtonPrint"));
                leftClick(child<QPushButton>(window, "ButtonCancel"));
                // Read inside the callback, straight after Cancel, while the window object still
                // exists.
                closed = !window.isVisible();
            },
            [] { ShowGeneralReport(kAllItems, nullptr); });
        QVERIFY(ran);
        QCOMPARE(title, QStringLiteral("General Report Of Scheduled Items"));
        QVERIFY(readOnly);
        QCOMPARE(family, QStringLiteral("Courier New"));
        // The window shows the report file written at GeneralReportPath. The file has CRLF line
        // ends, and QTextEdit's plain text uses "\n", so the file is normalised before the
        // comparison.
        QString report = q(test::readText(GeneralReportPath()));
        report.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(shown, report);
        QVERIFY(shown.startsWith(QStringLiteral("=====")));
        // One "RECORD NUMBER:" heading per inserted item, so two here.
        QCOMPARE(int(shown.count(QStringLiteral("RECORD NUMBER:"))), 2);
        QCOMPARE(copied, report);
        QCOMPARE(printer.docName(), QStringLiteral("General REport Of Scheduled Items"));
        QVERIFY(fs::file_size(m_dir->file("report.pdf")) > 0);
        QVERIFY(closed);
        // No message box was raised while copying, printing or closing.
        QVERIFY(MessageBoxes::shown().isEmpty());
    }

    // Passing a record number instead of kAllItems limits the report to that item. Item 12 must
    // not appear, even though it exists.
    void theReportOfOneItem() {
        test::insertItem(12, "Backup");
        test::insertItem(3, "Report");
        QString shown;
        QVERIFY(
            test::whileModal([&](QDialog& window) { shown = child<QTextEdit>(window, "ReportText")->toPlainText(); },
                             [] { ShowGeneralReport(3, nullptr); }));
        QCOMPARE(int(shown.count(QStringLiteral("RECORD NUMBER:"))), 1);
        // Labels are padded so that every value starts in the same column: "RECORD NUMBER:" (14
        // characters) gets 6 spaces and "TITLE:" (6) gets 14, and both values begin at column 21.
        QVERIFY(shown.contains(QStringLiteral("RECORD NUMBER:      3\nTITLE:              Report\n")));
    }

    void theListExportedAsTabDelimitedText() {
        const QString file = q(m_dir->file("list.TXT"));
        // The next file dialog the export opens answers with this path, so pressing OK writes
        // list.TXT into the temporary folder.
        FilePickers::queueAnswer(file);
        QString title;
        QStringList formats;
        // Each flag starts at the opposite of its expected value, so a callback that never reached
        // a line cannot pass by accident.
        bool optionsAtFirst = true, optionsForText = false;
        QString firstDelimiter, chosenDelimiter;
        int delimiters = 0;
        bool quotesAtFirst = false, quotesAfterClick = true;
        const bool ran = test::whileModal(
            [&](QDialog& dialog) {
                title = dialog.windowTitle();
                auto* format = child<QComboBox>(dialog, "ComboFormat");
                auto* options = child<QGroupBox>(dialog, "GroupTextOptions");
                auto* delimiter = child<QComboBox>(dialog, "ComboDelimiter");
                auto* quotes = child<QCheckBox>(dialog, "CheckQuotes");
                QVERIFY(format && options && delimiter && quotes);
                for (int i = 0; i < format->count(); ++i)
                    formats << format->itemText(i);
                optionsAtFirst = options->isVisible();
                // Entry 1 is the delimited text format. Choosing it is what makes the text options
                // group visible; with the table entry it stays hidden.
                test::choose(format, 1);
                optionsForText = options->isVisible();
                delimiters = delimiter->count();
                firstDelimiter = delimiter->currentText();
                // The last of the 33 delimiter entries is "Tab". The first, selected by default,
                // is "@".
                test::choose(delimiter, delimiter->count() - 1);
                chosenDelimiter = delimiter->currentText();
                quotesAtFirst = quotes->isChecked();
                // Quotes start checked. One click turns them off, which is why the expected file
                // below has no quote marks.
                test::click(quotes);
                quotesAfterClick = quotes->isChecked();
                test::saveScreenshot(dialog, "export_definition_window");
                leftClick(child<QPushButton>(dialog, "ButtonOK"));
            },
            [] { ExportScheduleList(kRows, nullptr); });
        QVERIFY(ran);
        QCOMPARE(title, QStringLiteral("Export Of Scheduled Item List"));
        QCOMPARE(formats, (QStringList{QStringLiteral("FoxPro File (.DBF)"),
                                       QStringLiteral("Delimited AScii Text File (.TXT)")}));
        QVERIFY(!optionsAtFirst);
        QVERIFY(optionsForText);
        QCOMPARE(delimiters, 33);
        QCOMPARE(firstDelimiter, QStringLiteral("@"));
        QCOMPARE(chosenDelimiter, QStringLiteral("Tab"));
        QVERIFY(quotesAtFirst);
        QVERIFY(!quotesAfterClick);
        // OK opened exactly one file dialog, and it was answered from the queue.
        QCOMPARE(int(FilePickers::asked().size()), 1);
        QCOMPARE(MessageBoxes::shown(), QStringList{QStringLiteral("Ascii File Created.  \n") + file});
        // One line per kRows entry, cells joined by a tab and ended with CRLF, no quotes and no
        // heading line.
        QCOMPARE(q(test::readText(file.toStdString())),
                 QStringLiteral("12\tBackup\tRun Once Every Day\tDec 14, 2026 09:00 am\r\n"
                                "3\tReport\tEvery 15 minute(s)\tDec 13, 2026 10:15 am\r\n"));
    }

    // Without touching the format box the default entry 0, the table format, is used, so OK alone
    // produces a .DBF file.
    void theListExportedAsATable() {
        const QString file = q(m_dir->file("list.DBF"));
        FilePickers::queueAnswer(file);
        QVERIFY(test::whileModal([&](QDialog& dialog) { leftClick(child<QPushButton>(dialog, "ButtonOK")); },
                                 [] { ExportScheduleList(kRows, nullptr); }));
        // Both messages are expected in this order: first the table creation, then the
        // file-created notice.
        QCOMPARE(MessageBoxes::shown(), (QStringList{QStringLiteral("Create succceeded for table ") + file,
                                                     QStringLiteral("FoxPro .DBF File Created")}));
        QVERIFY(fs::exists(file.toStdString()));
    }

    // Four ways to leave the dialog without writing. Cancel and Escape close it before any file
    // dialog, so the count is 0. Pressing OK opens one file dialog, and with no answer queued it
    // returns nothing, so the count is 1. Both formats are tried for that case.
    void cancellingWritesNothing_data() {
        QTest::addColumn<bool>("chooseText");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("fileDialogs");
        QTest::newRow("Cancel") << false << QStringLiteral("cancel") << 0;
        QTest::newRow("Escape") << true << QStringLiteral("escape") << 0;
        QTest::newRow("file dialog cancelled, table") << false << QStringLiteral("ok") << 1;
        QTest::newRow("file dialog cancelled, text") << true << QStringLiteral("ok") << 1;
    }

    void cancellingWritesNothing() {
        QFETCH(bool, chooseText);
        QFETCH(QString, how);
        QFETCH(int, fileDialogs);
        QVERIFY(test::whileModal(
            [&](QDialog& dialog) {
                if (chooseText)
                    test::choose(child<QComboBox>(dialog, "ComboFormat"), 1);
                // how selects the way the dialog is closed: the Cancel button, the Escape key sent
                // to the dialog, or OK followed by the unanswered file dialog.
                if (how == QLatin1String("cancel"))
                    leftClick(child<QPushButton>(dialog, "ButtonCancel"));
                else if (how == QLatin1String("escape"))
                    QTest::keyClick(&dialog, Qt::Key_Escape);
                else
                    leftClick(child<QPushButton>(dialog, "ButtonOK")); // the file dialog answers nothing
            },
            [] { ExportScheduleList(kRows, nullptr); }));
        // Together with the checks below, this shows that no step of the export ran past the point
        // where the dialog or the file picker was left.
        QCOMPARE(int(FilePickers::asked().size()), fileDialogs);
        QVERIFY(MessageBoxes::shown().isEmpty());
        // Nothing but the application folder is in the temporary folder, so no partial file was
        // left behind.
        QCOMPARE(exportFiles(), 0);
    }

    // Each row maps a combo entry to the format constant the request must hold. The table and text
    // entries take their file name from the queued picker answer; the clipboard entry asks for no
    // file and keeps an empty name.
    void theCompletedRequest_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("fileDialogs");
        QTest::newRow("table") << 0 << QStringLiteral("/tmp/out.DBF") << kExportTable << QStringLiteral("/tmp/out.DBF")
                               << QStringLiteral("@") << 1;
        QTest::newRow("text") << 1 << QStringLiteral("/tmp/out.TXT") << kExportText << QStringLiteral("/tmp/out.TXT")
                              << QStringLiteral("@") << 1;
        // No answer is queued for the clipboard row, so an unexpected file dialog would show up in
        // the fileDialogs count.
        QTest::newRow("clipboard") << 2 << QString() << kExportClipboard << QString() << QStringLiteral("@") << 0;
    }

    // As the run log history asks: all three formats offered, its own caption.
    void theCompletedRequest() {
        QFETCH(int, entry);
        QFETCH(QString, answer);
        QFETCH(int, format);
        QFETCH(QString, fileName);
        QFETCH(QString, delimiter);
        QFETCH(int, fileDialogs);
        // Only the file formats get a queued answer. An empty answer means no file dialog is
        // expected at all.
        if (!answer.isEmpty())
            FilePickers::queueAnswer(answer);
        TExportInfo request;
        request.caption = "Export Of Invocations Avoided Log";
        // With all three formats offered the combo holds table, text and clipboard at entries 0, 1
        // and 2, matching the entry column of the data rows.
        request.offerTable = request.offerText = request.offerClipboard = true;
        QString title;
        bool options = false;
        // ShowExportDefinition fills the request object in place. The format, file name, delimiter
        // and quotes flag are read from it after the dialog closes.
        QVERIFY(test::whileModal(
            [&](QDialog& dialog) {
                title = dialog.windowTitle();
                test::choose(child<QComboBox>(dialog, "ComboFormat"), entry);
                options = child<QGroupBox>(dialog, "GroupTextOptions")->isVisible();
                leftClick(child<QPushButton>(dialog, "ButtonOK"));
            },
            [&] { ShowExportDefinition(request, nullptr); }));
        QCOMPARE(title, QStringLiteral("Export Of Invocations Avoided Log"));
        // The text options group is visible for the text and clipboard entries and hidden only for
        // the table entry 0.
        QCOMPARE(options, entry != 0);
        QCOMPARE(request.format, format);
        QCOMPARE(q(request.fileName), fileName);
        // The delimiter and quotes were never changed, so the request keeps their defaults: "@"
        // and quotes on.
        QCOMPARE(q(request.delimiter), delimiter);
        QVERIFY(request.withQuotes);
        QCOMPARE(int(FilePickers::asked().size()), fileDialogs);
        // The dialog uses the caption for its title and leaves it unchanged in the request.
        QCOMPARE(q(request.caption), QStringLiteral("Export Of Invocations Avoided Log"));
    }
};

// QTEST_MAIN builds the QApplication that the widgets, the clipboard and the printer need, then
// runs every private slot with init and cleanup around each one.
QTEST_MAIN(TestReportWindows)
#include "test_report_windows.moc"
