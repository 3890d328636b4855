/*
 * Builds and drives the editor page where an item's schedule type, its run times, when the
 * schedule begins and ends, and its excluded days and dates are chosen. The constructor creates
 * six schedule groups plus begin/end and exclusion panels, and wires most controls so that a user
 * edit writes straight into the shared m_state.record and calls markChanged. load fills the
 * controls from the record; showType switches which group and panels are visible for a type index
 * and fills that group's controls; gather copies control values into EditorValues. The m_loading
 * flag is raised with std::exchange around programmatic changes and later restored, so handlers
 * neither write those values back nor flag a change. The date-list builders and the time range
 * dialog run modally, and the record flags and indicators are refreshed after they close.
 */
#include "ScheduledTimesPage.h"

#include "editor/DateListBuilder.h"
#include "editor/ui/DateListBuilderDialog.h"
#include "editor/ui/TimeRangeDialog.h"
#include "engine/DateTimeRoutines.h"
#include "shell/ui/MessageBoxes.h"
#include "store/ItemDraft.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kelvane::ui {

namespace {

// Makes a date editor with a calendar popup that shows month/day/year; the caller places it in a
// layout.
QDateEdit* dateEdit(QWidget* parent, const char* name, const char* tip) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    edit->setToolTip(QString::fromLatin1(tip));
    return edit;
}

// Makes a time editor showing 24-hour hours and minutes only, so seconds are never entered here.
QTimeEdit* timeEdit(QWidget* parent, const char* name, const char* tip) {
    auto* edit = new QTimeEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setToolTip(QString::fromLatin1(tip));
    return edit;
}

// Makes an empty combo box; each caller adds its own entries.
QComboBox* list(QWidget* parent, const char* name, const char* tip) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(QString::fromLatin1(tip));
    return box;
}

// The order matters: combo index + 1 is the stored TI_UNIT, so 1 is minutes, 2 hours, 3 days and 4
// weeks. unitChosen and weeklyIntervalKeeps rely on these numbers.
const char* const kUnits[] = {"minute(s)", "hour(s)", "day(s)", "week(s)"};
// Combo index + 1 is the month number stored in O_YR_MT, so January is 1.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

} // namespace

ScheduledTimesPage::ScheduledTimesPage(EditorState& state, QWidget* parent) : EditorPage(state, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* typeRow = new QHBoxLayout;
    m_type = list(this, "ComboBoxTypeOfSchedule",
                  "When the item runs: once, every day, week, month or year, at "
                  "intervals, on chosen days, on request or on a list of dates.");
    // One entry per schedule type in type order, so the combo index is the same type number that
    // TYP_SC stores and showType takes.
    for (int t = 0; t < kScheduleTypes; ++t)
        m_type->addItem(q(EditorTypeName(t)));
    m_type->setMaxVisibleItems(20);
    typeRow->addWidget(new QLabel(QStringLiteral("Type Of Schedule:"), this));
    typeRow->addWidget(m_type, 1);
    layout->addLayout(typeRow);
    // Returns early while loading, for index -1 (an emptied combo), and when the type already
    // shown is picked again. showType therefore runs only on a real switch, and that switch also
    // clears the day boxes.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_loading || index < 0 || index == m_state.lastShownType)
            return;
        showType(index);
        markChanged();
    });

    // The five groups; one shows at a time.
    m_onceOnly = new QGroupBox(QStringLiteral("Run Once Only"), this);
    m_onceOnly->setObjectName(QStringLiteral("GroupOnceOnly"));
    auto* onceForm = new QFormLayout(m_onceOnly);
    m_onceDate = dateEdit(m_onceOnly, "DateOnce", "The date the item runs on.");
    m_onceTime = timeEdit(m_onceOnly, "TimeOnce", "The time the item runs at.");
    onceForm->addRow(QStringLiteral("Date:"), m_onceDate);
    onceForm->addRow(QStringLiteral("Time:"), m_onceTime);
    // Both once-only editors share this handler, which only marks the page changed. The once date
    // and time are not written to the record here; gather reads them from the editors.
    for (QWidget* w : {static_cast<QWidget*>(m_onceDate), static_cast<QWidget*>(m_onceTime)})
        connect(qobject_cast<QDateTimeEdit*>(w), &QDateTimeEdit::dateTimeChanged, this, [this] {
            if (!m_loading)
                markChanged();
        });

    m_periods = new QGroupBox(QStringLiteral("Predefined Periods"), this);
    m_periods->setObjectName(QStringLiteral("GroupPredefinedPeriods"));
    auto* periodsForm = new QFormLayout(m_periods);
    m_dayLabel = new QLabel(m_periods);
    m_dayList = list(m_periods, "ComboBoxDayOrMonth", "The day of the week or of the month the item runs on.");
    m_periodTime = timeEdit(m_periods, "TimePeriod", "The time of day the item runs at.");
    periodsForm->addRow(m_dayLabel, m_dayList);
    periodsForm->addRow(QStringLiteral("Time:"), m_periodTime);
    // activated fires only on a user choice, never on setCurrentIndex, so no m_loading check is
    // needed. For type 2, index + 1 is stored as O_WK_DAY; for type 3, it is stored as O_MT_DAY.
    // Picking the third entry stores 3.
    connect(m_dayList, &QComboBox::activated, this, [this](int index) {
        if (m_type->currentIndex() == 2)
            m_state.record.O_WK_DAY = index + 1;
        else if (m_type->currentIndex() == 3)
            m_state.record.O_MT_DAY = index + 1;
        markChanged();
    });
    // The same time editor serves types 1 to 3, so the current type decides which record field
    // gets the time. Any other type leaves the record alone but still marks a change.
    connect(m_periodTime, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        if (m_loading)
            return;
        const TDateTime t = fromQTime(time);
        switch (m_type->currentIndex()) {
        case 1:
            m_state.record.O_DAY_TM = t;
            break;
        case 2:
            m_state.record.O_WK_TM = t;
            break;
        case 3:
            m_state.record.O_MT_TM = t;
            break;
        default:
            break;
        }
        markChanged();
    });

    m_year = new QGroupBox(QStringLiteral("Once Every Year"), this);
    m_year->setObjectName(QStringLiteral("GroupOnceEveryYear"));
    auto* yearForm = new QFormLayout(m_year);
    m_yearMonth = list(m_year, "ComboBoxYearMonth", "The month the item runs in every year.");
    for (const char* month : kMonths)
        m_yearMonth->addItem(QString::fromLatin1(month));
    m_yearDay = list(m_year, "ComboBoxYearDay", "The day of that month.");
    m_yearTime = timeEdit(m_year, "TimeYear", "The time of day the item runs at.");
    yearForm->addRow(QStringLiteral("Month:"), m_yearMonth);
    yearForm->addRow(QStringLiteral("Day:"), m_yearDay);
    yearForm->addRow(QStringLiteral("Time:"), m_yearTime);
    // Refills the day list for the new month while trying to keep the day number already chosen;
    // fillYearDays clamps it to the new count. The day that is then selected is stored, so
    // O_YR_DAY never points past the month's end.
    connect(m_yearMonth, &QComboBox::activated, this, [this](int index) {
        m_state.record.O_YR_MT = index + 1;
        fillYearDays(m_yearDay->currentIndex() + 1);
        m_state.record.O_YR_DAY = m_yearDay->currentIndex() + 1;
        markChanged();
    });
    connect(m_yearDay, &QComboBox::activated, this, [this](int index) {
        m_state.record.O_YR_DAY = index + 1;
        markChanged();
    });
    connect(m_yearTime, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        if (!m_loading)
            m_state.record.O_YR_TM = fromQTime(time);
    });

    m_intervals = new QGroupBox(QStringLiteral("Time Intervals"), this);
    m_intervals->setObjectName(QStringLiteral("GroupTimeIntervals"));
    auto* intervalGrid = new QGridLayout(m_intervals);
    m_quantity = list(m_intervals, "ComboBoxIntervalQuantity", "How many units lie between two runs.");
    // Quantities 1 to 365; index + 1 is TI_QTY.
    for (int n = 1; n <= 365; ++n)
        m_quantity->addItem(QString::number(n));
    m_unit = list(m_intervals, "ComboBoxIntervalUnit", "The unit of the interval.");
    for (const char* unit : kUnits)
        m_unit->addItem(QString::fromLatin1(unit));
    m_intervalTimeLabel = new QLabel(QStringLiteral("Time:"), m_intervals);
    m_intervalTime = timeEdit(m_intervals, "TimeInterval",
                              "The time of day of the runs of a daily or weekly "
                              "interval.");
    m_timeRangeButton = new QPushButton(QStringLiteral("Time Range Exclusion"), m_intervals);
    m_timeRangeButton->setObjectName(QStringLiteral("ButtonTimeRanges"));
    m_timeRangeButton->setToolTip(QStringLiteral("Up to four times of day in which the interval does not run."));
    m_timeRangeIndicator = new QLabel(m_intervals);
    m_timeRangeIndicator->setObjectName(QStringLiteral("IndicatorTimeRanges"));
    intervalGrid->addWidget(new QLabel(QStringLiteral("Every"), m_intervals), 0, 0);
    intervalGrid->addWidget(m_quantity, 0, 1);
    intervalGrid->addWidget(m_unit, 0, 2);
    intervalGrid->addWidget(m_intervalTimeLabel, 1, 0);
    intervalGrid->addWidget(m_intervalTime, 1, 1);
    intervalGrid->addWidget(m_timeRangeButton, 2, 0, 1, 2);
    intervalGrid->addWidget(m_timeRangeIndicator, 2, 2);
    // TI_QTY is written only if weeklyIntervalKeeps accepts the new quantity with the current day
    // exclusions. When it refuses, a message is shown and one day box is unchecked. The page is
    // marked changed either way.
    connect(m_quantity, &QComboBox::activated, this, [this](int index) {
        if (weeklyIntervalKeeps())
            m_state.record.TI_QTY = index + 1;
        markChanged();
    });
    connect(m_unit, &QComboBox::activated, this, &ScheduledTimesPage::unitChosen);
    connect(m_intervalTime, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        if (m_loading)
            return;
        m_state.record.TI_TIME = fromQTime(time);
        markChanged();
    });
    connect(m_timeRangeButton, &QPushButton::clicked, this, &ScheduledTimesPage::editTimeRanges);

    m_lastOrFirst = new QGroupBox(QStringLiteral("Day Of Month"), this);
    m_lastOrFirst->setObjectName(QStringLiteral("GroupLastOrFirstDay"));
    auto* lastForm = new QFormLayout(m_lastOrFirst);
    m_lastOrFirstTime = timeEdit(m_lastOrFirst, "TimeLastOrFirst", "The time of day the item runs at.");
    lastForm->addRow(QStringLiteral("Time:"), m_lastOrFirstTime);
    // One editor feeds both LSTFRST_TM and BUSDAY_DT. showType reads BUSDAY_DT for types 44 and up
    // and LSTFRST_TM below that, so the two fields always carry the same time after an edit.
    connect(m_lastOrFirstTime, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        if (m_loading)
            return;
        m_state.record.LSTFRST_TM = m_state.record.BUSDAY_DT = fromQTime(time);
        markChanged();
    });

    m_customDates = new QGroupBox(QStringLiteral("Custom Dates To Run List"), this);
    m_customDates->setObjectName(QStringLiteral("GroupCustomDates"));
    auto* customLayout = new QHBoxLayout(m_customDates);
    m_customDatesIndicator = new QLabel(m_customDates);
    m_customDatesIndicator->setObjectName(QStringLiteral("IndicatorCustomDates"));
    auto* customButton = new QPushButton(QStringLiteral("Custom Dates To Run List Builder"), m_customDates);
    customButton->setObjectName(QStringLiteral("ButtonCustomDates"));
    customButton->setToolTip(QStringLiteral("Build the list of dates and times the item runs on."));
    // The builder is modal; once it closes, followSavedList makes INCLDTLIST follow what the
    // builder saved.
    connect(customButton, &QPushButton::clicked, this, [this] {
        DateListBuilderDialog builder(DateListKind::Include, m_state.recNo, m_state.mode, this);
        builder.exec();
        followSavedList(DateListKind::Include, builder.listRead());
    });
    customLayout->addWidget(customButton);
    customLayout->addWidget(m_customDatesIndicator, 1);

    for (QWidget* group :
         std::initializer_list<QWidget*>{m_onceOnly, m_periods, m_year, m_intervals, m_lastOrFirst, m_customDates})
        layout->addWidget(group);

    // When the schedule begins and ends.
    auto* beginEnd = new QHBoxLayout;
    m_begin = new QGroupBox(QStringLiteral("When Schedule Begins"), this);
    m_begin->setObjectName(QStringLiteral("GroupBegin"));
    auto* beginGrid = new QGridLayout(m_begin);
    m_beginDateLabel = new QLabel(QStringLiteral("Date:"), m_begin);
    m_beginTimeLabel = new QLabel(QStringLiteral("Time:"), m_begin);
    m_beginDate = dateEdit(m_begin, "DateBegin", "The first day the schedule counts from.");
    m_beginTime = timeEdit(m_begin, "TimeBegin", "The time of day the schedule begins.");
    // The doubled backslash puts one literal backslash in the label.
    m_useNow = new QCheckBox(QStringLiteral("Use Date\\Time At Moment Of Save.  Once Only."), m_begin);
    m_useNow->setObjectName(QStringLiteral("CheckBoxUseNow"));
    m_useNow->setToolTip(QStringLiteral("Begin the schedule when the item is saved."));
    beginGrid->addWidget(m_beginDateLabel, 0, 0);
    beginGrid->addWidget(m_beginDate, 0, 1);
    beginGrid->addWidget(m_beginTimeLabel, 1, 0);
    beginGrid->addWidget(m_beginTime, 1, 1);
    beginGrid->addWidget(m_useNow, 2, 0, 1, 2);
    m_end = new QGroupBox(QStringLiteral("When Schedule Ends"), this);
    m_end->setObjectName(QStringLiteral("GroupEnd"));
    auto* endGrid = new QGridLayout(m_end);
    m_endDateLabel = new QLabel(QStringLiteral("Date:"), m_end);
    m_endTimeLabel = new QLabel(QStringLiteral("Time:"), m_end);
    m_endDate = dateEdit(m_end, "DateEnd", "The last day of the schedule.");
    m_endTime = timeEdit(m_end, "TimeEnd", "The time of day the schedule ends.");
    m_neverEnds = new QCheckBox(QStringLiteral("Never Ends"), m_end);
    m_neverEnds->setObjectName(QStringLiteral("CheckBoxNeverEnds"));
    m_neverEnds->setToolTip(QStringLiteral("The schedule goes on for ever."));
    endGrid->addWidget(m_endDateLabel, 0, 0);
    endGrid->addWidget(m_endDate, 0, 1);
    endGrid->addWidget(m_endTimeLabel, 1, 0);
    endGrid->addWidget(m_endTime, 1, 1);
    endGrid->addWidget(m_neverEnds, 2, 0, 1, 2);
    beginEnd->addWidget(m_begin);
    beginEnd->addWidget(m_end);
    layout->addLayout(beginEnd);
    // The begin date is also an input to the weekly check (through beginDate), so SC_BG_DT is
    // rewritten only when that check accepts. The begin-time handler below writes it every time.
    connect(m_beginDate, &QDateEdit::dateChanged, this, [this] {
        if (m_loading)
            return;
        if (weeklyIntervalKeeps())
            m_state.record.SC_BG_DT =
                CombineDateAndTime(fromQDate(m_beginDate->date()), fromQTime(m_beginTime->time()));
        markChanged();
    });
    connect(m_beginTime, &QTimeEdit::timeChanged, this, [this] {
        if (m_loading)
            return;
        m_state.record.SC_BG_DT = CombineDateAndTime(fromQDate(m_beginDate->date()), fromQTime(m_beginTime->time()));
        markChanged();
    });
    // The end date and end time share one handler, which rebuilds SC_END_DT from both editors.
    for (QDateTimeEdit* edit : {static_cast<QDateTimeEdit*>(m_endDate), static_cast<QDateTimeEdit*>(m_endTime)})
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] {
            if (m_loading)
                return;
            m_state.record.SC_END_DT = CombineDateAndTime(fromQDate(m_endDate->date()), fromQTime(m_endTime->time()));
            markChanged();
        });
    // With m_loading raised, the end editors are set without their handlers writing SC_END_DT or
    // marking a change. Never Ends puts the end at year 9999, December 1, midnight, which load
    // recognises by its year. Unticking puts the end 365 days after the begin date, at the begin
    // time. The end fields are then hidden or shown.
    connect(m_neverEnds, &QCheckBox::toggled, this, [this](bool never) {
        const bool loading = std::exchange(m_loading, true);
        if (never) {
            m_endDate->setDate(QDate(9999, 12, 1));
            m_endTime->setTime(QTime(0, 0));
        } else {
            m_endDate->setDate(m_beginDate->date().addDays(365));
            m_endTime->setTime(m_beginTime->time());
        }
        m_loading = loading;
        for (QWidget* w : {static_cast<QWidget*>(m_endDate), static_cast<QWidget*>(m_endTime),
                           static_cast<QWidget*>(m_endDateLabel), static_cast<QWidget*>(m_endTimeLabel)})
            w->setVisible(!never);
    });
    // Hides the begin fields when the save moment is used; beginDate then returns Now() instead of
    // the edited date.
    connect(m_useNow, &QCheckBox::toggled, this, [this](bool now) {
        for (QWidget* w : {static_cast<QWidget*>(m_beginDate), static_cast<QWidget*>(m_beginTime),
                           static_cast<QWidget*>(m_beginDateLabel), static_cast<QWidget*>(m_beginTimeLabel)})
            w->setVisible(!now);
        if (!m_loading)
            markChanged();
    });

    // Days and dates to exclude.
    auto* excludeRow = new QHBoxLayout;
    m_daysToExclude = new QGroupBox(QStringLiteral("Days To Exclude"), this);
    m_daysToExclude->setObjectName(QStringLiteral("GroupDaysToExclude"));
    auto* daysLayout = new QHBoxLayout(m_daysToExclude);
    // Box d is labelled with DayName(d + 1), so box index + 1 is the weekday number that
    // weeklyIntervalKeeps gets back as check.weekday.
    for (int d = 0; d < 7; ++d) {
        m_days[d] = new QCheckBox(q(DayName(d + 1)), m_daysToExclude);
        m_days[d]->setObjectName(QStringLiteral("CheckBoxExclude") + q(DayName(d + 1)));
        m_days[d]->setToolTip(QStringLiteral("The item does not run on this day of the week."));
        daysLayout->addWidget(m_days[d]);
        connect(m_days[d], &QCheckBox::clicked, this, [this, d] { dayBoxClicked(d); });
    }
    excludeRow->addWidget(m_daysToExclude, 1);
    m_excludeDates = new QWidget(this);
    auto* excludeDatesLayout = new QHBoxLayout(m_excludeDates);
    m_excludeDatesIndicator = new QLabel(m_excludeDates);
    m_excludeDatesIndicator->setObjectName(QStringLiteral("IndicatorExcludeDates"));
    auto* excludeButton = new QPushButton(QStringLiteral("Dates To Exclude"), m_excludeDates);
    excludeButton->setObjectName(QStringLiteral("ButtonExcludeDates"));
    excludeButton->setToolTip(QStringLiteral("Build the list of dates the item does not run on."));
    connect(excludeButton, &QPushButton::clicked, this, [this] {
        DateListBuilderDialog builder(DateListKind::Exclude, m_state.recNo, m_state.mode, this);
        builder.exec();
        followSavedList(DateListKind::Exclude, builder.listRead());
    });
    excludeDatesLayout->addWidget(excludeButton);
    excludeDatesLayout->addWidget(m_excludeDatesIndicator);
    excludeRow->addWidget(m_excludeDates);
    layout->addLayout(excludeRow);
    layout->addStretch(1);
}

void ScheduledTimesPage::followSavedList(DateListKind kind, bool listRead) {
    // The flag follows the list as the builder saved it into the editor's draft, however the builder closed
    // (what it showed but did not save is not the item's list).
    bool& flag = kind == DateListKind::Exclude ? m_state.record.EXCLDTLIST : m_state.record.INCLDTLIST;
    // When the builder could not read the list, the flag is left as it is, but the indicators
    // still refresh.
    if (listRead) {
        try {
            // Reads the saved list back from the editor's draft. The flag changes, and the page is
            // marked changed, only when emptiness differs from the current flag.
            const bool hasDates =
                !InItemDraft(m_state.recNo, [&] { return LoadItemDates(kind, m_state.recNo); }).empty();
            if (hasDates != flag) {
                flag = hasDates;
                markChanged();
            }
        } catch (const std::exception&) {
            // Unreadable: the save decides the flag from the list it writes.
        }
    }
    refreshIndicators();
}

// Fills every control from the record without recording any change.
void ScheduledTimesPage::load() {
    // The previous flag is restored at the end instead of clearing it, so a caller that already
    // raised m_loading keeps it raised; showType nests the same way.
    const bool loading = std::exchange(m_loading, true);
    const TSchedRecord& r = m_state.record;
    m_beginDate->setDate(toQDate(r.SC_BG_DT));
    m_beginTime->setTime(toQTime(r.SC_BG_DT));
    m_endDate->setDate(toQDate(r.SC_END_DT));
    m_endTime->setTime(toQTime(r.SC_END_DT));
    // Matches the year-9999 end that the Never Ends toggle writes.
    m_neverEnds->setChecked(DecodeDateTime(r.SC_END_DT).year == 9999);
    for (QWidget* w : {static_cast<QWidget*>(m_endDate), static_cast<QWidget*>(m_endTime),
                       static_cast<QWidget*>(m_endDateLabel), static_cast<QWidget*>(m_endTimeLabel)})
        w->setVisible(!m_neverEnds->isChecked());
    // A value no type uses, so no type counts as already shown until showType records the loaded
    // one.
    m_state.lastShownType = 9999;
    // A stored type outside 0 to kScheduleTypes-1 falls back to type 1.
    const int type = r.TYP_SC >= 0 && r.TYP_SC < kScheduleTypes ? r.TYP_SC : 1;
    m_type->setCurrentIndex(type);
    showType(type);
    // The day boxes come from the stored exclusions (showing a type cleared them).
    const auto excluded = ExcludedDaysBoxes(r.O_DAY_EXCL);
    for (int d = 0; d < 7; ++d)
        m_days[d]->setChecked(excluded[d]);
    refreshIndicators();
    m_loading = loading;
}

// First puts every optional panel back to a default shown or hidden state and unchecks the day
// boxes. It then applies the visibility flags from DisplayForType and finally fills the visible
// group's controls from the record.
void ScheduledTimesPage::showType(int type) {
    const bool loading = std::exchange(m_loading, true);
    TSchedRecord& r = m_state.record;
    m_type->setCurrentIndex(type);
    const ScheduleTypeDisplay d = DisplayForType(type, r.TI_UNIT);
    m_dayList->clear();
    m_dayLabel->show();
    m_dayList->show();
    m_begin->show();
    m_end->show();
    // Switching type drops any ticked exclusion days; load re-ticks them from O_DAY_EXCL
    // afterwards.
    for (QCheckBox* box : m_days)
        box->setChecked(false);
    m_daysToExclude->hide();
    m_customDates->hide();
    m_timeRangeButton->hide();
    m_timeRangeIndicator->hide();
    m_intervalTime->hide();
    m_intervalTimeLabel->hide();
    m_excludeDates->show();

    m_onceOnly->setVisible(d.group == ScheduleGroup::OnceOnly);
    m_periods->setVisible(d.group == ScheduleGroup::PredefinedPeriods);
    m_year->setVisible(d.group == ScheduleGroup::OnceEveryYear);
    m_intervals->setVisible(d.group == ScheduleGroup::TimeIntervals);
    m_lastOrFirst->setVisible(d.group == ScheduleGroup::LastOrFirstDay);
    m_begin->setVisible(d.beginEnd);
    m_end->setVisible(d.beginEnd);
    m_excludeDates->setVisible(d.datesToExclude);
    m_daysToExclude->setVisible(d.daysToExclude);
    m_timeRangeButton->setVisible(d.timeRangeButton);
    m_timeRangeIndicator->setVisible(d.timeRangeButton);
    m_intervalTime->setVisible(d.intervalTime);
    m_intervalTimeLabel->setVisible(d.intervalTime);
    m_customDates->setVisible(d.customDatesPanel);

    switch (d.group) {
    case ScheduleGroup::OnceOnly:
        m_onceDate->setDate(toQDate(r.O_DT_DT));
        m_onceTime->setTime(toQTime(r.O_DT_DT));
        break;
    case ScheduleGroup::PredefinedPeriods:
        m_dayLabel->setText(q(d.dayLabel));
        m_dayLabel->setVisible(d.dayList);
        m_dayList->setVisible(d.dayList);
        for (const auto& entry : DayListEntries(type))
            m_dayList->addItem(q(entry));
        // Type 1 has no day to select. Stored days outside their range are clamped before use:
        // O_MT_DAY 0 selects the first entry and 40 selects the 31st.
        if (type == 1) {
            m_periodTime->setTime(toQTime(r.O_DAY_TM));
        } else if (type == 2) {
            m_dayList->setCurrentIndex(std::clamp(r.O_WK_DAY, 1, 7) - 1);
            m_periodTime->setTime(toQTime(r.O_WK_TM));
        } else {
            m_dayList->setCurrentIndex(std::clamp(r.O_MT_DAY, 1, 31) - 1);
            m_periodTime->setTime(toQTime(r.O_MT_TM));
        }
        break;
    case ScheduleGroup::OnceEveryYear:
        m_yearMonth->setCurrentIndex(std::clamp(r.O_YR_MT, 1, 12) - 1);
        // The stored day is passed as the day to keep, so it is clamped to the month's length.
        fillYearDays(r.O_YR_DAY);
        m_yearTime->setTime(toQTime(r.O_YR_TM));
        break;
    case ScheduleGroup::TimeIntervals:
        m_quantity->setCurrentIndex(std::clamp(r.TI_QTY, 1, 365) - 1);
        m_unit->setCurrentIndex(std::clamp(r.TI_UNIT, 1, 4) - 1);
        m_intervalTime->setTime(toQTime(r.TI_TIME));
        break;
    case ScheduleGroup::LastOrFirstDay:
        m_lastOrFirstTime->setTime(toQTime(type >= 44 ? r.BUSDAY_DT : r.LSTFRST_TM));
        break;
    case ScheduleGroup::None:
        break;
    }
    // Recorded after filling, so choosing this type again in the combo does nothing.
    m_state.lastShownType = type;
    refreshIndicators();
    m_loading = loading;
}

// count comes from YearDayCount for the selected month, the current year and the stored day.
// keepDay is clamped into 1..count: keepDay 31 with a count of 30 selects index 29, the 30th.
void ScheduledTimesPage::fillYearDays(int keepDay) {
    const int month = m_yearMonth->currentIndex() + 1;
    const int count = YearDayCount(month, DecodeDateTime(Now()).year, m_state.record.O_YR_DAY);
    m_yearDay->clear();
    for (int day = 1; day <= count; ++day)
        m_yearDay->addItem(QString::number(day));
    m_yearDay->setCurrentIndex(std::clamp(keepDay, 1, count) - 1);
}

// If the weekly check refuses, only a change is marked and TI_UNIT keeps its old value. Otherwise
// the unit is stored: minutes and hours (index 0 or 1) show the time-range controls, while days
// and weeks show the interval time instead. Weeks (index 3) also hide the day boxes and clear
// them.
void ScheduledTimesPage::unitChosen(int index) {
    if (!weeklyIntervalKeeps()) {
        markChanged();
        return;
    }
    TSchedRecord& r = m_state.record;
    r.TI_UNIT = index + 1;
    const bool minutesOrHours = index <= 1;
    m_timeRangeButton->setVisible(minutesOrHours);
    m_timeRangeIndicator->setVisible(minutesOrHours);
    m_intervalTime->setVisible(!minutesOrHours);
    m_intervalTimeLabel->setVisible(!minutesOrHours);
    m_daysToExclude->setVisible(index != 3);
    if (!minutesOrHours) {
        // Days and weeks run at one time of day: time ranges mean nothing for them.
        r.TR_EXCLUE1 = r.TR_EXCLUE2 = r.TR_EXCLUE3 = r.TR_EXCLUE4 = "N";
        r.TR_EXCLU1F = r.TR_EXCLU1T = r.TR_EXCLU2F = r.TR_EXCLU2T = 0;
        r.TR_EXCLU3F = r.TR_EXCLU3T = r.TR_EXCLU4F = r.TR_EXCLU4T = 0;
        // The interval time is reloaded from TI_TIME with m_loading raised, so its handler neither
        // writes it back nor marks a change.
        const bool loading = std::exchange(m_loading, true);
        m_intervalTime->setTime(toQTime(r.TI_TIME));
        m_loading = loading;
    }
    if (index == 3)
        for (QCheckBox* box : m_days)
            box->setChecked(false);
    refreshIndicators();
    markChanged();
}

// The dialog gets the record by reference. The indicators are refreshed however it closed.
void ScheduledTimesPage::editTimeRanges() {
    TimeRangeDialog dialog(m_state.record, this);
    dialog.exec();
    refreshIndicators();
}

// Marks a change first. If the click ticked all seven days, a message is shown and that same box
// is unticked. The weekly check then runs and may untick another box; its result is not used.
void ScheduledTimesPage::dayBoxClicked(int index) {
    markChanged();
    std::array<bool, 7> boxes{};
    for (int d = 0; d < 7; ++d)
        boxes[d] = m_days[d]->isChecked();
    if (AllDaysExcluded(boxes)) {
        MessageBoxes::information(this, QString::fromLatin1(kAllDaysExcludedMessage));
        m_days[index]->setChecked(false);
    }
    weeklyIntervalKeeps();
}

// Applies only to type 5 with unit 2 (hours) or 3 (days); in every other case, and while loading,
// it accepts. Otherwise CheckWeeklyIntervalExclusion gets the unit kind, the quantity, the begin
// date and the seven box states. On refusal, its message is shown and the box for check.weekday (1
// to 7) is unticked.
bool ScheduledTimesPage::weeklyIntervalKeeps() {
    if (m_loading || m_type->currentIndex() != 5)
        return true;
    const int unit = m_unit->currentIndex() + 1;
    if (unit != 2 && unit != 3)
        return true;
    std::array<bool, 7> boxes{};
    for (int d = 0; d < 7; ++d)
        boxes[d] = m_days[d]->isChecked();
    const WeeklyIntervalCheck check =
        CheckWeeklyIntervalExclusion(unit == 3 ? IntervalUnitKind::Days : IntervalUnitKind::Hours,
                                     m_quantity->currentIndex() + 1, beginDate(), boxes);
    if (check.keep)
        return true;
    MessageBoxes::information(this, q(check.message));
    m_days[check.weekday - 1]->setChecked(false);
    return false;
}

// Uses the current moment when Use Date\Time At Moment Of Save is ticked, so the check sees the
// begin the save will use.
TDateTime ScheduledTimesPage::beginDate() const {
    return m_useNow->isChecked() ? Now() : fromQDate(m_beginDate->date());
}

// Each indicator reflects the record: the time ranges, EXCLDTLIST and INCLDTLIST.
void ScheduledTimesPage::refreshIndicators() {
    const TSchedRecord& r = m_state.record;
    showIndicator(m_timeRangeIndicator, ValuesExistText(TimeRangesExist(r)), TimeRangesExist(r));
    showIndicator(m_excludeDatesIndicator, ValuesExistText(r.EXCLDTLIST), r.EXCLDTLIST);
    showIndicator(m_customDatesIndicator, ValuesExistText(r.INCLDTLIST), r.INCLDTLIST);
}

// Copies combo indexes and editor values, not record fields. dayIndex and yearDayIndex are floored
// at 0 because an empty combo reports -1.
void ScheduledTimesPage::gather(EditorValues& v) const {
    v.typeIndex = m_type->currentIndex();
    v.useNowAsBegin = m_useNow->isChecked();
    v.beginDate = fromQDate(m_beginDate->date());
    v.beginTime = fromQTime(m_beginTime->time());
    v.endDate = fromQDate(m_endDate->date());
    v.endTime = fromQTime(m_endTime->time());
    v.neverEnds = m_neverEnds->isChecked();
    v.onceDate = fromQDate(m_onceDate->date());
    v.onceTime = fromQTime(m_onceTime->time());
    v.periodTime = fromQTime(m_periodTime->time());
    v.dayIndex = std::max(0, m_dayList->currentIndex());
    v.yearMonthIndex = m_yearMonth->currentIndex();
    v.yearDayIndex = std::max(0, m_yearDay->currentIndex());
    v.yearTime = fromQTime(m_yearTime->time());
    v.intervalTime = fromQTime(m_intervalTime->time());
    v.quantityIndex = m_quantity->currentIndex();
    // Months of four weeks (unit 5) are not in the list; an item that has them keeps them until the unit
    // is changed.
    v.unitIndex = m_state.record.TI_UNIT == 5 ? 4 : m_unit->currentIndex();
    // A day counts as excluded only when it is ticked and the Days To Exclude panel is visible for
    // the current type and unit; ticks left in a hidden panel are dropped.
    for (int d = 0; d < 7; ++d)
        v.excludedDays[d] = m_days[d]->isChecked() && m_daysToExclude->isVisibleTo(this);
}

// Applies paintSilver to the sixteen listed editors; check boxes and buttons are not in the list.
void ScheduledTimesPage::setViewOnly() {
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_type, m_onceDate, m_onceTime, m_dayList, m_periodTime, m_yearMonth, m_yearDay, m_yearTime, m_quantity,
             m_unit, m_intervalTime, m_lastOrFirstTime, m_beginDate, m_beginTime, m_endDate, m_endTime})
        paintSilver(w);
}

} // namespace kelvane::ui
