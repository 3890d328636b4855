// The "Run Log History" window driven as a user drives it: tabs, report previews and exports.
#include "AppFolder.h"
#include "AppPaths.h"
#include "AppSecrets.h"
#include "RunFiles.h"
#include "ScheduleRows.h"
#include "TestSupport.h"
#include "WidgetDriver.h"
#include "WindowShots.h"
#include "engine/LaunchChecks.h"
#include "logs/ui/RunLogHistoryDialog.h"
#include "settings/DisplayFormats.h"
#include "shell/ui/FilePickers.h"
#include "shell/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <filesystem>
#include <memory>

using namespace kelvane;
using kelvane::ui::FilePickers;
using kelvane::ui::MessageBoxes;
using kelvane::ui::RunLogHistoryDialog;
using test::child;
namespace fs = std::filesystem;

namespace {

// Builds the execution-log text of one launch of item 3 from a start part and, only when
// `finished` is true, an end part. A launch without the end part is shown in the grid as still
// running, with empty end time and result columns. `launchTime` is what the Launch Time column
// shows, and `number` is passed in so the two launches written in init differ.
std::string launch(const std::string& launchTime, bool finished, const char* number) {
    const std::string start = executionLogStartPart({"NA",
                                                     "3_SRID-2026-03-01_09-00-00",
                                                     launchTime,
                                                     "Nightly Backup",
                                                     "/bin/true",
                                                     "/tmp",
                                                     "-v",
                                                     "60000",
                                                     "1",
                                                     number,
                                                     "Feb 01, 2026 08:00:00 am",
                                                     "Feb 02, 2026 08:00:00 am",
                                                     "",
                                                     "alice",
                                                     "example.org",
                                                     "1048576000",
                                                     "1024000",
                                                     "1000",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "FALSE",
                                                     "4096"});
    // The first value of the end part is the end time that column 1 shows. With the 09:00:00
    // start, it is behind the elapsed minutes of "1" read from column 3.
    return finished ? start + executionLogEndPart({"Mar 01, 2026 09:01:05 am", "FALSE", "FALSE", "1", "65"}) : start;
}

// Fails unless the named button exists, is visible and is enabled, so a click never goes unnoticed
// to a hidden or disabled button. QVERIFY returns only from this helper: the failure is recorded,
// but the caller goes on.
void clickButton(QWidget& window, const char* name) {
    auto* button = child<QPushButton>(window, name);
    QVERIFY(button && button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// Holds the temporary files the window works on while it is open. The list is built once, on the
// first call, and reused after that. showsBothLogsOnTheirPages checks that each file exists while
// the dialog is up and that none is left after it closes.
const std::vector<std::string>& viewFiles() {
    static const std::vector<std::string> files = {TempRunsLogPath(), TempRunLogForDupingPath(),
                                                   TempRunsAvoidedLogPath(), TempRunsAvoidedLogForDupingPath()};
    return files;
}

} // namespace

// Each test opens the dialog with test::whileModal, which passes the dialog opened by its second
// lambda to its first. A flag set at the end of the first lambda proves it ran to the end, because
// a failed QVERIFY returns only from the lambda.
class TestRunLogHistoryWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> m_dir;

private slots:
    // The app folder is installed, made current and given its secrets before any log is written,
    // because runfiles::executionLog and RecordAvoidedRun work under it. Item 5 gets no logs at
    // all, for anItemThatNeverRanShowsEmptyPages.
    void init() {
        m_dir = std::make_unique<test::TempDir>();
        const std::string app = m_dir->file("app");
        installAppFolder(app, m_dir->path());
        setAppDir(app);
        loadAppSecrets(app);
        SetDisplayFormats(3, 3);
        // In test mode, message boxes are recorded in MessageBoxes::shown() and file pickers
        // answer from FilePickers::queueAnswer. No real dialog blocks the run.
        MessageBoxes::setTestMode(true);
        FilePickers::setTestMode(true);

        test::insertItem(3, "Nightly Backup");
        test::insertItem(5, "Never ran");
        // Two launches in one log, in this order: the finished one becomes grid row 0 and the
        // running one row 1.
        test::writeText(runfiles::executionLog(app, 3),
                        launch("Mar 01, 2026 09:00:00 am", true, "1") + launch("Mar 01, 2026 10:00:00 am", false, "2"));
        // The first launch failed and left what it wrote; the second is still running.
        const std::string results = runfiles::launchResultsFolder(runfiles::executionLog(app, 3));
        // The results folder is derived from the execution log's path. The files named after the
        // group run ID plus "_1" give row 0 its "exit 3" result and the text the output viewer
        // shows.
        fs::create_directories(results);
        test::writeText(results + "/3_SRID-2026-03-01_09-00-00_1.status", launchStatusText("exit 3", 10));
        test::writeText(results + "/3_SRID-2026-03-01_09-00-00_1.out", "disk full\n");
        // One avoided run with attempt time 14:05:09, which the avoided grid shows as "02:05:09
        // pm". Its andResult of "FAIL" appears in column 5, and the `true` passed to
        // RecordAvoidedRun appears as "TRUE" in column 9.
        LaunchCheckReport avoided;
        avoided.ok = false;
        avoided.commandFound = avoided.workingFolderFound = true;
        avoided.andResult = "FAIL";
        avoided.account = "alice";
        avoided.computer = "example.org";
        avoided.attempt = EncodeDateTime({2026, 3, 1, 14, 5, 9, 0});
        RecordAvoidedRun(test::makeItem(3, "Nightly Backup"), true, avoided);
    }

    // Undoes every override that init and the tests set, so the next test starts with the real
    // printer and real dialogs. The temporary folder is removed last.
    void cleanup() {
        RunLogHistoryDialog::setPrinterForTests(nullptr);
        MessageBoxes::setTestMode(false);
        FilePickers::setTestMode(false);
        m_dir.reset();
    }

    void showsBothLogsOnTheirPages() {
        bool checked = false;
        QVERIFY(test::whileModal(
            [&](QDialog& d) {
                QCOMPARE(d.windowTitle(), QStringLiteral("Run Log History"));
                // The temporary files exist only while the dialog is open.
                for (const auto& path : viewFiles())
                    QVERIFY2(fs::exists(path), path.c_str());
                QCOMPARE(child<QLineEdit>(d, "EditTitle")->text(), QStringLiteral("Nightly Backup"));
                QCOMPARE(child<QLineEdit>(d, "EditCommand")->text(), QStringLiteral("/bin/true"));

                auto* tabs = child<QTabWidget>(d, "Tabs");
                QCOMPARE(tabs->tabText(0), QStringLiteral("Invocations Attempted"));
                QCOMPARE(tabs->tabText(1), QStringLiteral("Invocations Avoided"));
                QCOMPARE(tabs->currentIndex(), 0);
                auto* attempted = child<QTableWidget>(d, "GridAttempted");
                QCOMPARE(attempted->rowCount(), 2);
                QCOMPARE(attempted->columnCount(), 29);
                QCOMPARE(attempted->horizontalHeaderItem(0)->text(), QStringLiteral("Launch Time"));
                QCOMPARE(attempted->horizontalHeaderItem(2)->text(), QStringLiteral("Result"));
                QCOMPARE(attempted->horizontalHeaderItem(28)->text(), QStringLiteral("Restart Stop Date Used"));
                QCOMPARE(attempted->item(0, 0)->text(), QStringLiteral("Mar 01, 2026 09:00:00 am"));
                QCOMPARE(attempted->item(0, 1)->text(), QStringLiteral("Mar 01, 2026 09:01:05 am"));
                QCOMPARE(attempted->item(0, 2)->text(), QStringLiteral("exit 3"));
                QCOMPARE(attempted->item(0, 3)->text(), QStringLiteral("1")); // elapsed minutes
                QCOMPARE(attempted->item(1, 1)->text(), QString());           // still running
                QCOMPARE(attempted->item(1, 2)->text(), QString());
                QCOMPARE(attempted->columnWidth(7), 300);
                // QTRY_COMPARE polls until its timeout, because the header height may only settle
                // after the dialog has been laid out.
                QTRY_COMPARE(attempted->horizontalHeader()->height(), 27);
                QCOMPARE(attempted->editTriggers(), QAbstractItemView::NoEditTriggers);
                // Only the report button of the tab shown is visible, and the buttons swap when
                // the tab changes.
                QVERIFY(child<QPushButton>(d, "ButtonReportAttempted")->isVisible());
                QVERIFY(!child<QPushButton>(d, "ButtonReportAvoided")->isVisible());
                test::saveScreenshot(d, "run_log_history_window");

                test::clickTab(d, QStringLiteral("Invocations Avoided"));
                QCOMPARE(tabs->currentIndex(), 1);
                auto* avoided = child<QTableWidget>(d, "GridAvoided");
                QCOMPARE(avoided->rowCount(), 1);
                QCOMPARE(avoided->columnCount(), 27);
                QCOMPARE(avoided->horizontalHeaderItem(5)->text(), QStringLiteral("All Files In \"AND\" List Found"));
                QCOMPARE(avoided->item(0, 0)->text(), QStringLiteral("Mar 01, 2026 02:05:09 pm"));
                QCOMPARE(avoided->item(0, 5)->text(), QStringLiteral("FAIL"));
                QCOMPARE(avoided->item(0, 9)->text(), QStringLiteral("TRUE")); // a test run
                QCOMPARE(avoided->columnWidth(0), 160);
                QTRY_COMPARE(avoided->horizontalHeader()->height(), 41);
                QVERIFY(!child<QPushButton>(d, "ButtonReportAttempted")->isVisible());
                QVERIFY(child<QPushButton>(d, "ButtonReportAvoided")->isVisible());
                test::saveScreenshot(d, "run_log_history_avoided_window");

                test::clickTab(d, QStringLiteral("Invocations Attempted"));
                QVERIFY(child<QPushButton>(d, "ButtonReportAttempted")->isVisible());
                // Closing hides the dialog. Once whileModal returns, the temporary files must be
                // gone but the execution log itself must remain.
                clickButton(d, "ButtonClose");
                QVERIFY(!d.isVisible());
                checked = true;
            },
            [] { ui::ShowRunLogHistory(3, nullptr); }));
        QVERIFY(checked);
        for (const auto& path : viewFiles())
            QVERIFY2(!fs::exists(path), path.c_str());
        QVERIFY(fs::exists(runfiles::executionLog(AppDir(), 3)));
    }

    void theOutputOfAChosenLaunchIsShownOnRequest() {
        bool shown = false;
        QVERIFY(test::whileModal(
            [&](QDialog& d) {
                auto* attempted = child<QTableWidget>(d, "GridAttempted");
                auto* show = child<QPushButton>(d, "ButtonShowOutput");
                QVERIFY(show->isVisible());
                QVERIFY(!show->isEnabled()); // no launch chosen yet
                // Any cell of row 0 chooses the first launch, the one with output files. The click
                // goes to the viewport at the cell's centre, because the table takes mouse events
                // there.
                const QRect cell = attempted->visualRect(attempted->model()->index(0, 4));
                QTest::mouseClick(attempted->viewport(), Qt::LeftButton, {}, cell.center());
                QVERIFY(show->isEnabled());
                // A nested whileModal: the output viewer is a second modal dialog opened from the
                // history window. `shown` proves its checks ran.
                QVERIFY(test::whileModal(
                    [&](QDialog& viewer) {
                        QCOMPARE(viewer.objectName(), QStringLiteral("LaunchOutput"));
                        QCOMPARE(child<QPlainTextEdit>(viewer, "OutputText")->toPlainText(),
                                 QStringLiteral("disk full\n"));
                        test::saveScreenshot(viewer, "run_log_launch_output");
                        clickButton(viewer, "ButtonCloseOutput");
                        shown = true;
                    },
                    [&] { QTest::mouseClick(show, Qt::LeftButton); }));
                test::clickTab(d, QStringLiteral("Invocations Avoided"));
                QVERIFY(!show->isVisible()); // avoided runs wrote nothing
                clickButton(d, "ButtonClose");
            },
            [] { ui::ShowRunLogHistory(3, nullptr); }));
        QVERIFY(shown);
    }

    // Item 5 has no execution log and no avoided rows, so both grids open empty without any
    // message box.
    void anItemThatNeverRanShowsEmptyPages() {
        QVERIFY(test::whileModal(
            [&](QDialog& d) {
                QCOMPARE(child<QLineEdit>(d, "EditTitle")->text(), QStringLiteral("Never ran"));
                QCOMPARE(child<QTableWidget>(d, "GridAttempted")->rowCount(), 0);
                QCOMPARE(child<QTableWidget>(d, "GridAvoided")->rowCount(), 0);
            },
            [] { ui::ShowRunLogHistory(5, nullptr); }));
        QVERIFY(MessageBoxes::shown().isEmpty());
    }

    void exportsThePageShownToAText() {
        // The answer is queued before the dialog opens, so the file picker in test mode returns
        // this path when the export asks for a file.
        const QString path = QString::fromStdString(m_dir->file("avoided.TXT"));
        FilePickers::queueAnswer(path);
        bool exported = false;
        QVERIFY(test::whileModal(
            [&](QDialog& d) {
                test::clickTab(d, QStringLiteral("Invocations Avoided"));
                const bool asked = test::whileModal(
                    [&](QDialog& e) {
                        QCOMPARE(e.windowTitle(), QStringLiteral("Export Of Invocations Avoided Log"));
                        auto* format = child<QComboBox>(e, "ComboFormat");
                        auto* delimiter = child<QComboBox>(e, "ComboDelimiter");
                        QVERIFY(format && delimiter);
                        QCOMPARE(format->count(), 3); // the table, the text file and the clipboard
                        QCOMPARE(format->itemText(2), QStringLiteral("Windows Clipboard (copy\\paste actions)"));
                        // Index 1 is the text file, which shows the delimiter box. Delimiter index
                        // 0 is ",". The quotes box starts checked and is cleared here.
                        test::choose(format, 1);
                        QTRY_VERIFY(delimiter->isVisible());
                        test::choose(delimiter, 0);
                        QCOMPARE(delimiter->currentText(), QStringLiteral(","));
                        auto* quotes = child<QCheckBox>(e, "CheckQuotes");
                        QVERIFY(quotes && quotes->isChecked());
                        test::click(quotes);
                        QVERIFY(!quotes->isChecked());
                        clickButton(e, "ButtonOK");
                    },
                    [&] { clickButton(d, "ButtonExport"); });
                QVERIFY(asked);
                exported = true;
            },
            [] { ui::ShowRunLogHistory(3, nullptr); }));
        QVERIFY(exported);
        // The list is checked for emptiness first, because last() on an empty list is undefined.
        // The last message names the file created.
        QVERIFY(!MessageBoxes::shown().isEmpty());
        QCOMPARE(MessageBoxes::shown().last(), QStringLiteral("Ascii File Created.  \n") + path);

        const std::string text = test::readText(path.toStdString());
        // rfind with position 0 tests that the text starts with the heading. The avoided export's
        // heading also begins with "Attempted Launch Time".
        QVERIFY2(text.rfind("Attempted Launch Time,Title,Command To Run Or File To Open,", 0) == 0, text.c_str());
        int lines = 0;
        // Counts the CRLF-ended lines: the heading plus the one avoided run gives 2. The character
        // just before each CRLF must be the delimiter.
        for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", end + 2)) {
            ++lines;
            QCOMPARE(text[end - 1], ','); // every line, the heading line included, ends with the delimiter
        }
        QCOMPARE(lines, 2);
        // With the quotes box cleared, the date field is still in quotes, while the title and
        // command are not.
        QVERIFY(text.find("\"Mar 01, 2026 02:05:09 pm\",Nightly Backup,/bin/true,") != std::string::npos);
    }

    void previewsTheFormattedReportOfEachPage() {
        // A PDF printer writing into the temporary folder is handed to the dialog, so previews
        // never reach a real printer. cleanup removes it again.
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(m_dir->file("report.pdf")));
        RunLogHistoryDialog::setPrinterForTests(&printer);
        QStringList previews;
        QVERIFY(test::whileModal(
            [&](QDialog& d) {
                const std::pair<const char*, const char*> pages[] = {{"Invocations Attempted", "ButtonReportAttempted"},
                                                                     {"Invocations Avoided", "ButtonReportAvoided"}};
                // Each page's report button opens its own preview. reject() closes it, and only
                // the first preview is saved as a screenshot.
                for (const auto& [tab, button] : pages) {
                    test::clickTab(d, QString::fromLatin1(tab));
                    const bool opened = test::whileModal(
                        [&](QDialog& p) {
                            QVERIFY(qobject_cast<QPrintPreviewDialog*>(&p));
                            previews << p.windowTitle();
                            if (previews.size() == 1)
                                test::saveScreenshot(p, "run_log_report_preview_window");
                            p.reject();
                        },
                        [&] { clickButton(d, button); });
                    QVERIFY(opened);
                    QVERIFY(d.isVisible()); // closing the preview leaves the history open
                }
            },
            [] { ui::ShowRunLogHistory(3, nullptr); }));
        QCOMPARE(previews,
                 QStringList({QStringLiteral("Log Report Of Invocations Attempted"),
                              QStringLiteral("Log Report Of Invocations Avoided Due To Failed Pre-Conditions")}));
        // The dialog set the page size of the printer it was given to Letter.
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::Letter);

        // Builds the attempted report of item 3 directly, outside the dialog, from the same rows
        // the grid shows. With two launches this gives three rules: one under the header and one
        // under each launch.
        const RunLogReport report =
            BuildRunLogReport(RunLogPage::Attempted, RunLogPageRows(RunLogPage::Attempted, 3), "Nightly Backup", Now());
        const QString html = RunLogHistoryDialog::reportHtml(report);
        QVERIFY(html.contains(QStringLiteral("<b>Group Run ID:</b>")));
        QVERIFY(html.contains(QStringLiteral("3_SRID-2026-03-01_09-00-00")));
        QCOMPARE(html.count(QStringLiteral("<hr/>")), 3); // under the header and under each of the two launches
    }
};

QTEST_MAIN(TestRunLogHistoryWindow)
#include "test_run_log_history_window.moc"
