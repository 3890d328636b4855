// The controller window's run: confirmation, sound before or during the run, the notices, and the change
// report window.
#include "ControllerDialogs.h"
#include "ControllerPrompts.h"
#include "ControllerWindow.h"
#include "ReportTextView.h"
#include "RunFiles.h"
#include "TestSupport.h"
#include "WidgetDriver.h"
#include "WindowShots.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

using namespace kelvane;
using namespace kelvane::controller;
using namespace kelvane::controller::ui;
namespace fs = std::filesystem;

namespace {

// Records what the controller would show; the confirmation is answered from `confirmAnswer`.
class RecordingPrompts : public ControllerPrompts {
public:
    // Both kinds of notice go into the one list, so a test that expects silence checks a single
    // list; timedNotice also keeps its duration.
    void information(QWidget*, const QString& text) override { shown << text; }
    void timedNotice(QWidget*, const QString& text, int seconds) override {
        shown << text;
        noticeSeconds = seconds;
    }
    // The confirmation is logged under the item title and answered from confirmAnswer.
    bool confirmLaunch(QWidget*, const QString& title, const QString&, const QString&) override {
        shown << QStringLiteral("confirm ") + title;
        return confirmAnswer;
    }
    // Change reports are kept apart from notices so a report never counts as a shown message.
    void changeReport(QWidget*, const QString& text) override { reports << text; }
    QStringList shown, reports;
    bool confirmAnswer = true;
    int noticeSeconds = 0;
};

// Writes a mono, 16-bit, 8000 Hz PCM file of silence whose playing time is the given number of
// seconds.
void writeWav(const std::string& path, double seconds) {
    // Data bytes are whole samples times 2: 1.5 s gives 12000 samples and 24000 bytes, and 3.5 s
    // gives 56000 bytes.
    const std::uint32_t rate = 8000, bytes = static_cast<std::uint32_t>(seconds * rate) * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size counts the 36 header bytes after this field plus the data.
    u32(36 + bytes);
    out << "WAVEfmt ";
    // Format 1 (PCM), 1 channel, the sample rate, a byte rate of rate × 2, a block size of 2, and
    // 16 bits per sample.
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    out << "data";
    u32(bytes);
    out << std::string(bytes, '\0');
}

// Finds the first occurrence of the word followed by a blank and parses the number after it, so
// "ran 12.5" gives 12.5; stod ignores the rest of the line, and -1 means the word is absent.
double stampOf(const std::string& text, const std::string& word) {
    const auto at = text.find(word + " ");
    return at == std::string::npos ? -1 : std::stod(text.substr(at + word.size() + 1));
}

} // namespace

// Each slot runs a real ControllerWindow on item 3 in a fresh temporary application folder, with a
// job script whose stamped output and the sound log show whether, and when, the job and the sound
// ran.
class TestControllerWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> m_dir;
    std::string m_app, m_job, m_jobOut, m_soundLog;

    // The item's profile as kelvane writes it; the extra lines come first, so they win.
    void writeProfile(const std::string& extra, const std::string& command = "") {
        test::writeText(
            runfiles::profile(m_app, 3),
            "[RECORD INFO]\r\n" + extra +
                "JOB STREAM ID=NA\r\nLAUNCH REQUEST ID=3_SRID-x\r\nTITLE=Nightly\r\nCOMMAND=" +
                (command.empty() ? m_job : command) + "\r\nPARMS= \r\nWRK_DIR=" + m_app +
                "\r\nMAX_LOG=10\r\nLOG_FILE_NAME=" + runfiles::executionLog(m_app, 3) +
                "\r\nSHOWOPTS=0\r\nMAXRUNTIME=0\r\nINFINIWAIT=1\r\nTRACK_SCHEDULED_ITEM=1\r\nDESC_SIZE=14\r\n");
        test::writeText(runfiles::description(m_app, 3), "NO DESCRIPTION");
    }
    // Stays empty until the job script has run once.
    std::string jobOut() { return test::readTextIfAny(m_jobOut); }
    std::string soundLog() { return test::readTextIfAny(m_soundLog); }

    // Captured when the test object is built, before any test changes the current folder.
    fs::path m_startDir = fs::current_path();

private slots:
    // The controller enters the item's working folder, which each test removes with its folder.
    void cleanup() { fs::current_path(m_startDir); }

    // Runs before each slot and replaces the previous TempDir, so no profile, log or job output
    // carries over between tests.
    void init() {
        m_dir = std::make_unique<test::TempDir>();
        m_app = m_dir->path();
        for (const char* folder : {"ExecProfiles", "ExecLogs", "InfiniteRestarts", "UserMsgFiles"})
            fs::create_directories(m_dir->file(folder));
        m_jobOut = m_dir->file("job.out");
        m_soundLog = m_dir->file("sound.log");
        m_job = m_dir->file("job.sh");
        // The stamp is seconds and nanoseconds since the epoch, which lets tests compare it with
        // the sound log's stamps.
        test::writeScript(m_job, "echo \"ran $(date +%s.%N)\" >> '" + m_jobOut + "'");
        qputenv("KELVANE_SOUND_LOG", QByteArray::fromStdString(m_soundLog));
    }

    // Closing the dialog with the window button counts as a yes, so the job still runs.
    void confirmation_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("runs");
        QTest::newRow("yes") << "yes" << true;
        QTest::newRow("closed with the window button") << "close" << true;
        QTest::newRow("no") << "no" << false;
    }
    // The confirmation dialog is modal, so a 50 ms timer finds it from inside its event loop, acts
    // once and then stops.
    void confirmation() {
        QFETCH(QString, answer);
        QFETCH(bool, runs);
        writeProfile("CONFIRM=Yes\r\n");
        DesktopPrompts prompts;
        ControllerWindow window(QString::fromStdString(m_app), "3", prompts);
        QString shownTitle;
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<ConfirmLaunchDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            answerer.stop();
            shownTitle = dialog->findChild<QLineEdit*>("title")->text();
            test::saveScreenshot(*dialog, "confirm-launch-dialog");
            if (answer == "close")
                dialog->close();
            else
                dialog->findChild<QPushButton*>(answer)->click();
        });
        answerer.start(50);
        window.start();
        // QTRY_VERIFY_WITH_TIMEOUT keeps processing events while it waits, so the dialog, the job
        // and the window's timers all progress.
        QTRY_VERIFY_WITH_TIMEOUT(window.finished(), 15000);
        QCOMPARE(shownTitle, QStringLiteral("Nightly"));
        QCOMPARE(!jobOut().empty(), runs);
        // The execution log is created only when the job actually runs.
        QCOMPARE(fs::exists(runfiles::executionLog(m_app, 3)), runs);
    }

    // Without CONFIRM=Yes the job runs with no prompt at all, and the window counts at least three
    // ticks before it finishes.
    void noConfirmationUnlessAsked() {
        writeProfile("CONFIRM=NO\r\n");
        RecordingPrompts prompts;
        ControllerWindow window(QString::fromStdString(m_app), "3", prompts);
        window.start();
        QTRY_VERIFY_WITH_TIMEOUT(window.finished(), 15000);
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(!jobOut().empty());
        QVERIFY(window.ticks() >= 3);
    }

    // With WAV PLAY=b the job's start stamp must not be earlier than the sound's end stamp, and
    // the Stop Music button stays hidden.
    void soundBeforeTheRunPlaysToItsEnd() {
        writeWav(m_dir->file("ring.wav"), 1.5);
        writeProfile("WAV FILE=" + m_dir->file("ring.wav") + "\r\nWAV PLAY=b\r\n");
        RecordingPrompts prompts;
        ControllerWindow window(QString::fromStdString(m_app), "3", prompts);
        window.start();
        QTRY_VERIFY_WITH_TIMEOUT(window.finished(), 15000);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.shown.join('\n')));
        const double soundEnd = stampOf(soundLog(), "end"), ran = stampOf(jobOut(), "ran");
        QVERIFY2(soundEnd > 0 && ran > 0, soundLog().c_str());
        QVERIFY(ran >= soundEnd);
        QVERIFY(window.stopMusicButton()->isHidden());
    }

    // With WAV PLAY=a the job starts at once, while a 30 s sound keeps the window open; the
    // visible Stop Music button ends both the sound and the window.
    void soundDuringTheRunKeepsTheControllerUntilItEnds() {
        writeWav(m_dir->file("ring.wav"), 30);
        writeProfile("WAV FILE=" + m_dir->file("ring.wav") + "\r\nWAV PLAY=a\r\n");
        RecordingPrompts prompts;
        ControllerWindow window(QString::fromStdString(m_app), "3", prompts);
        window.start();
        QTRY_VERIFY_WITH_TIMEOUT(!jobOut().empty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(window.ticks() >= 4, 15000);
        QVERIFY(!window.finished());
        QVERIFY(window.stopMusicButton()->isVisibleTo(&window));
        QCOMPARE(window.stopMusicButton()->text(), QStringLiteral("Stop Music "));
        window.stopMusicButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(window.finished(), 5000);
        QVERIFY(soundLog().find("stopped") != std::string::npos);
        QVERIFY(prompts.shown.isEmpty());

        // Left alone, the sound's natural end closes the controller.
        fs::remove(m_jobOut);
        writeWav(m_dir->file("short.wav"), 3.5);
        writeProfile("WAV FILE=" + m_dir->file("short.wav") + "\r\nWAV PLAY=a\r\n");
        ControllerWindow second(QString::fromStdString(m_app), "3", prompts);
        second.start();
        QTRY_VERIFY_WITH_TIMEOUT(second.finished(), 15000);
        QVERIFY(soundLog().find("end ") != std::string::npos);
        QVERIFY(!jobOut().empty());
    }

    // A missing sound file produces exactly one information message with the standard wording, and
    // the job still runs.
    void aMissingSoundIsReportedAndTheRunGoesOn() {
        writeProfile("WAV FILE=" + m_dir->file("none.wav") + "\r\nWAV PLAY=a\r\n");
        RecordingPrompts prompts;
        ControllerWindow window(QString::fromStdString(m_app), "3", prompts);
        window.start();
        QTRY_VERIFY_WITH_TIMEOUT(window.finished(), 15000);
        QCOMPARE(prompts.shown, QStringList{QString::fromStdString(
                                    "Problem playing sound ( " + m_dir->file("none.wav") +
                                    ") file.  PC is not setup to play sound files or file is missing.")});
        QVERIFY(!jobOut().empty());
    }

    // A missing working folder shows one timed notice lasting 1 to 10 seconds and ends the
    // controller without running the job.
    void aWorkingFolderThatIsGoneIsShownAndTheControllerEnds() {
        writeProfile("WRK_DIR=" + m_dir->file("gone") + "\r\n");
        RecordingPrompts prompts;
        ControllerWindow window(QString::fromStdString(m_app), "3", prompts);
        window.start();
        QTRY_VERIFY_WITH_TIMEOUT(window.finished(), 15000);
        QCOMPARE(prompts.shown.size(), 1);
        QVERIFY(prompts.shown.first().contains(QString::fromStdString(m_dir->file("gone"))));
        QVERIFY(prompts.noticeSeconds > 0 && prompts.noticeSeconds <= 10);
        QVERIFY(jobOut().empty());
    }

    // Titles containing markup must be shown as their literal characters, not rendered as rich
    // text.
    void aNoticeShowsTheTitleAsTyped_data() {
        QTest::addColumn<QString>("title");
        QTest::newRow("bold") << QStringLiteral("<b>bold</b>");
        QTest::newRow("image") << QStringLiteral("<img src=\"file:///etc/passwd\">");
        QTest::newRow("entity") << QStringLiteral("&amp;");
        QTest::newRow("link") << QStringLiteral("<a href=\"http://example.org/\">click</a>");
    }
    void aNoticeShowsTheTitleAsTyped() {
        QFETCH(QString, title);
        writeProfile("TITLE=" + title.toStdString() + "\r\nWRK_DIR=" + m_dir->file("gone") + "\r\n");
        DesktopPrompts prompts;
        ControllerWindow window(QString::fromStdString(m_app), "3", prompts);
        QString shown;
        QTimer reader;
        // Reads the message box label's shown text and then clicks OK, because the box is modal
        // and the controller waits for it.
        connect(&reader, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            reader.stop();
            shown = test::shownText(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")));
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        reader.start(50);
        window.start();
        QTRY_VERIFY_WITH_TIMEOUT(window.finished(), 15000);
        QVERIFY2(shown.contains(QStringLiteral("of the scheduled item \"") + title + QStringLiteral("\" cannot")),
                 qPrintable(shown));
    }

    // A one-second timed notice must close without any click; 5 s leaves room for a slow machine.
    void theTimedNoticeClosesByItself() {
        DesktopPrompts prompts;
        QElapsedTimer timer;
        timer.start();
        prompts.timedNotice(nullptr, QStringLiteral("gone"), 1);
        QVERIFY(timer.elapsed() < 5000);
    }

    void changedMonitoredFilesAreReported() {
        test::writeText(m_dir->file("watched.txt"), "new content");
        // The list records 3 bytes for a file that now holds 11, so the file counts as changed.
        test::writeText(runfiles::monitorList(m_app, 3), monitorListLine(m_dir->file("watched.txt"), 36000, 36000, 3));
        writeProfile("", "MOR-PRECMD-MONITOR-FILES");
        RecordingPrompts prompts;
        ControllerWindow window(QString::fromStdString(m_app), "3", prompts);
        window.start();
        QTRY_VERIFY_WITH_TIMEOUT(window.finished(), 15000);
        QCOMPARE(prompts.reports.size(), 1);
        // The report reaches the prompt with LF line ends, and afterwards both the report file and
        // the profile are deleted.
        QVERIFY(prompts.reports.first().startsWith(
            QString::fromStdString("File Name Found To Change: " + m_dir->file("watched.txt") + "\n")));
        QVERIFY(!fs::exists(runfiles::changeReport(m_app, 3)));
        QVERIFY(!fs::exists(runfiles::profile(m_app, 3)));
    }

    void theChangeReportWindowCopiesAndPrints() {
        const QString report = QStringLiteral("File Name Found To Change: /tmp/a\nBefore File Size:       1\n");
        FilesMonitoredChangeDialog dialog(report);
        test::saveScreenshot(dialog, "files-monitored-change-dialog");
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Kelvane Notice Of Monitored Files That Have Changed"));
        QCOMPARE(dialog.reportText(), report);
        dialog.findChild<QPushButton*>("copy")->click();
        QCOMPARE(QApplication::clipboard()->text(), report);

        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(m_dir->file("report.pdf")));
        // The test printer writes a PDF with no print dialog; it is reset to nullptr afterwards so
        // no later print uses this stack object.
        kelvane::ui::ReportTextView::setPrinterForTests(&printer);
        dialog.findChild<QPushButton*>("print")->click();
        kelvane::ui::ReportTextView::setPrinterForTests(nullptr);
        QVERIFY(printer.docName().startsWith(QStringLiteral("Kelvane Notice Of Files That Have Changed.  ")));
        QVERIFY(fs::file_size(m_dir->file("report.pdf")) > 0);
    }

    void powerCommandsReachThePowerCommand() {
        // The variable is set only for this test and unset at its end, so other slots record no
        // power command.
        qputenv("KELVANE_RECORDER_LOG", QByteArray::fromStdString(m_dir->file("power.log")));
        writeProfile("", "MOR-PRECMD-RESTART-PC-FORCE");
        RecordingPrompts prompts;
        ControllerWindow window(QString::fromStdString(m_app), "3", prompts);
        window.start();
        QTRY_VERIFY_WITH_TIMEOUT(window.finished(), 15000);
        QCOMPARE(test::readText(m_dir->file("power.log")), std::string("record-command [reboot] [-i]\n"));
        QVERIFY(!fs::exists(runfiles::profile(m_app, 3)));
        qunsetenv("KELVANE_RECORDER_LOG");
    }

    // MorGenMsg and its library are copied into the application folder because the popup command
    // is rewritten to run MorGenMsg from that folder.
    void aPopUpMessageRunsMorGenMsgAndIsLogged() {
        for (const char* program : {"MorGenMsg", "libMOR002.so"})
            fs::copy_file(test::binDir() + "/" + program, m_dir->file(program));
        test::writeText(runfiles::messageFile(m_app, 3), "{\\rtf1 Lunch is ready\\par}");
        writeProfile("", "MOR-PRECMD-GENERAL-POPUP-MESSAGE");
        // Without a display MorGenMsg prints the message and ends; on a display it would wait to be closed.
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        // The offscreen platform is inherited by the child program and restored afterwards for the
        // remaining slots.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        RecordingPrompts prompts;
        ControllerWindow window(QString::fromStdString(m_app), "3", prompts);
        window.start();
        QTRY_VERIFY_WITH_TIMEOUT(window.finished(), 20000);
        qputenv("QT_QPA_PLATFORM", platform);
        QVERIFY(prompts.shown.isEmpty());
        const std::string log = test::readText(runfiles::executionLog(m_app, 3));
        // Log fields 5, 7 and 6 must hold the rewritten command, the item number and the
        // application folder.
        QCOMPARE(executionLogField(log, 5), m_app + "/MorGenMsg");
        QCOMPARE(executionLogField(log, 7), std::string("3"));
        QCOMPARE(executionLogField(log, 6), m_app);
    }

    void theCaptionNamesTheItem() {
        RecordingPrompts prompts;
        // Blanks around the item id are trimmed in the caption.
        ControllerWindow window(QString::fromStdString(m_app), " 12 ", prompts);
        QCOMPARE(window.windowTitle(), QStringLiteral("MOR CONTROLLER ID: 12"));
    }
};

QTEST_MAIN(TestControllerWindow)
#include "test_controller_window.moc"
