// KVSrvrReStart off-screen: the question, the start on Yes, nothing on No, the window closing by itself a
// second later, and the program without a display. systemctl is always the recorder.
#include "TestSupport.h"
#include "shell/ServiceRelaunch.h"
#include "shell/ui/MessageBoxes.h"
#include "ui/ServiceRelaunchWindow.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>
#include <filesystem>
#include <memory>

using namespace kelvane;
using kelvane::ui::MessageBoxes;
using kelvane::ui::ServiceRelaunchWindow;
namespace fs = std::filesystem;

// Each test gets a fresh temporary folder and a recorder tool in place of systemctl, so any start
// is written to a log and never reaches the real service manager. MessageBoxes in test mode
// answers from a queue and reports through shown() the texts it would have displayed.
class TestRelaunchWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> m_dir;
    // Path of the recorder's log inside the temporary folder, read back through recorded().
    std::string m_log;

    // The No cases compare this with an empty string, so readTextIfAny yields empty text when no
    // recorder ran.
    std::string recorded() const { return test::readTextIfAny(m_log); }
    // The tool's name heads each logged line, as the expected texts show, so switching recorders
    // also changes what the log must read.
    void useRecorder(const char* name) {
        qputenv("KELVANE_SYSTEMCTL_COMMAND", QByteArray::fromStdString(test::toolsDir() + "/" + name));
    }
    QString question() const { return QString::fromLatin1(kServiceRestartQuestion); }

private slots:
    // Runs before each test, so every test starts with a new folder, an empty log and no leftover
    // exit status from the failing-start test.
    void init() {
        m_dir = std::make_unique<test::TempDir>();
        m_log = m_dir->file("systemctl.log");
        useRecorder("record-command");
        qputenv("KELVANE_RECORDER_LOG", QByteArray::fromStdString(m_log));
        qunsetenv("KELVANE_RECORDER_STATUS");
        MessageBoxes::setTestMode(true);
    }
    // Test mode is switched off so later code does not take queued answers, and dropping the
    // TempDir releases the folder with its log.
    void cleanup() {
        MessageBoxes::setTestMode(false);
        qunsetenv("KELVANE_RECORDER_LOG");
        qunsetenv("KELVANE_RECORDER_STATUS");
        m_dir.reset();
    }

    void yesStartsTheServiceAndTheWindowClosesByItself() {
        // The answer is queued before the window exists, and the checks run right after
        // showMinimized, so the question and the start have both happened by the time it returns.
        MessageBoxes::queueAnswer(MessageBoxes::Yes);
        // Started before construction, so the elapsed time covers the window's whole life.
        QElapsedTimer clock;
        clock.start();
        ServiceRelaunchWindow window;
        window.showMinimized();
        QCOMPARE(MessageBoxes::shown(), QStringList{question()});
        QCOMPARE(recorded(), std::string("record-command [--user] [start] [kelvane.service]\n"));
        QVERIFY(window.startStatus() == 0);
        QCOMPARE(window.windowTitle(), QStringLiteral("Kelvane Service Relaunch"));
        QVERIFY(window.isMinimized());
        QVERIFY(window.isVisible());
        // The window hides itself. The 2000 ms limit leaves room above its one-second wait, and
        // the lower bound below is 900 ms rather than 1000 ms for slack.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 2000);
        QVERIFY2(clock.elapsed() >= 900, "the window stays for its one-second tick");
    }

    void noStartsNothing() {
        MessageBoxes::queueAnswer(MessageBoxes::No);
        ServiceRelaunchWindow window;
        window.showMinimized();
        QCOMPARE(MessageBoxes::shown(), QStringList{question()});
        // Zero here is the same value a successful start gives, so only the empty log below tells
        // No from Yes.
        QVERIFY(!window.startStatus());
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 2000);
        // Checked after the window is gone, so a start made late would still show up.
        QCOMPARE(recorded(), std::string());
    }

    void aFailedStartEndsQuietly() {
        // This tool exits with the code taken from KELVANE_RECORDER_STATUS, here 5, and the window
        // reports that code as startStatus.
        useRecorder("record-status");
        qputenv("KELVANE_RECORDER_STATUS", "5"); // as systemctl does for a unit it does not know
        MessageBoxes::queueAnswer(MessageBoxes::Yes);
        ServiceRelaunchWindow window;
        window.showMinimized();
        QVERIFY(window.startStatus() == 5);
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 2000);
        QCOMPARE(MessageBoxes::shown(), QStringList{question()}); // no box about the failure
        QCOMPARE(recorded(), std::string("record-status [--user] [start] [kelvane.service]\n"));
    }

    // Nobody can answer without a display: the question counts as No, is said on standard error and in the
    // operation log of the program's folder, and the program ends by itself.
    void withoutADisplayTheServiceStaysStopped() {
        // The program and its library are copied into a private folder because the program writes
        // its operation log under OpLogs beside itself.
        const std::string app = m_dir->file("app");
        fs::create_directories(app);
        for (const char* file : {"KVSrvrReStart", "libMOR002.so"}) {
            fs::copy_file(test::binDir() + "/" + file, app + "/" + file);
            // Gives the owner read, write and execute rights so the copied program can be started.
            fs::permissions(app + "/" + file, fs::perms::owner_all);
        }

        QProcess program;
        // Taken after init set the recorder variables, so the child inherits them and any start
        // would land in the log checked below.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With both display variables gone the program finds no display, while the offscreen
        // platform still lets Qt start.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Leak reports from a sanitizer build would change the exit code compared below.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        program.setProcessEnvironment(environment);
        program.start(QString::fromStdString(app + "/KVSrvrReStart"), {}); // kelvane's " " splits into no words
        // Returns false if the program has not ended within 20 seconds.
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("Do you want to restart it as a service again? (answered No)")),
                 qPrintable(errors));
        QCOMPARE(recorded(), std::string());
        const std::string log = test::readText(app + "/OpLogs/OpLog1.txt");
        QVERIFY2(log.find("Kelvane Service Relaunch: Kelvane was running as a Service before") != std::string::npos,
                 log.c_str());
    }
};

// Runs every private slot as a test, with init before each one and cleanup after it.
QTEST_MAIN(TestRelaunchWindow)
#include "test_relaunch_window.moc"
