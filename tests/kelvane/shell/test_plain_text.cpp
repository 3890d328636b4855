// A title a user typed is shown as typed, never as markup: the shared helpers, the main window's list and
// panel, its message boxes, the calendar and the run log report.
#include "MainWindowDriver.h"
#include "ScheduleRows.h"
#include "TestSupport.h"
#include "WidgetDriver.h"
#include "editor/ItemSave.h"
#include "engine/ui/CalendarView.h"
#include "logs/RunLogHistory.h"
#include "logs/ui/RunLogHistoryDialog.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/MessageBoxes.h"
#include "shell/ui/PlainText.h"
#include "store/SchedItemInfo.h"
#include "users/UserRights.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QtTest>
#include <memory>

using namespace kelvane;
using kelvane::ui::MainWindow;
using kelvane::ui::MessageBoxes;

namespace {

// An item as a new one is made, daily or every `minutes` minutes.
void insert(std::int32_t recNo, const QString& title, const QString& command, int minutes = 0) {
    // newItem stamps the record with Now(), which is the fixed clock of init. With minutes at
    // zero, the record keeps newItem's own fields.
    TSchedRecord r = test::newItem(recNo, title.toStdString(), Now());
    r.COMMAND = command.toStdString();
    r.WRK_DIR = "/tmp";
    if (minutes > 0) {
        r.TYP_SC = 5;
        r.TI_QTY = minutes;
        r.TI_UNIT = 1;
    }
    // Rows are written straight to the schedule table, so a window started afterward finds them at
    // startup.
    test::insertScheduleRow(r);
}

// Titles that would be markup to a widget that guesses: bold, a local file's picture, an entity, a link.
void hostileTitles() {
    // This data function is shared by four tests, so each test runs once for every title below.
    QTest::addColumn<QString>("title");
    QTest::newRow("bold") << QStringLiteral("<b>bold</b>");
    QTest::newRow("image") << QStringLiteral("<img src=\"file:///etc/passwd\">");
    QTest::newRow("entity") << QStringLiteral("&amp;");
    QTest::newRow("link") << QStringLiteral("<a href=\"http://example.org/\">click</a>");
    // This row checks that two blanks, a bare '&' and a "<br>" all survive as typed.
    QTest::newRow("blanks kept") << QStringLiteral("<i>two</i>  blanks & <br> more");
}

} // namespace

class TestPlainText : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> m_dir;
    std::unique_ptr<FixedClock> m_clock;

private slots:
    void init() {
        m_dir = std::make_unique<test::TempDir>();
        test::prepareAppFolder(m_dir->file("app"), m_dir->path());
        // The clock stands at 10:00 on 13 December 2026, and the calendar test's tool tip expects
        // "10:00 am".
        m_clock = std::make_unique<FixedClock>(EncodeDateTime({2026, 12, 13, 10, 0, 0, 0}));
        setClock(m_clock.get());
        MessageBoxes::setTestMode(true, true); // the boxes are real, and answered with clicks
    }
    void cleanup() {
        // Test mode is turned off again, so that the next test does not find boxes answered by
        // clicks.
        MessageBoxes::setTestMode(false);
        setClock(nullptr);
        m_dir.reset();
    }

    void theHelpersShowTextAsItStands_data() { hostileTitles(); }
    void theHelpersShowTextAsItStands() {
        QFETCH(QString, title);
        QWidget parent;
        QLabel* label = ui::TextLabel(&parent, "Label", title);
        QCOMPARE(label->objectName(), QStringLiteral("Label"));
        QCOMPARE(test::shownText(label), title);
        // A plain QLabel guesses rich text. For titles that Qt::mightBeRichText takes as markup it
        // renders them, which shows why the helper is needed; other titles skip the check.
        QLabel guessing(title);
        if (Qt::mightBeRichText(title))
            QVERIFY2(test::shownText(&guessing) != title, "a label left to guess shows markup");

        QMessageBox box(QMessageBox::Question, QStringLiteral("Caption"), title, QMessageBox::Yes);
        box.setInformativeText(title);
        // ShowAsText is applied after both texts are set. The box's inner labels are found by Qt's
        // own object names for them.
        ui::ShowAsText(box);
        QCOMPARE(test::shownText(box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))), title);
        QCOMPARE(test::shownText(box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))), title);

        // A tool tip and a report are rich text: the piece shows the text, blanks and line breaks kept.
        const QString twoLines = title + QStringLiteral("\n") + title;
        QCOMPARE(test::shownText(ui::HtmlOfText(twoLines)), twoLines);
        QTextDocument report;
        report.setHtml(QStringLiteral("<p><b>Title:</b> ") + ui::HtmlOfText(title) + QStringLiteral("</p>"));
        QCOMPARE(report.toPlainText(), QStringLiteral("Title: ") + title);
    }

    void theListThePanelAndTheDeleteQuestionShowTheTitleAsTyped_data() { hostileTitles(); }
    void theListThePanelAndTheDeleteQuestionShowTheTitleAsTyped() {
        QFETCH(QString, title);
        // The command carries the title, so the panel's command label is checked too. The /opt
        // path does not exist, which the test run below relies on.
        const QString command = QStringLiteral("/opt/") + title;
        insert(1, title, command);
        auto window = test::startMainWindow(m_dir->file("app"), true);
        QVERIFY(window);
        auto* grid = window->findChild<QTableView*>(QStringLiteral("ScheduleGrid"));
        const QModelIndex cell = grid->model()->index(0, 0);
        QCOMPARE(cell.data().toString(), title); // the grid paints its cells as text
        // Clicking the row selects the item, and the panel then shows its command.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QCOMPARE(test::shownText(window->findChild<QLabel*>(QStringLiteral("LabelCommand"))), command);

        QString asked;
        // whileModal acts on the dialog while it is modal through the first function, opens it
        // through the second, and reports whether a dialog appeared.
        const bool opened = test::whileModal(
            [&](QDialog& dialog) {
                auto* box = qobject_cast<QMessageBox*>(&dialog);
                QVERIFY(box);
                asked = test::shownText(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")));
                // Answering No must leave the item in the table, as checked below.
                QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
            },
            [&] { QVERIFY(test::clickTool(*window, "ToolDelete")); });
        QVERIFY(opened);
        QVERIFY2(asked.contains(QStringLiteral("title: \n\n") + title + QStringLiteral(".  \n\n")), qPrintable(asked));
        QVERIFY2(SchedItemExists(1), "No keeps the item");

        // A test run that cannot start says why, the command in the box's first line.
        QString told;
        QVERIFY(test::whileModal(
            [&](QDialog& dialog) {
                auto* box = qobject_cast<QMessageBox*>(&dialog);
                QVERIFY(box);
                told = test::shownText(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")));
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            },
            [&] { QVERIFY(test::clickTool(*window, "ToolRun")); }));
        // The run fails because the /opt command file does not exist, and the box names the
        // command as typed.
        QCOMPARE(told, QStringLiteral("The item was not started: the command file ") + command +
                           QStringLiteral(" does not exist"));
    }

    void theCalendarNamesItemsByTheirTitlesAsTyped_data() { hostileTitles(); }
    void theCalendarNamesItemsByTheirTitlesAsTyped() {
        QFETCH(QString, title);
        insert(1, title, QStringLiteral("/bin/true"));
        insert(2, title, QStringLiteral("/bin/true"), 15); // named among the frequent items
        ui::CalendarView view;
        auto* frequent = view.findChild<QLabel*>(QStringLiteral("LabelFrequent"));
        // The frequent item's entry is expected as "2 " followed by the title as typed.
        QVERIFY(test::shownText(frequent).contains(QStringLiteral("2 ") + title));
        auto* month = view.findChild<QCalendarWidget*>(QStringLiteral("Month0"));
        // The tool tip of 14 December, the day after the clock's date, is rich text. shownText
        // renders it, and the result must hold the run time followed by the title.
        const QString tip = month->dateTextFormat(QDate(2026, 12, 14)).toolTip();
        QVERIFY2(test::shownText(tip).contains(QStringLiteral("10:00 am  ") + title), qPrintable(test::shownText(tip)));
    }

    void theRunLogReportShowsTheTitleAsTyped_data() { hostileTitles(); }
    void theRunLogReportShowsTheTitleAsTyped() {
        QFETCH(QString, title);
        // The row is built from the Attempted page's column count and the title, and the report's
        // title is the title too, so it appears more than once.
        const RunLogRow row(RunLogColumns(RunLogPage::Attempted).size(), title.toStdString());
        const RunLogReport report = BuildRunLogReport(RunLogPage::Attempted, {row}, title.toStdString(), Now());
        QTextDocument document;
        document.setHtml(ui::RunLogHistoryDialog::reportHtml(report));
        const QString shown = document.toPlainText();
        // The report is rendered as HTML and then read back as plain text, so any markup in the
        // title would change what shows.
        QVERIFY2(shown.contains(QStringLiteral("Title: ") + title + QStringLiteral("\n")), qPrintable(shown));
        QVERIFY2(shown.count(title) > 1, "the row's values show as they stand too");
    }
};

QTEST_MAIN(TestPlainText)
#include "test_plain_text.moc"
