// The "Multi-Month Calendar View" window driven as a user drives it: clicks on days, arrow keys, the page
// buttons.
#include "AppFolder.h"
#include "AppPaths.h"
#include "AppSecrets.h"
#include "ScheduleRows.h"
#include "TestSupport.h"
#include "WidgetDriver.h"
#include "WindowShots.h"
#include "engine/ui/CalendarView.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <memory>

using namespace kelvane;
using kelvane::ui::CalendarView;
using test::child;

namespace {

// Builds a local date-time with seconds and milliseconds set to zero.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return EncodeDateTime({y, mo, d, h, mi, 0, 0});
}

// Finds the month calendar named "Month0", "Month1" and so on by its position in the window. The
// name is converted to Latin-1 because the child lookup takes a C string.
QCalendarWidget* month(CalendarView& view, int index) {
    return child<QCalendarWidget>(view, QStringLiteral("Month%1").arg(index).toLatin1().constData());
}

// The grid of days inside a month's calendar.
QTableView* daysOf(QCalendarWidget* calendar) {
    // The first table view inside a QCalendarWidget is its grid of day cells.
    return calendar->findChild<QTableView*>();
}

// The cell of a day of the calendar's own month; with `enabled` false, a blank cell of a month around it.
QModelIndex cellOf(QCalendarWidget* calendar, int day, bool enabled = true) {
    // Scans every cell of the grid. A cell counts as a day when its text converts to a number. A
    // day of 0 matches any number, and the enabled flag separates the calendar's own month from
    // the neighbouring months shown in grey. If nothing matches, an invalid index is returned.
    QAbstractItemModel* model = daysOf(calendar)->model();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            bool isDay = false;
            const int shown = index.data().toInt(&isDay);
            if (isDay && (day == 0 || shown == day) && model->flags(index).testFlag(Qt::ItemIsEnabled) == enabled)
                return index;
        }
    return {};
}

void clickCell(QCalendarWidget* calendar, const QModelIndex& cell) {
    QVERIFY(cell.isValid());
    QTableView* days = daysOf(calendar);
    // Clicks the centre of the cell on the viewport, as a mouse would. QVERIFY in this helper only
    // returns from the helper, so an invalid cell records a failure and sends no click.
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(cell).center());
}

void clickButton(QWidget& window, const char* name) {
    auto* button = child<QPushButton>(window, name);
    // A hidden or disabled button fails the check instead of silently taking a click.
    QVERIFY(button && button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// The rows of the day's list: "08:00 am | 2 | Monthly report".
QStringList rows(CalendarView& view) {
    // Joins the time, number and name columns of each row with " | ", in the order the grid shows
    // them.
    auto* grid = child<QTableWidget>(view, "GridRuns");
    QStringList out;
    for (int row = 0; row < grid->rowCount(); ++row)
        out << grid->item(row, 0)->text() + QStringLiteral(" | ") + grid->item(row, 1)->text() + QStringLiteral(" | ") +
                   grid->item(row, 2)->text();
    return out;
}

} // namespace

// Qt Test calls init before each test slot and cleanup after it, so every slot gets its own
// application folder, fixed clock and five items.
class TestCalendarWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> m_dir;
    std::unique_ptr<FixedClock> m_clock;

    // Returns null when the window never becomes exposed, which is why each test first verifies
    // the view.
    std::unique_ptr<CalendarView> shown() {
        auto view = std::make_unique<CalendarView>();
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view;
    }

private slots:
    // The folder is installed and the app directory set before any item is inserted. The clock is
    // fixed at 10:00 on Sunday 13 December 2026, so "today" and the passed days are the same on
    // every run.
    void init() {
        m_dir = std::make_unique<test::TempDir>();
        const std::string app = m_dir->file("app");
        installAppFolder(app, m_dir->path());
        setAppDir(app);
        loadAppSecrets(app);
        m_clock = std::make_unique<FixedClock>(at(2026, 12, 13, 10, 0)); // a Sunday
        setClock(m_clock.get());
        test::insertItem(1, "Nightly backup");
        // Item 2 runs on the 20th of each month at 08:00, item 3 is suspended, and item 4 is type
        // 65, which runs only at the user's request. Item 5 repeats every 15 minutes, because unit
        // 1 is minutes. Item 1 keeps makeItem's defaults; the tests expect it at 09:00 every day.
        test::insertItem(2, "Monthly report", [](TSchedRecord& r) {
            r.TYP_SC = 3;
            r.O_MT_DAY = 20;
            r.O_MT_TM = EncodeTime(8, 0);
        });
        test::insertItem(3, "Suspended report", [](TSchedRecord& r) { r.ACTIVE = false; });
        test::insertItem(4, "On request", [](TSchedRecord& r) { r.TYP_SC = 65; });
        test::insertItem(5, "Poll mailbox", [](TSchedRecord& r) {
            r.TYP_SC = 5;
            r.TI_QTY = 15;
            r.TI_UNIT = 1;
        });
    }
    void cleanup() {
        setClock(nullptr);
        m_dir.reset();
    }

    void opensOnThisMonthWithTodaysRuns() {
        auto view = shown();
        QVERIFY(view);
        QCOMPARE(view->windowTitle(), QStringLiteral("Multi-Month Calendar View"));
        QVERIFY(view->monthsShown() >= 1);
        QCOMPARE(view->firstMonth(), QDate(2026, 12, 1));
        QCOMPARE(month(*view, 0)->monthShown(), 12);
        QCOMPARE(month(*view, 0)->yearShown(), 2026);
        QCOMPARE(child<QLabel>(*view, "MonthTitle0")->text(), QStringLiteral("December 2026"));
        QCOMPARE(view->chosenDay(), QDate(2026, 12, 13));
        QVERIFY(
            child<QLabel>(*view, "LabelDay")->text().startsWith(QStringLiteral("Sunday, December 13, 2026 (today)")));
        // 09:00 has passed; the mailbox is polled every quarter hour from 10:00.
        QCOMPARE(rows(*view), QStringList{QStringLiteral("from 10:00 am | 5 | Poll mailbox (more than 48 runs)")});
        // The 13th is a run day because the mailbox polls from 10:00. The 12th has passed, and the
        // 20th holds the monthly report.
        QVERIFY(view->isRunDay(QDate(2026, 12, 13)));
        QVERIFY(!view->isRunDay(QDate(2026, 12, 12)));
        QVERIFY(view->isRunDay(QDate(2026, 12, 20)));
        QVERIFY2(!child<QPushButton>(*view, "ButtonPrevious")->isEnabled(), "no runs to come before this month");
        QVERIFY(child<QLabel>(*view, "LabelFrequent")->isVisible());
        QVERIFY(child<QLabel>(*view, "LabelFrequent")->text().contains(QStringLiteral("5 Poll mailbox")));
        QVERIFY(!child<QLabel>(*view, "LabelWarning")->isVisible());
        const QRect screen = view->screen()->availableGeometry();
        // The window is expected to take at least nine tenths of the screen's available width.
        QVERIFY(view->width() >= screen.width() * 9 / 10);
    }

    void clickingADayListsItsRuns() {
        auto view = shown();
        QVERIFY(view);
        QCalendarWidget* december = month(*view, 0);
        // The 20th lists its runs by time: the mailbox from midnight, then the monthly report at
        // 08:00, then the backup at 09:00.
        clickCell(december, cellOf(december, 20));
        QCOMPARE(view->chosenDay(), QDate(2026, 12, 20));
        QCOMPARE(rows(*view), (QStringList{QStringLiteral("from 12:00 am | 5 | Poll mailbox (more than 48 runs)"),
                                           QStringLiteral("08:00 am | 2 | Monthly report"),
                                           QStringLiteral("09:00 am | 1 | Nightly backup")}));
        QVERIFY(child<QLabel>(*view, "LabelDay")->text().startsWith(QStringLiteral("Sunday, December 20, 2026: ")));
        test::saveScreenshot(*view, "calendar_window");

        // The right arrow in the day grid moves the selection one day on, and the list follows it.
        // The 21st has no monthly report.
        QTest::keyClick(daysOf(december), Qt::Key_Right);
        QCOMPARE(view->chosenDay(), QDate(2026, 12, 21));
        QCOMPARE(rows(*view), (QStringList{QStringLiteral("from 12:00 am | 5 | Poll mailbox (more than 48 runs)"),
                                           QStringLiteral("09:00 am | 1 | Nightly backup")}));

        // A day of November or January in December's grid is blank and chooses nothing.
        clickCell(december, cellOf(december, 0, false));
        QCOMPARE(view->chosenDay(), QDate(2026, 12, 21));
        // The click on the grey cell also leaves the calendar on December.
        QCOMPARE(december->monthShown(), 12);

        // The 12th comes before today's 13th, so the day is labelled as passed and the grid is
        // empty.
        clickCell(december, cellOf(december, 12));
        QVERIFY(child<QLabel>(*view, "LabelDay")->text().endsWith(QStringLiteral(": the day has passed")));
        QCOMPARE(child<QTableWidget>(*view, "GridRuns")->rowCount(), 0);
    }

    // Next moves the first month on by the number of months shown, and the chosen day becomes the
    // first day of the new first month. For example, with three months shown, Next goes from
    // December 2026 to 1 March 2027.
    void theButtonsMoveByTheMonthsShown() {
        auto view = shown();
        QVERIFY(view);
        const int shownMonths = view->monthsShown();
        clickButton(*view, "ButtonNext");
        const QDate next = QDate(2026, 12, 1).addMonths(shownMonths);
        QCOMPARE(view->firstMonth(), next);
        QCOMPARE(month(*view, 0)->monthShown(), next.month());
        QCOMPARE(month(*view, 0)->yearShown(), next.year());
        QCOMPARE(view->chosenDay(), next);
        // The new first day is a future day, so both the all-day mailbox run and the 09:00 backup
        // are listed.
        QCOMPARE(rows(*view).size(), qsizetype(2)); // the mailbox and the nightly backup
        QVERIFY(child<QPushButton>(*view, "ButtonPrevious")->isEnabled());
        // The 20th of the last month shown, whichever month that is.
        const QDate lastMonth = next.addMonths(shownMonths - 1);
        QCalendarWidget* last = month(*view, shownMonths - 1);
        clickCell(last, cellOf(last, 20));
        QCOMPARE(view->chosenDay(), QDate(lastMonth.year(), lastMonth.month(), 20));
        QVERIFY(rows(*view).contains(QStringLiteral("08:00 am | 2 | Monthly report")));

        // Going back to the current month disables Previous again. Today returns both the first
        // month and the chosen day to the clock's date, even after Next.
        clickButton(*view, "ButtonPrevious");
        QCOMPARE(view->firstMonth(), QDate(2026, 12, 1));
        QVERIFY(!child<QPushButton>(*view, "ButtonPrevious")->isEnabled());
        clickButton(*view, "ButtonNext");
        clickButton(*view, "ButtonToday");
        QCOMPARE(view->firstMonth(), QDate(2026, 12, 1));
        QCOMPARE(view->chosenDay(), QDate(2026, 12, 13));

        // Close hides the window, which is still owned by the unique_ptr.
        clickButton(*view, "ButtonClose");
        QVERIFY(!view->isVisible());
    }
};

// QTEST_MAIN supplies main with a Qt application; the moc include is needed because a Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestCalendarWindow)
#include "test_calendar_window.moc"
