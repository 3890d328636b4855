/*
 * Builds the multi-month calendar dialog and the month widgets inside it. The constructor sizes a
 * grid of MonthCalendar widgets to the screen. showMonths then computes one RunCalendar over the
 * whole span shown and hands it to every month. chooseDay passes the chosen day to all months and
 * refreshes the side list through showDayRuns. Each MonthCalendar keeps a reference to the view
 * and paints its cells from the view's chosen day, today and run days rather than from its own
 * selection, so the view's fields must be set before a month repaints. The Previous, Next and
 * Today buttons all go back through showMonths.
 */
#include "CalendarView.h"

#include "shell/ui/NamedButton.h"
#include "shell/ui/PlainText.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <algorithm>

namespace kelvane::ui {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Turns a calendar date into the day value that the run calendar and CalendarDayLines are keyed
// by.
TDateTime dayOf(QDate date) {
    return EncodeDate(date.year(), date.month(), date.day());
}

// Keeps only the year, month and day of the decoded value; any time of day is dropped.
QDate dateOf(TDateTime value) {
    const DateParts p = DecodeDateTime(value);
    return QDate(p.year, p.month, p.day);
}

// The first of the month is the form that showMonths and MonthCalendar::setMonth expect.
QDate monthOf(QDate date) {
    return QDate(date.year(), date.month(), 1);
}

// Room one month takes, and the room around the months: the list of the day, the buttons, the window frame.
constexpr int kMonthWidth = 250;
constexpr int kMonthHeight = 220;
constexpr int kSideWidth = 340;
constexpr int kAroundWidth = 40;
constexpr int kAroundHeight = 150;
constexpr int kMaxColumns = 4;
constexpr int kMaxRows = 3;
// A day's tooltip lists at most this many runs and counts the rest.
constexpr std::size_t kTipLines = 8;

// These colours also fill the legend at the bottom, so the painted cells and the legend match.
const QColor kRunDayText(0x0b, 0x4a, 0xa2);
const QColor kRunDayBackground(0xdb, 0xe7, 0xfb);
const QColor kTodayFrame(0xd0, 0x34, 0x2c);

// Holds the wait cursor for one scope and restores it even if the work throws; copying is deleted
// so one override is never restored twice.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// One month of the view: its days only (the days of the months around it stay blank and cannot be chosen),
// painted from the view's marks rather than from the widget's own selection, so that one day is chosen in
// all the months together.
class MonthCalendar : public QCalendarWidget {
public:
    // There is no navigation bar because the view pages all months together; the minimum size sits
    // below the grid room per month so the layout can shrink a little.
    MonthCalendar(const CalendarView& view, QWidget* parent) : QCalendarWidget(parent), m_view(view) {
        setNavigationBarVisible(false);
        setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
        setMinimumSize(kMonthWidth - 30, kMonthHeight - 60);
        // The mouse wheel turns a calendar's page; each one keeps its month.
        connect(this, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
            // m_month is invalid until the first setMonth, so page changes before that are let
            // through; the check also ends the second signal that setCurrentPage raises here,
            // since that one already names m_month's page.
            if (m_month.isValid() && (year != m_month.year() || month != m_month.month()))
                setCurrentPage(m_month.year(), m_month.month());
        });
    }

    void setMonth(QDate first, const RunCalendar& runs) {
        // Setting the range and page can move the selection, and selectionChanged is wired to the
        // view's chooseDay; blocking signals keeps the setup from choosing a day.
        const QSignalBlocker blocker(this);
        m_month = first;
        // The range is just this month, for example February 1 to February 28 of a non-leap year,
        // which is what holds() tests and what keeps neighbouring days from being chosen.
        setDateRange(first, first.addDays(first.daysInMonth() - 1));
        setCurrentPage(first.year(), first.month());
        // Each run day tells its runs when the pointer rests on it.
        setDateTextFormat(QDate(), QTextCharFormat());
        for (QDate day = first; day.month() == first.month(); day = day.addDays(1)) {
            const auto lines = CalendarDayLines(runs, dayOf(day));
            if (lines.empty())
                continue;
            QStringList tip;
            // With 11 runs on a day, 8 lines are listed and then "and 3 more".
            for (std::size_t i = 0; i < lines.size() && i < kTipLines; ++i)
                tip << q(lines[i].time) + QStringLiteral("  ") + q(lines[i].title);
            if (lines.size() > kTipLines)
                tip << QStringLiteral("and %1 more").arg(lines.size() - kTipLines);
            QTextCharFormat format;
            format.setToolTip(HtmlOfText(tip.join(QLatin1Char('\n'))));
            setDateTextFormat(day, format);
        }
    }

    bool holds(QDate day) const { return day >= minimumDate() && day <= maximumDate(); }
    // Every month gets the call, but only the one holding the day selects it, with signals blocked
    // so chooseDay is not re-entered; updateCells runs in all of them so a day chosen earlier in
    // another month loses its highlight.
    void choose(QDate day) {
        if (holds(day)) {
            const QSignalBlocker blocker(this);
            setSelectedDate(day);
        }
        updateCells();
    }

protected:
    // Days outside the month return without painting and stay blank. The fill favours the chosen
    // day over a run day; the text greys only past days that are neither chosen nor run days.
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override {
        if (!holds(date))
            return;
        const QPalette& palette = this->palette();
        // The chosen day comes from the view, not from this widget's selection, so one day is
        // marked across all months.
        const bool chosen = date == m_view.chosenDay();
        const bool runs = m_view.isRunDay(date);
        const QRect cell = rect.adjusted(1, 1, -1, -1);
        painter->save();
        if (chosen)
            painter->fillRect(cell, palette.color(QPalette::Highlight));
        else if (runs)
            painter->fillRect(cell, kRunDayBackground);
        QFont font = painter->font();
        font.setBold(runs);
        painter->setFont(font);
        QColor text = palette.color(QPalette::Text);
        if (chosen)
            text = palette.color(QPalette::HighlightedText);
        else if (runs)
            text = kRunDayText;
        else if (date < m_view.today())
            text = palette.color(QPalette::Disabled, QPalette::Text);
        painter->setPen(text);
        painter->drawText(cell, Qt::AlignCenter, QString::number(date.day()));
        // Today's frame is drawn after the fill and text with a 2-pixel pen, inset one more pixel
        // so it stays inside the cell.
        if (date == m_view.today()) {
            painter->setPen(QPen(kTodayFrame, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(cell.adjusted(1, 1, -1, -1));
        }
        // The saved state is restored, so the bold font and pen set here do not carry into the
        // next cell.
        painter->restore();
    }

private:
    // The view creates each calendar as its child, so the view outlives the reference.
    const CalendarView& m_view;
    QDate m_month;
};

CalendarView::CalendarView(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CalendarView"));
    setWindowTitle(QStringLiteral("Multi-Month Calendar View"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    // Today must be set before showMonths, because painting, the Previous button and the first
    // chosen day all read it.
    m_today = dateOf(Now());

    // Falls back to the primary screen, and to a 1024 by 768 area when there is no screen at all.
    QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // For a 1920 by 1040 area: columns (1920-340-40)/250 = 6, clamped to 4; rows (1040-150)/220 =
    // 4, clamped to 3; 12 months. For 1024 by 768 the result is 2 by 2, so 4 months.
    const int columns = std::clamp((area.width() - kSideWidth - kAroundWidth) / kMonthWidth, 1, kMaxColumns);
    const int rows = std::clamp((area.height() - kAroundHeight) / kMonthHeight, 1, kMaxRows);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_previous = NamedButton(this, top, QStringLiteral("< &Previous"), "ButtonPrevious",
                             QStringLiteral("Show the months before these."));
    QPushButton* todayButton =
        NamedButton(this, top, QStringLiteral("&Today"), "ButtonToday", QStringLiteral("Show this month and today."));
    QPushButton* next =
        NamedButton(this, top, QStringLiteral("&Next >"), "ButtonNext", QStringLiteral("Show the months after these."));
    m_range = new QLabel(this);
    m_range->setObjectName(QStringLiteral("LabelRange"));
    QFont rangeFont = m_range->font();
    rangeFont.setBold(true);
    // pointSizeF is not positive when the font is sized in pixels, and then the size is left
    // alone.
    if (rangeFont.pointSizeF() > 0)
        rangeFont.setPointSizeF(rangeFont.pointSizeF() * 1.25);
    m_range->setFont(rangeFont);
    top->addSpacing(12);
    top->addWidget(m_range, 1);
    layout->addLayout(top);

    m_warning = new QLabel(QStringLiteral("The table of schedules could not be read: no runs are shown."), this);
    m_warning->setObjectName(QStringLiteral("LabelWarning"));
    m_warning->setStyleSheet(QStringLiteral("background: #ffe08a; border: 1px solid #c08000; padding: 4px;"));
    m_warning->hide();
    layout->addWidget(m_warning);

    auto* body = new QHBoxLayout;
    auto* months = new QGridLayout;
    // Month i goes to row i/columns and column i%columns, so with 4 columns month 5 sits at row 1,
    // column 1; the index in m_titles and m_calendars is the month's offset from m_first.
    for (int i = 0; i < columns * rows; ++i) {
        auto* title = new QLabel(this);
        title->setObjectName(QStringLiteral("MonthTitle%1").arg(i));
        title->setAlignment(Qt::AlignCenter);
        QFont titleFont = title->font();
        titleFont.setBold(true);
        title->setFont(titleFont);
        auto* calendar = new MonthCalendar(*this, this);
        calendar->setObjectName(QStringLiteral("Month%1").arg(i));
        // Clicks and keyboard moves both reach chooseDay: keys change the selection without a
        // click.
        connect(calendar, &QCalendarWidget::clicked, this, &CalendarView::chooseDay);
        connect(calendar, &QCalendarWidget::selectionChanged, this,
                [this, calendar] { chooseDay(calendar->selectedDate()); });
        auto* cell = new QVBoxLayout;
        cell->addWidget(title);
        cell->addWidget(calendar, 1);
        months->addLayout(cell, i / columns, i % columns);
        m_titles.push_back(title);
        m_calendars.push_back(calendar);
    }
    body->addLayout(months, 1);

    auto* side = new QVBoxLayout;
    m_day = TextLabel(this, "LabelDay");
    m_day->setWordWrap(true);
    QFont dayFont = m_day->font();
    dayFont.setBold(true);
    m_day->setFont(dayFont);
    side->addWidget(m_day);
    m_list = new QTableWidget(0, 3, this);
    m_list->setObjectName(QStringLiteral("GridRuns"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("Time"), QStringLiteral("Rec No"), QStringLiteral("Title")});
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_list->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_list->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAlternatingRowColors(true);
    m_list->setWordWrap(false);
    side->addWidget(m_list, 1);
    m_frequent = TextLabel(this, "LabelFrequent"); // names items by their titles
    m_frequent->setWordWrap(true);
    m_frequent->hide();
    side->addWidget(m_frequent);
    auto* sidePanel = new QWidget(this);
    sidePanel->setLayout(side);
    // The fixed width matches kSideWidth, the room the column count above set aside.
    sidePanel->setFixedWidth(kSideWidth);
    side->setContentsMargins(0, 0, 0, 0);
    body->addWidget(sidePanel);
    layout->addLayout(body, 1);

    auto* bottom = new QHBoxLayout;
    auto* legend = new QLabel(
        QStringLiteral("<span style='background:%1; color:%2; font-weight:bold'>&nbsp;14&nbsp;</span> a day with runs "
                       "to come &nbsp;&nbsp; <span style='color:%3; font-weight:bold'>Framed in red:</span> today "
                       "&nbsp;&nbsp; Suspended items and items run on request have no runs here.")
            .arg(kRunDayBackground.name(), kRunDayText.name(), kTodayFrame.name()),
        this);
    legend->setObjectName(QStringLiteral("LabelLegend"));
    bottom->addWidget(legend, 1);
    QPushButton* close = NamedButton(this, bottom, QStringLiteral("Close"), "ButtonClose",
                                     QStringLiteral("Press this button to exit this window."));
    layout->addLayout(bottom);

    // Paging moves by the number of months shown, so pages never overlap: with 12 months, Next
    // from January shows the next January.
    connect(m_previous, &QPushButton::clicked, this, [this] { showMonths(m_first.addMonths(-monthsShown())); });
    connect(next, &QPushButton::clicked, this, [this] { showMonths(m_first.addMonths(monthsShown())); });
    // Today reads the clock again, so a window left open past midnight follows the new day.
    connect(todayButton, &QPushButton::clicked, this, [this] {
        m_today = dateOf(Now());
        showMonths(monthOf(m_today));
        chooseDay(m_today);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Enter in the list closes the window rather than turning a page.
    for (QPushButton* button : {m_previous, todayButton, next})
        button->setAutoDefault(false);
    close->setDefault(true);

    showMonths(monthOf(m_today));
    m_calendars.front()->setFocus();
    // The window fills the available area; ShowCalendarView also asks for it maximized.
    resize(area.size());
    move(area.topLeft());
}

// Each painted cell calls this, so it is a lookup in the stored runs, never a recomputation.
bool CalendarView::isRunDay(QDate day) const {
    return m_runs.hasRuns(dayOf(day));
}

void CalendarView::showMonths(QDate first) {
    m_first = first;
    // The last day shown is the day before the month after the span; for a first of January 1 with
    // 12 months, that is December 31.
    const QDate last = first.addMonths(monthsShown()).addDays(-1);
    {
        const WaitCursor wait;
        // The runs are computed anew from the current time on each page, and the wait cursor
        // covers only that computation.
        m_runs = ComputeRunCalendar(dayOf(first), dayOf(last), Now());
    }
    for (int i = 0; i < monthsShown(); ++i) {
        const QDate month = first.addMonths(i);
        m_titles[i]->setText(q(FormatDateTime("mmmm yyyy", dayOf(month))));
        m_calendars[i]->setMonth(month, m_runs);
    }
    m_range->setText(monthsShown() == 1 ? m_titles.front()->text()
                                        : m_titles.front()->text() + QStringLiteral(" - ") + m_titles.back()->text());
    // The runs to come start this month: the months before it have none.
    m_previous->setEnabled(first > monthOf(m_today));
    m_warning->setVisible(m_runs.tableUnavailable);
    showFrequentItems();
    // The chosen day is kept while it falls inside the span; otherwise the later of the first day
    // shown and today is chosen, so the current page opens on today and a later page opens on its
    // first day.
    chooseDay(m_chosen >= first && m_chosen <= last ? m_chosen : std::max(first, m_today));
}

void CalendarView::chooseDay(QDate day) {
    // m_chosen is set before the months repaint, since paintCell reads it through chosenDay.
    m_chosen = day;
    for (MonthCalendar* calendar : m_calendars)
        calendar->choose(day);
    showDayRuns();
}

void CalendarView::showDayRuns() {
    const TDateTime day = dayOf(m_chosen);
    const auto lines = CalendarDayLines(m_runs, day);
    // The list rows come from CalendarDayLines, but the count in the heading comes from the day's
    // runs; if any run has moreThatDay set, the heading says "more than", for example "more than 3
    // runs to come".
    const auto& runsOfDay = m_runs.runsOn(day);
    const bool more =
        std::any_of(runsOfDay.begin(), runsOfDay.end(), [](const CalendarRun& r) { return r.moreThatDay; });
    const std::size_t runs = runsOfDay.size();
    QString heading = q(FormatDateTime("dddd, mmmm d, yyyy", day));
    if (m_chosen == m_today)
        heading += QStringLiteral(" (today)");
    // A past day says only that it has passed, whatever runs it holds; one run reads "1 run to
    // come" and no runs read "no runs to come".
    if (m_chosen < m_today)
        heading += QStringLiteral(": the day has passed");
    else if (runs == 0)
        heading += QStringLiteral(": no runs to come");
    else
        heading += (more ? QStringLiteral(": more than %1 run%2 to come") : QStringLiteral(": %1 run%2 to come"))
                       .arg(runs)
                       .arg(runs == 1 ? QLatin1String("") : QLatin1String("s"));
    m_day->setText(heading);

    // Old rows are cleared before the row count is set to the new number of lines.
    m_list->clearContents();
    m_list->setRowCount(static_cast<int>(lines.size()));
    for (int row = 0; row < static_cast<int>(lines.size()); ++row) {
        const CalendarDayLine& line = lines[row];
        auto* recNo = new QTableWidgetItem(QString::number(line.recNo));
        recNo->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_list->setItem(row, 0, new QTableWidgetItem(q(line.time)));
        m_list->setItem(row, 1, recNo);
        m_list->setItem(row, 2, new QTableWidgetItem(q(line.title)));
    }
}

void CalendarView::showFrequentItems() {
    const auto& items = m_runs.frequentItems;
    m_frequent->setVisible(!items.empty());
    if (items.empty())
        return;
    constexpr std::size_t kNamed = 5;
    QStringList names;
    // At most five items are named by record number and title; with 8 items, five are named and
    // then "and 3 more".
    for (std::size_t i = 0; i < items.size() && i < kNamed; ++i)
        names << QStringLiteral("%1 %2").arg(items[i].recNo).arg(q(items[i].title));
    if (items.size() > kNamed)
        names << QStringLiteral("and %1 more").arg(items.size() - kNamed);
    m_frequent->setText(QStringLiteral("Run more often than listed (a day lists only their first runs): ") +
                        names.join(QStringLiteral(", ")) + QStringLiteral("."));
}

void ShowCalendarView(QWidget* parent) {
    // The dialog lives on the stack and runs modally; the maximized state is added before exec.
    CalendarView view(parent);
    view.setWindowState(view.windowState() | Qt::WindowMaximized);
    view.exec();
}

} // namespace kelvane::ui
