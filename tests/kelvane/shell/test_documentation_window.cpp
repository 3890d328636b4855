// "Available Kelvane Documentation" driven as a user drives it: the list of an application folder's
// documents, Open and double click to the help window, and a file handed to its own program.
#include "AppFolder.h"
#include "AppPaths.h"
#include "TestSupport.h"
#include "WidgetDriver.h"
#include "WindowShots.h"
#include "shell/ui/DocumentationWindow.h"
#include "shell/ui/MessageBoxes.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>
#include <memory>

using namespace kelvane;
using kelvane::ui::DocumentationWindow;
using kelvane::ui::MessageBoxes;
using test::child;
namespace fs = std::filesystem;

namespace {

// The row is scrolled into view first, because visualItemRect gives a rectangle outside the
// viewport for a row out of sight, and the click would miss.
void clickRow(QTreeWidget* list, int row, bool twice = false) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    // A failed QVERIFY only returns from this helper and marks the test failed; the calling test
    // goes on.
    QVERIFY(item);
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    // A double click begins with the press of a single one.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    if (twice)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

void clickButton(QWidget& window, const char* name) {
    auto* button = child<QPushButton>(window, name);
    // A hidden or disabled button would swallow the click silently, so both are checked before
    // clicking.
    QVERIFY(button && button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// The shown help window, or null.
QDialog* helpWindow() {
    // The help window is matched by its title among the visible top-level dialogs, since it is not
    // a child of the window under test.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w);
            dialog && dialog->isVisible() && dialog->windowTitle() == QStringLiteral("Kelvane Help"))
            return dialog;
    return nullptr;
}

QString helpTopic() {
    QDialog* help = helpWindow();
    auto* browser = help ? help->findChild<QTextBrowser*>() : nullptr;
    // The fragment of the browser's source is the anchor after '#', which is the topic shown.
    // Without a help window, a marker text comes back so that QCOMPARE prints something readable.
    return browser ? browser->source().fragment() : QStringLiteral("(no help window)");
}

void closeHelp() {
    if (QDialog* help = helpWindow())
        help->close();
    // Windows that delete themselves on close must be gone before the next test asks for its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // If the help window would not close, the failure shows here rather than in the next test.
    QVERIFY(!helpWindow());
}

} // namespace

// Each test starts from a freshly installed application folder with its own manual page copy and
// no README. The opener is set to record-command, and message boxes are in test mode so their
// texts can be read back.
class TestDocumentationWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> m_dir;
    std::string m_app;
    std::string m_log;
    QByteArray m_opener; // the environment's, put back after each test

    // Null is returned when the window is never exposed, and every caller checks this with
    // QVERIFY.
    std::unique_ptr<DocumentationWindow> shown() {
        // No manual page is installed for these tests: the folder's own copy is the one listed.
        auto window = std::make_unique<DocumentationWindow>(
            AvailableDocumentation(m_app, m_dir->file("no-manual-pages/kelvanectl.1.gz")));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        return window;
    }

private slots:
    void init() {
        m_dir = std::make_unique<test::TempDir>();
        m_app = m_dir->file("app");
        installAppFolder(m_app, m_dir->path());
        setAppDir(m_app);
        // Writing the folder's own manual page makes that row Available. The README is left out so
        // its row stays Missing.
        test::writeText(m_app + "/Help/kelvanectl.1", ".TH KELVANECTL 1\n");
        m_log = m_dir->file("opened.log");
        m_opener = qgetenv("KELVANE_OPEN_COMMAND");
        qputenv("KELVANE_OPEN_COMMAND", QByteArray::fromStdString(test::toolsDir() + "/record-command"));
        qputenv("KELVANE_RECORDER_LOG", QByteArray::fromStdString(m_log));
        // MessageBoxes::shown() then gives the texts of the boxes shown, which the tests compare.
        MessageBoxes::setTestMode(true);
    }
    void cleanup() {
        // A help window left open by one test is closed and deleted before the temporary folder
        // goes.
        closeHelp();
        if (m_opener.isEmpty())
            qunsetenv("KELVANE_OPEN_COMMAND");
        else
            qputenv("KELVANE_OPEN_COMMAND", m_opener);
        qunsetenv("KELVANE_RECORDER_LOG");
        m_dir.reset();
    }

    void listsTheDocumentsOfTheFolder() {
        auto window = shown();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Available Kelvane Documentation"));
        // The columns are title, status and file path, in the same four-row order as
        // AvailableDocumentation.
        QTreeWidget* list = window->list();
        QCOMPARE(list->topLevelItemCount(), 4);
        const QStringList titles{"Kelvane Help", "Getting Started Tutorial", "kelvanectl Manual Page", "README"};
        const QStringList states{"Available", "Available", "Available", "Missing"};
        const QString app = QString::fromStdString(m_app);
        const QStringList files{app + "/Help/kelvane.html", app + "/Help/kelvane.html", app + "/Help/kelvanectl.1",
                                app + "/README.md"};
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(list->topLevelItem(row)->text(0), titles[row]);
            QCOMPARE(list->topLevelItem(row)->text(1), states[row]);
            QCOMPARE(list->topLevelItem(row)->text(2), files[row]);
        }
        // Only the brushes are compared, so a missing row only has to look different from an
        // available one.
        QVERIFY2(list->topLevelItem(3)->foreground(0) != list->topLevelItem(0)->foreground(0),
                 "a missing document looks different");

        auto* description = child<QLabel>(*window, "DocumentDescription");
        // Selecting a row fills the DocumentDescription label: the missing message for the README,
        // and the "man -l" command on the folder copy for the manual page.
        clickRow(list, 3);
        QVERIFY(description->text().contains(QStringLiteral("There is no README beside the programs in ") + app));
        clickRow(list, 2);
        QVERIFY(description->text().contains(QStringLiteral("man -l ") + app + QStringLiteral("/Help/kelvanectl.1")));
        test::saveScreenshot(*window, "documentation_window");
    }

    // Each row gives the list row to use, whether to double click instead of pressing Open, and
    // the topic the help window must show.
    void helpDocumentsOpenInTheHelpWindow_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QString>("topic");
        QTest::newRow("help, Open") << 0 << false << QStringLiteral("Contents");
        QTest::newRow("tutorial, Open") << 1 << false << QStringLiteral("Tutorial");
        QTest::newRow("tutorial, double click") << 1 << true << QStringLiteral("Tutorial");
    }
    void helpDocumentsOpenInTheHelpWindow() {
        QFETCH(int, row);
        QFETCH(bool, doubleClick);
        QFETCH(QString, topic);
        auto window = shown();
        QVERIFY(window);
        clickRow(window->list(), row, doubleClick);
        // A double click opens the document by itself; a single click only selects, so the Open
        // button follows.
        if (!doubleClick)
            clickButton(*window, "ButtonOpen");
        QTRY_VERIFY(helpWindow());
        QCOMPARE(helpTopic(), topic);
        // Help documents open inside the program, so the recorder must not have written a log.
        QVERIFY2(!fs::exists(m_log), "no outside program was started");
    }

    void theManualPageGoesToItsOwnProgram() {
        auto window = shown();
        QVERIFY(window);
        clickRow(window->list(), 2);
        clickButton(*window, "ButtonOpen");
        const std::string expected = "record-command [" + m_app + "/Help/kelvanectl.1]\n";
        // The opener is a separate process, so the test polls up to 5000 ms for its log line. No
        // help window and no message box may appear.
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(m_log) && test::readText(m_log) == expected, 5000);
        QVERIFY(!helpWindow());
        QVERIFY(MessageBoxes::shown().isEmpty());
    }

    void aMissingDocumentIsExplainedNotOpened() {
        auto window = shown();
        QVERIFY(window);
        clickRow(window->list(), 3);
        clickButton(*window, "ButtonOpen");
        // A missing README is answered with one box holding its missing message, and no window is
        // opened.
        QCOMPARE(MessageBoxes::shown(), QStringList{QStringLiteral("There is no README beside the programs in ") +
                                                    QString::fromStdString(m_app) + QStringLiteral(".")});
        // The test waits 200 ms so that a wrongly started opener would have time to write its log
        // before the check.
        QTest::qWait(200);
        QVERIFY(!fs::exists(m_log));
        QVERIFY(!helpWindow());
    }

    void helpButtonExplainsTheWindow() {
        auto window = shown();
        QVERIFY(window);
        clickButton(*window, "ButtonHelp");
        QTRY_VERIFY(helpWindow());
        // The Help button opens the help window at this window's own topic; Close then hides the
        // window.
        QCOMPARE(helpTopic(), QStringLiteral("Available_Kelvane_Documentation"));
        clickButton(*window, "ButtonClose");
        QVERIFY(!window->isVisible());
    }

    void oneWindowForTheProgramAndTheTutorialLauncher() {
        // Two calls must still leave exactly one visible window named DocumentationWindow. Its
        // first row names HelpFilePath(), the help file of the folder set in init.
        ui::ShowDocumentationWindow(nullptr);
        ui::ShowDocumentationWindow(nullptr);
        QList<QWidget*> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("DocumentationWindow") && w->isVisible())
                windows << w;
        QCOMPARE(windows.size(), 1);
        QCOMPARE(static_cast<DocumentationWindow*>(windows[0])->list()->topLevelItem(0)->text(2),
                 QString::fromStdString(HelpFilePath()));
        windows[0]->close();

        // ShowTutorial goes straight to the help window at the Tutorial topic.
        ui::ShowTutorial(nullptr);
        QTRY_VERIFY(helpWindow());
        QCOMPARE(helpTopic(), QStringLiteral("Tutorial"));
    }
};

QTEST_MAIN(TestDocumentationWindow)
#include "test_documentation_window.moc"
